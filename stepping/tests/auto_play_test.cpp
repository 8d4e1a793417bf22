// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/auto_play.h"

#include <gtest/gtest.h>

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
    Tick(state, platform, 10);
    EXPECT_EQ(state.ImageOn.left, 240);
    Tick(state, platform, 1);
    EXPECT_EQ(state.ImageOn.left, 800);
    Tick(state, platform, 2);
    EXPECT_EQ(state.ImageOn.left, 800);

    state.ImageOn.left = 500;  // anywhere else it stays
    Tick(state, platform, 3);
    EXPECT_EQ(state.ImageOn.left, 500);
}

}  // namespace

}  // namespace larkspan
