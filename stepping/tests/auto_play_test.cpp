// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/auto_play.h"

#include <gtest/gtest.h>

#include "stepping/read_aloud.h"
#include "stepping/step.h"
#include "stepping/tests/study_fixture.h"
#include "testing/recording_platform.h"

namespace larkspan {

namespace {

void Tick(Form1State& state, PlatformServices& platform, int times) {
    for (int i = 0; i < times; ++i) {
        TimerTick(state, platform);
    }
}

TEST(AutoPlayTest, StartOnAFreshStudyShowsTheReadyNoticeUntilTheCountdownRunsOut) {
    Form1State state = StateWithStudy({"SCIENCE:", "Q-what is water", "A-h2o"});
    RecordingPlatform platform;

    StartAutoPlay(state, platform);
    EXPECT_TRUE(state.ImageOn.visible);
    EXPECT_FALSE(state.ImageOff.visible);
    EXPECT_TRUE(state.Timer1.enabled);
    EXPECT_EQ(state.TxtCountdown, 8);
    EXPECT_EQ(state.TxtCurrentListIndex, 0);
    const std::string ready = "SCIENCE:\r\n\r\nREADY.......THE STUDY WILL BEGIN IN 8 SECONDS";
    EXPECT_EQ(state.TxtFortune.text, ready);

    Tick(state, platform, 7);
    EXPECT_EQ(state.TxtFortune.text, ready);
    EXPECT_EQ(state.TxtCountdown, 1);
    Tick(state, platform, 1);
    EXPECT_EQ(state.TxtFortune.text, QuestionCard("WHAT IS WATER"));
    EXPECT_EQ(state.TxtCountdown, 8);
    Tick(state, platform, 8);
    EXPECT_EQ(state.TxtFortune.text, AnswerCard("H2O"));
}

TEST(AutoPlayTest, AtOneSecondEveryTickSteps) {
    Form1State state = StateWithStudy({"T", "Q-a", "A-b"});
    RecordingPlatform platform;
    state.Combo1.SetText("1");
    StartAutoPlay(state, platform);
    for (long expected : {1, 2, -1, 0, 1}) {
        TimerTick(state, platform);
        EXPECT_EQ(state.TxtCurrentListIndex, expected);
    }
}

TEST(AutoPlayTest, ANewIntervalWaitsForTheCountdownToBeLoadedAgain) {
    Form1State state = StateWithStudy({"T", "Q-a", "A-b", "Q-c"});
    RecordingPlatform platform;
    state.Combo1.SetText("3");
    StartAutoPlay(state, platform);
    state.Combo1.SetText("1");
    Tick(state, platform, 2);
    EXPECT_EQ(state.TxtCurrentListIndex, 0);
    Tick(state, platform, 1);  // the old countdown runs out and takes the new value
    EXPECT_EQ(state.TxtCurrentListIndex, 1);
    Tick(state, platform, 1);
    EXPECT_EQ(state.TxtCurrentListIndex, 2);
}

TEST(AutoPlayTest, StepBackDoesNotTouchTheCountdown) {
    Form1State state = StateWithStudy({"T", "Q-a", "A-b", "Q-c"});
    RecordingPlatform platform;
    state.Combo1.SetText("2");
    StartAutoPlay(state, platform);
    Tick(state, platform, 4);
    ASSERT_EQ(state.TxtCurrentListIndex, 2);
    Tick(state, platform, 1);
    StepBack(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, 1);
    EXPECT_EQ(state.TxtCountdown, 1);
    Tick(state, platform, 1);
    EXPECT_EQ(state.TxtCurrentListIndex, 2);
}

TEST(AutoPlayTest, StartAgainWhileRunningDoesItAllAgain) {
    Form1State state = StateWithStudy({"T", "Q-a", "A-b"});
    RecordingPlatform platform;
    StartAutoPlay(state, platform);
    Tick(state, platform, 3);
    StartAutoPlay(state, platform);
    EXPECT_EQ(state.TxtCountdown, 8);
    EXPECT_EQ(state.TxtCurrentListIndex, 1);
    EXPECT_EQ(state.TxtFortune.text, QuestionCard("A"));  // the step replaced the notice
}

TEST(AutoPlayTest, StopBeforeStartShowsTheRedLightAndLoadsTheCountdown) {
    Form1State state = StateWithStudy({"T"});
    state.Combo1.SetText("45");
    StopAutoPlay(state);
    EXPECT_FALSE(state.ImageOn.visible);
    EXPECT_TRUE(state.ImageOff.visible);
    EXPECT_FALSE(state.Timer1.enabled);
    EXPECT_EQ(state.TxtCountdown, 45);
}

TEST(AutoPlayTest, StopKeepsTheCursorAndDisplay) {
    Form1State state = StateWithStudy({"T", "Q-a", "A-b"});
    RecordingPlatform platform;
    state.Combo1.SetText("1");
    StartAutoPlay(state, platform);
    TimerTick(state, platform);
    StopAutoPlay(state);
    EXPECT_EQ(state.TxtCurrentListIndex, 1);
    EXPECT_EQ(state.TxtFortune.text, QuestionCard("A"));
    StartAutoPlay(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, 2);
    EXPECT_TRUE(state.ImageOn.visible);
    EXPECT_FALSE(state.ImageOff.visible);
}

TEST(AutoPlayTest, StartWithAnEmptyStudyOnlyReports) {
    Form1State state = StateWithStudy({});
    RecordingPlatform platform;
    StartAutoPlay(state, platform);
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_FALSE(state.ImageOn.visible);
    EXPECT_FALSE(state.ImageOff.visible);
    EXPECT_FALSE(state.Timer1.enabled);
    EXPECT_EQ(state.TxtFortune.text, "");
}

TEST(AutoPlayTest, AStudyThatTurnsEmptyIsReportedAtEveryRunOut) {
    Form1State state = StateWithStudy({"T", "Q-a"});
    RecordingPlatform platform;
    state.Combo1.SetText("2");
    StartAutoPlay(state, platform);
    state.List1.Clear();
    Tick(state, platform, 6);
    EXPECT_EQ(platform.messages.size(), 3u);
    EXPECT_TRUE(state.Timer1.enabled);
}

TEST(AutoPlayTest, TheGreenLightBlinksEveryTick) {
    Form1State state = StateWithStudy({"T"});
    RecordingPlatform platform;
    StartAutoPlay(state, platform);
    EXPECT_EQ(state.ImageOn.left, kLightShownLeft);
    Tick(state, platform, 1);
    EXPECT_EQ(state.ImageOn.left, kLightHiddenLeft);
    Tick(state, platform, 1);
    EXPECT_EQ(state.ImageOn.left, kLightShownLeft);
    Tick(state, platform, 10);
    EXPECT_EQ(state.ImageOn.left, kLightShownLeft);
    Tick(state, platform, 1);
    EXPECT_EQ(state.ImageOn.left, kLightHiddenLeft);
}

// Read Aloud on: a step's words are being said until the test says they end.
Form1State ReadingAloud(std::initializer_list<const char*> lines, const char* interval,
                        RecordingPlatform& platform) {
    Form1State state = StateWithStudy(lines);
    state.Combo1.SetText(interval);
    SetReadAloud(state, platform, true);
    return state;
}

TEST(AutoPlayTest, ReadingAloudTheIntervalCountsFromTheEndOfTheWords) {
    RecordingPlatform platform;
    Form1State state = ReadingAloud({"T", "Q-a", "A-b"}, "3", platform);
    StartAutoPlay(state, platform);
    EXPECT_EQ(platform.spoken, std::vector<std::string>({"T"}));

    // However long the title takes, the countdown waits; the light blinks on.
    Tick(state, platform, 7);
    EXPECT_EQ(state.TxtCurrentListIndex, 0);
    EXPECT_EQ(state.TxtCountdown, 3);
    EXPECT_EQ(state.ImageOn.left, kLightHiddenLeft);
    Tick(state, platform, 1);
    EXPECT_EQ(state.ImageOn.left, kLightShownLeft);

    EXPECT_TRUE(SpeakingFinished(state));
    Tick(state, platform, 2);
    EXPECT_EQ(state.TxtCurrentListIndex, 0);
    Tick(state, platform, 1);
    EXPECT_EQ(state.TxtCurrentListIndex, 1);
    EXPECT_EQ(platform.spoken.back(), "Question: a");
    EXPECT_TRUE(state.ReadAloud.speaking);
}

TEST(AutoPlayTest, ReadingAloudAStepByHandLateInTheIntervalGetsAWholeOneAfterItsWords) {
    RecordingPlatform platform;
    Form1State state = ReadingAloud({"T", "Q-a", "A-b", "Q-c"}, "4", platform);
    StartAutoPlay(state, platform);
    ASSERT_TRUE(SpeakingFinished(state));
    Tick(state, platform, 3);
    StepForward(state, platform);
    ReadStepAloud(state, platform);
    Tick(state, platform, 5);
    ASSERT_TRUE(SpeakingFinished(state));
    Tick(state, platform, 3);
    EXPECT_EQ(state.TxtCurrentListIndex, 1);
    Tick(state, platform, 1);
    EXPECT_EQ(state.TxtCurrentListIndex, 2);
}

TEST(AutoPlayTest, ReadingAloudAtOneSecondALongAnswerIsHeardToItsEnd) {
    RecordingPlatform platform;
    Form1State state = ReadingAloud({"T", "Q-a", "A-a long answer"}, "1", platform);
    StartAutoPlay(state, platform);
    ASSERT_TRUE(SpeakingFinished(state));
    Tick(state, platform, 1);
    ASSERT_TRUE(SpeakingFinished(state));
    Tick(state, platform, 1);
    ASSERT_EQ(platform.spoken.back(), "Answer: a long answer");
    Tick(state, platform, 30);
    EXPECT_EQ(state.TxtCurrentListIndex, 2);
    ASSERT_TRUE(SpeakingFinished(state));
    Tick(state, platform, 1);
    EXPECT_EQ(state.TxtCurrentListIndex, -1);
}

TEST(AutoPlayTest, ReadingAloudAStepThatSaysNothingDoesNotWait) {
    RecordingPlatform platform;
    Form1State state = ReadingAloud({"T", "", "Q-a"}, "2", platform);
    StartAutoPlay(state, platform);
    ASSERT_TRUE(SpeakingFinished(state));
    Tick(state, platform, 2);
    ASSERT_EQ(state.TxtCurrentListIndex, 1);
    EXPECT_FALSE(state.ReadAloud.speaking);
    Tick(state, platform, 2);
    EXPECT_EQ(state.TxtCurrentListIndex, 2);
}

TEST(AutoPlayTest, ReadingAloudWithoutAVoiceIsTimedAsWithout) {
    RecordingPlatform platform;
    platform.hasVoice = false;
    Form1State state = ReadingAloud({"T", "Q-a", "A-b"}, "2", platform);
    StartAutoPlay(state, platform);
    Tick(state, platform, 4);
    EXPECT_EQ(state.TxtCurrentListIndex, 2);
    EXPECT_EQ(platform.spoken.size(), 3u);
}

TEST(AutoPlayTest, TurningReadAloudOffWhileItWaitsLetsTheCountdownGoOn) {
    RecordingPlatform platform;
    Form1State state = ReadingAloud({"T", "Q-a", "A-b"}, "3", platform);
    StartAutoPlay(state, platform);
    Tick(state, platform, 5);
    SetReadAloud(state, platform, false);
    Tick(state, platform, 2);
    EXPECT_EQ(state.TxtCurrentListIndex, 0);
    Tick(state, platform, 1);
    EXPECT_EQ(state.TxtCurrentListIndex, 1);
    EXPECT_EQ(platform.spoken.size(), 1u);
}

TEST(AutoPlayTest, AnEndOfWordsNoLongerBeingSaidChangesNothing) {
    RecordingPlatform platform;
    Form1State state = ReadingAloud({"T", "", "Q-a"}, "8", platform);
    StartAutoPlay(state, platform);
    ASSERT_TRUE(SpeakingFinished(state));
    Tick(state, platform, 3);
    EXPECT_FALSE(SpeakingFinished(state));  // told twice
    EXPECT_EQ(state.TxtCountdown, 5);

    // A step by hand onto the blank line silenced the question being said:
    // its end comes all the same, and the countdown goes on as it was.
    state.TxtCurrentListIndex = 1;
    StepForward(state, platform);
    ReadStepAloud(state, platform);
    ASSERT_TRUE(state.ReadAloud.speaking);
    Tick(state, platform, 2);
    StepBack(state, platform);
    ReadStepAloud(state, platform);
    ASSERT_EQ(state.TxtCurrentListIndex, 1);
    EXPECT_FALSE(SpeakingFinished(state));
    EXPECT_EQ(state.TxtCountdown, 5);
    Tick(state, platform, 5);
    EXPECT_EQ(state.TxtCurrentListIndex, 2);
}

TEST(AutoPlayTest, AnEndOfWordsWhileAutoPlayIsStoppedLeavesTheCountdown) {
    RecordingPlatform platform;
    Form1State state = ReadingAloud({"T", "Q-a"}, "8", platform);
    StopAutoPlay(state);
    state.TxtCountdown = 4;
    StepForward(state, platform);
    ReadStepAloud(state, platform);
    EXPECT_FALSE(SpeakingFinished(state));
    EXPECT_FALSE(state.ReadAloud.speaking);
    EXPECT_EQ(state.TxtCountdown, 4);
}

TEST(AutoPlayTest, ReadAloudOffSaysNothingAndStepsEveryInterval) {
    RecordingPlatform platform;
    Form1State state = StateWithStudy({"T", "Q-a", "A-b", "Q-c"});
    state.Combo1.SetText("2");
    StartAutoPlay(state, platform);
    for (long expected : {1, 2, 3}) {
        Tick(state, platform, 1);
        EXPECT_EQ(state.TxtCurrentListIndex, expected - 1);
        Tick(state, platform, 1);
        EXPECT_EQ(state.TxtCurrentListIndex, expected);
    }
    EXPECT_TRUE(platform.spoken.empty());
    EXPECT_EQ(platform.speechStops, 0);
}

}  // namespace

}  // namespace larkspan
