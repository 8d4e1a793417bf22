// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/read_aloud.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stepping/auto_play.h"
#include "stepping/display_text.h"
#include "stepping/step.h"
#include "stepping/tests/study_fixture.h"
#include "testing/recording_platform.h"
#include "testing/row_name.h"

namespace larkspan {

namespace {

// Steps forward `steps` times with Read Aloud on, as the window does.
Form1State StepAloud(const std::vector<const char*>& lines, int steps,
                     RecordingPlatform& platform) {
    Form1State state;
    for (const char* line : lines) {
        state.List1.Append(line);
    }
    state.Label2 = lines.empty() ? "STUDY" : lines.front();
    SetReadAloud(state, platform, true);
    for (int i = 0; i < steps; ++i) {
        StepForward(state, platform);
        ReadStepAloud(state, platform);
    }
    return state;
}

struct SpokenRow {
    const char* name;
    std::vector<const char*> lines;
    int steps;
    const char* said;  // by the last step; empty: it silences the voice
};

class ReadStepAloudTest : public ::testing::TestWithParam<SpokenRow> {};

TEST_P(ReadStepAloudTest, EveryStepSaysWhatItShowsInPlaceOfTheOneBefore) {
    const SpokenRow& row = GetParam();
    RecordingPlatform platform;
    platform.existingPictures = {"/pictures/femur.jpg"};
    const Form1State state = StepAloud(row.lines, row.steps, platform);
    const std::string said = row.said;
    if (said.empty()) {
        EXPECT_EQ(platform.spoken.size(), std::size_t(row.steps - 1));
        EXPECT_EQ(platform.speechStops, 1);
        EXPECT_FALSE(state.ReadAloud.speaking);
    } else {
        ASSERT_EQ(platform.spoken.size(), std::size_t(row.steps));
        EXPECT_EQ(platform.spoken.back(), said);
        EXPECT_EQ(platform.speechStops, 0);
        EXPECT_TRUE(state.ReadAloud.speaking);
    }
}

const SpokenRow kSpokenRows[] = {
    {"the_title_line_says_the_title", {"Anatomy: the Leg", "Q-Which bone"}, 1, "Anatomy: the Leg"},
    {"a_question_in_its_own_case_with_every_marker_removed",
     {"T", "Q-Which bone is longest A-hint"},
     2,
     "Question: Which bone is longest hint"},
    {"an_answer_in_its_own_case", {"T", "Q-Which", "A-The femur"}, 3, "Answer: The femur"},
    {"a_picture_by_its_name", {"T", "P-/pictures/femur.jpg"}, 2, "Picture: femur.jpg"},
    {"a_picture_that_cannot_be_shown", {"T", "P-/pictures/gone.jpg"}, 2, "Picture not available"},
    {"past_the_last_line_the_end_notice", {"T", "Q-a"}, 3, kEndNotice.data()},
    {"a_blank_line_silences_the_card_before", {"T", "Q-a", ""}, 3, ""},
    {"an_unmarked_line_silences_the_card_before", {"T", "Q-a", "q-not a marker"}, 3, ""},
    {"a_study_without_lines_says_nothing", {}, 1, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadStepAloudTest, ::testing::ValuesIn(kSpokenRows), RowName());

TEST(ReadAloudTest, OffNothingIsSaid) {
    RecordingPlatform platform;
    Form1State state = StateWithStudy({"T", "Q-a", "A-b"});
    for (int i = 0; i < 4; ++i) {
        StepForward(state, platform);
        ReadStepAloud(state, platform);
    }
    StepBack(state, platform);
    ReadStepAloud(state, platform);
    EXPECT_TRUE(platform.spoken.empty());
    EXPECT_EQ(platform.speechStops, 0);
    EXPECT_FALSE(state.ReadAloud.speaking);
}

TEST(ReadAloudTest, TurningItOffSilencesTheVoiceAtOnceAndOnSaysNothingYet) {
    RecordingPlatform platform;
    Form1State state = StepAloud({"T", "Q-a", "A-b"}, 2, platform);
    SetReadAloud(state, platform, false);
    EXPECT_FALSE(state.ReadAloud.checked);
    EXPECT_FALSE(state.ReadAloud.speaking);
    EXPECT_EQ(platform.speechStops, 1);
    StepForward(state, platform);
    ReadStepAloud(state, platform);
    EXPECT_EQ(platform.spoken, std::vector<std::string>({"T", "Question: a"}));

    SetReadAloud(state, platform, true);
    EXPECT_EQ(platform.spoken.size(), 2u);
    StepBack(state, platform);
    ReadStepAloud(state, platform);
    EXPECT_EQ(platform.spoken.back(), "Question: a");
}

TEST(ReadAloudTest, APlatformWithoutAVoiceIsNotWaitedFor) {
    RecordingPlatform platform;
    platform.hasVoice = false;
    const Form1State state = StepAloud({"T", "Q-a"}, 2, platform);
    EXPECT_EQ(platform.spoken.size(), 2u);
    EXPECT_FALSE(state.ReadAloud.speaking);
}

TEST(ReadAloudTest, AHugeCardIsSaidNoFurtherThanItIsShown) {
    // Two bytes a character, so that a cut by bytes would split one.
    std::string line = "A-";
    for (int i = 0; i < kMostCharactersShown; ++i) {
        line += "\xC3\xA9";
    }
    RecordingPlatform platform;
    StepAloud({"T", line.c_str()}, 2, platform);
    ASSERT_EQ(platform.spoken.size(), 2u);
    const std::string expected =
        "Answer: " + line.substr(2, 2 * std::size_t(kMostCharactersShown - 8));
    EXPECT_EQ(platform.spoken.back(), expected);
}

TEST(ReadAloudTest, APictureThatComesAfterItsStepIsSaidWhenItComes) {
    RecordingPlatform platform;  // loads no picture: each comes later, or never
    Form1State state =
        StepAloud({"T", "P-/pictures/femur.jpg", "P-/pictures/knee.jpg"}, 2, platform);
    ASSERT_EQ(platform.spoken.back(), "Picture not available");
    const auto arriving = [](const char* file) {
        return std::make_shared<RecordingPlatform::FakePicture>(file);
    };

    // One for a line no longer shown, then the one for this line.
    ShowPictureThatArrivedAloud(state, platform, arriving("/pictures/knee.jpg"));
    EXPECT_EQ(platform.spoken.size(), 2u);
    ShowPictureThatArrivedAloud(state, platform, arriving("/pictures/femur.jpg"));
    EXPECT_EQ(platform.spoken.back(), "Picture: femur.jpg");
    EXPECT_TRUE(state.ReadAloud.speaking);

    SetReadAloud(state, platform, false);
    StepForward(state, platform);
    ShowPictureThatArrivedAloud(state, platform, arriving("/pictures/knee.jpg"));
    EXPECT_EQ(RecordingPlatform::PathOf(state.Image1.picture), "/pictures/knee.jpg");
    EXPECT_EQ(platform.spoken.size(), 3u);
}

TEST(ReadAloudTest, AFailureShowsOneBoxAndTurnsReadAloudOff) {
    RecordingPlatform platform;
    Form1State state = StepAloud({"T", "Q-a"}, 2, platform);
    SpeechFailed(state, platform, "Connection to speech-dispatcher failed");
    SpeechFailed(state, platform, "Text synthesizing failure.");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "READ ALOUD:");
    EXPECT_EQ(platform.messages[0].text,
              "Read Aloud has been turned off, because the speech service failed:\r"
              "Connection to speech-dispatcher failed");
    EXPECT_FALSE(state.ReadAloud.checked);
    EXPECT_FALSE(state.ReadAloud.speaking);
    EXPECT_EQ(platform.speechStops, 1);
}

TEST(ReadAloudTest, AFailureWhileOffShowsNothing) {
    RecordingPlatform platform;
    Form1State state = StateWithStudy({"T"});
    SpeechFailed(state, platform, "Connection to speech-dispatcher failed");
    EXPECT_TRUE(platform.messages.empty());
}

// A screen reader reads the cards whether Read Aloud is on or not; the
// platform leaves the words to it, and auto-play waits for them all the same.
TEST(ReadAloudTest, UnderAScreenReaderEachStepIsWaitedForWithReadAloudOff) {
    RecordingPlatform platform;
    Form1State state = StateWithStudy({"T", "Q-a", "A-b"});
    SetScreenReaderRunning(state, platform, true);
    state.Combo1.SetListIndex(static_cast<int>(IntervalList::kEntries.size()) - 1);  // "1"
    StartAutoPlay(state, platform);
    EXPECT_EQ(platform.spoken, std::vector<std::string>({"T"}));
    ASSERT_TRUE(state.ReadAloud.speaking);
    TimerTick(state, platform);
    TimerTick(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, 0);  // the title is still being said
    ASSERT_TRUE(SpeakingFinished(state));
    TimerTick(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, 1);
    EXPECT_EQ(platform.spoken.back(), "Question: a");
}

TEST(ReadAloudTest, AScreenReaderThatStartsOrStopsIsNotWaitedForAnyLonger) {
    RecordingPlatform platform;
    Form1State state = StepAloud({"T", "Q-a", "A-b"}, 2, platform);
    ASSERT_TRUE(state.ReadAloud.speaking);
    SetScreenReaderRunning(state, platform, true);
    EXPECT_FALSE(state.ReadAloud.speaking);
    EXPECT_EQ(platform.speechStops, 1);
    StepForward(state, platform);
    ReadStepAloud(state, platform);
    ASSERT_TRUE(state.ReadAloud.speaking);
    SetScreenReaderRunning(state, platform, false);
    EXPECT_FALSE(state.ReadAloud.speaking);
    SetScreenReaderRunning(state, platform, false);
    EXPECT_EQ(platform.speechStops, 2);
}

}  // namespace

}  // namespace larkspan
