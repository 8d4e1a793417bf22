// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/step.h"

#include <gtest/gtest.h>

#include "stepping/tests/study_fixture.h"
#include "testing/recording_platform.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

using Message = RecordingPlatform::Message;

TEST(StepForwardTest, WalksAStudyAndStartsOver) {
    Form1State state = StateWithStudy({"SCIENCE:", "Q-what is water", "A-h2o"});
    RecordingPlatform platform;
    // One step after another, each from where the one before left off.
    const struct {
        long cursor;
        std::string text;
        Rgb backColor;
        bool pictureAreaShown;
    } steps[] = {
        // The title line shows nothing new; the picture area is as the
        // window starts, shown and empty, until a card covers it.
        {0, "SCIENCE:", kCyan, true},
        {1, QuestionCard("WHAT IS WATER"), kLightCyan, false},
        {2, AnswerCard("H2O"), kCyan, false},
        {-1, EndNotice("SCIENCE:"), kCyan, false},
        {0, EndNotice("SCIENCE:"), kCyan, false},
        {1, QuestionCard("WHAT IS WATER"), kLightCyan, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& expected = steps[i];
        StepForward(state, platform);
        EXPECT_EQ(state.TxtCurrentListIndex, expected.cursor) << "step " << i + 1;
        EXPECT_EQ(state.TxtFortune.text, expected.text) << "step " << i + 1;
        EXPECT_EQ(state.TxtFortune.backColor, expected.backColor) << "step " << i + 1;
        EXPECT_TRUE(state.TxtFortune.visible) << "step " << i + 1;
        EXPECT_EQ(state.Image1.visible, expected.pictureAreaShown) << "step " << i + 1;
    }
    EXPECT_TRUE(platform.messages.empty());
}

TEST(StepForwardTest, TheEndOfTheStudySelectsTheTitleLine) {
    Form1State state = StateWithStudy({"ONE LINE"});
    RecordingPlatform platform;
    StepForward(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, 0);
    EXPECT_EQ(state.TxtFortune.text, "ONE LINE");
    StepForward(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, -1);
    EXPECT_EQ(state.List1.ListIndex(), 0);
    EXPECT_EQ(state.TxtFortune.text, EndNotice("ONE LINE"));
    StepForward(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, 0);
}

TEST(StepForwardTest, AnEmptyStudyIsReportedEveryTime) {
    Form1State state = StateWithStudy({});
    RecordingPlatform platform;
    StepForward(state, platform);
    StepForward(state, platform);
    const Message expected{"There are no questions in the current study. Please load a study",
                           "NO STUDY QUESTIONS:"};
    EXPECT_EQ(platform.messages, (std::vector<Message>{expected, expected}));
    EXPECT_EQ(state.TxtCurrentListIndex, -1);
    EXPECT_EQ(state.TxtFortune.text, "");
}

// The second line of a study, and the card a step onto it shows.
struct CardCase {
    const char* name;
    const char* line;
    std::string text;
};

class LineKindCardTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(LineKindCardTest, ShowsTheLineAsItsKindShould) {
    Form1State state = StateWithStudy({"TITLE", GetParam().line});
    RecordingPlatform platform;
    StepForward(state, platform);
    StepForward(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, 1);
    EXPECT_EQ(state.TxtFortune.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineKindCardTest,
    ::testing::Values(CardCase{"answer", "A-1+1 = 2", AnswerCard("1+1 = 2")},
                      CardCase{"question_with_no_text", "Q-", QuestionCard("")},
                      CardCase{"pairs_further_on_are_removed", "Q-what is an A-grade or P-value",
                               QuestionCard("WHAT IS AN GRADE OR VALUE")},
                      CardCase{"upper_case_of_any_letter",
                               "A-stra\xC3\x9F"
                               "e",
                               AnswerCard("STRASSE")},
                      CardCase{"lower_case_prefix_shows_nothing_new",
                               "q-lower case shows nothing new", "TITLE"},
                      CardCase{"blank_line_shows_nothing_new", "", "TITLE"}),
    RowName());

TEST(StepForwardTest, APictureReplacesTheText) {
    Form1State state = StateWithStudy({"T", "P-/pics/Q-one.jpg", "Q-next"});
    RecordingPlatform platform;
    platform.existingPictures = {"/pics/one.jpg"};
    state.Image1.visible = false;

    StepForward(state, platform);
    StepForward(state, platform);

    EXPECT_EQ(platform.pictureRequests, std::vector<std::string>{"/pics/one.jpg"});
    EXPECT_FALSE(state.TxtFortune.visible);
    EXPECT_TRUE(state.Image1.visible);
    EXPECT_EQ(RecordingPlatform::PathOf(state.Image1.picture), "/pics/one.jpg");
    EXPECT_EQ(state.Image1.width, 5800);
    EXPECT_EQ(state.Image1.height, 3855);
    EXPECT_EQ(state.TxtFortune.text, "T");  // the text area is only hidden

    StepForward(state, platform);
    EXPECT_TRUE(state.TxtFortune.visible);
    EXPECT_FALSE(state.Image1.visible);
}

// A study's pictures may sit beside it in the library, named relative to it.
TEST(StepForwardTest, ARelativePictureIsLookedForInTheLibrary) {
    TempFolder library;
    std::filesystem::create_directory(library / "pictures");
    WriteFile(library / "pictures" / "heart.jpg", "");
    Form1State state = StateWithStudy({"T", "P-pictures/heart.jpg  ", "P-/abs/one.jpg"});
    state.File1.path = library.path();
    RecordingPlatform platform;

    StepForward(state, platform);
    StepForward(state, platform);
    StepForward(state, platform);

    EXPECT_EQ(
        platform.pictureRequests,
        (std::vector<std::string>{(library / "pictures" / "heart.jpg").string(), "/abs/one.jpg"}));
    EXPECT_EQ(state.TxtTempHold, "/abs/one.jpg");  // the line itself is as written
}

TEST(StepForwardTest, AMissingPictureKeepsTheOneBeforeAndStillShowsThePictureArea) {
    Form1State state = StateWithStudy({"T", "P-/missing.jpg", "P-/one.jpg", "P-/missing.jpg"});
    RecordingPlatform platform;
    platform.existingPictures = {"/one.jpg"};

    StepForward(state, platform);
    StepForward(state, platform);
    EXPECT_FALSE(state.TxtFortune.visible);
    EXPECT_TRUE(state.Image1.visible);
    EXPECT_EQ(state.Image1.picture, nullptr);  // the not-available notice shows through

    StepForward(state, platform);
    StepForward(state, platform);
    EXPECT_TRUE(state.Image1.visible);
    EXPECT_EQ(RecordingPlatform::PathOf(state.Image1.picture), "/one.jpg");
}

TEST(StepForwardTest, TheEndWhileAPictureShowsWritesIntoTheHiddenTextArea) {
    Form1State state = StateWithStudy({"T", "P-/one.jpg"});
    RecordingPlatform platform;
    platform.existingPictures = {"/one.jpg"};
    StepForward(state, platform);
    StepForward(state, platform);
    StepForward(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, -1);
    EXPECT_EQ(state.TxtFortune.text, EndNotice("T"));
    EXPECT_FALSE(state.TxtFortune.visible);
    EXPECT_TRUE(state.Image1.visible);
}

// Where the cursor is before "<<", stepped to from the load of a study of T,
// Q-first, A-second, A-third; where it goes, and what then shows. Each line
// the cursor passes shows something of its own, so a row tells its step
// back from what the steps before it left in view.
struct BackCase {
    const char* name;
    long cursor;
    long cursorAfter;
    int beeps;
    std::string text;
    Rgb backColor;
};

class StepBackTest : public ::testing::TestWithParam<BackCase> {};

TEST_P(StepBackTest, ShowsTheLineBeforeOrBeeps) {
    const BackCase& c = GetParam();
    Form1State state = StateWithStudy({"T", "Q-first", "A-second", "A-third"});
    RecordingPlatform platform;
    while (state.TxtCurrentListIndex < c.cursor) {
        StepForward(state, platform);
    }
    StepBack(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, c.cursorAfter);
    EXPECT_EQ(state.List1.ListIndex(), c.cursorAfter);  // the line selected is the cursor's
    EXPECT_EQ(platform.beeps, c.beeps);
    EXPECT_EQ(state.TxtFortune.text, c.text);
    EXPECT_EQ(state.TxtFortune.backColor, c.backColor);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepBackTest,
    ::testing::Values(BackCase{"before_the_first_line_beeps", -1, -1, 1, "T", kCyan},
                      BackCase{"from_the_title_selects_nothing", 0, -1, 0, "T", kCyan},
                      BackCase{"onto_the_title_shows_nothing_new", 1, 0, 0, QuestionCard("FIRST"),
                               kLightCyan},
                      BackCase{"onto_a_question", 2, 1, 0, QuestionCard("FIRST"), kLightCyan},
                      BackCase{"onto_an_answer", 3, 2, 0, AnswerCard("SECOND"), kCyan}),
    RowName());

TEST(StepBackSequenceTest, FromTheTitleLineTheNextStepBackBeeps) {
    Form1State state = StateWithStudy({"T", "Q-first"});
    RecordingPlatform platform;
    StepForward(state, platform);
    StepBack(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, -1);
    EXPECT_EQ(state.List1.Text(), "");
    StepBack(state, platform);
    EXPECT_EQ(platform.beeps, 1);
    StepForward(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, 0);
}

}  // namespace

}  // namespace larkspan
