// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/step.h"

#include <gtest/gtest.h>

#include "stepping/tests/study_fixture.h"
#include "testing/recording_platform.h"
#include "testing/temp_folder.h"

namespace {

using Message = RecordingPlatform::Message;

TEST(StepForwardTest, WalksAStudyAndStartsOver) {
    Form1State state = StateWithStudy({"SCIENCE:", "Q-what is water", "A-h2o"});
    RecordingPlatform platform;
    const struct {
        long cursor;
        std::string text;
        Rgb backColor;
    } steps[] = {
        {0, "SCIENCE:", kCyan},  // the title line shows nothing new
        {1, QuestionCard("WHAT IS WATER"), kLightCyan},
        {2, AnswerCard("H2O"), kCyan},
        {-1, EndNotice("SCIENCE:"), kCyan},
        {0, EndNotice("SCIENCE:"), kCyan},
        {1, QuestionCard("WHAT IS WATER"), kLightCyan},
    };
    for (const auto& expected : steps) {
        StepForward(state, platform);
        EXPECT_EQ(state.TxtCurrentListIndex, expected.cursor);
        EXPECT_EQ(state.TxtFortune.text, expected.text);
        EXPECT_EQ(state.TxtFortune.backColor, expected.backColor);
        EXPECT_TRUE(state.TxtFortune.visible);
        EXPECT_FALSE(state.Image1.visible && expected.cursor > 0);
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

TEST(StepForwardTest, ShowsEveryLineKindAsItShould) {
    const struct {
        const char* line;
        std::string text;
    } cases[] = {
        {"A-1+1 = 2", AnswerCard("1+1 = 2")},
        {"Q-", QuestionCard("")},
        {"Q-what is an A-grade or P-value", QuestionCard("WHAT IS AN GRADE OR VALUE")},
        {"A-stra\xC3\x9F"
         "e",
         AnswerCard("STRASSE")},
        {"q-lower case shows nothing new", "TITLE"},
        {"", "TITLE"},
    };
    for (const auto& c : cases) {
        Form1State state = StateWithStudy({"TITLE", c.line});
        RecordingPlatform platform;
        StepForward(state, platform);
        StepForward(state, platform);
        EXPECT_EQ(state.TxtCurrentListIndex, 1) << c.line;
        EXPECT_EQ(state.TxtFortune.text, c.text) << c.line;
    }
}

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

TEST(StepBackTest, ShowsTheLineBeforeOrBeeps) {
    const struct {
        long cursor;
        long cursorAfter;
        int beeps;
        std::string text;  // starting from a shown "A-second"
    } cases[] = {
        {-1, -1, 1, AnswerCard("SECOND")},
        {0, -1, 0, AnswerCard("SECOND")},  // nothing selected: nothing new
        {1, 0, 0, AnswerCard("SECOND")},   // the title line: nothing new
        {2, 1, 0, QuestionCard("FIRST")},
        {3, 2, 0, AnswerCard("SECOND")},
    };
    for (const auto& c : cases) {
        Form1State state = StateWithStudy({"T", "Q-first", "A-second", "A-third"});
        RecordingPlatform platform;
        state.TxtFortune.text = AnswerCard("SECOND");
        state.TxtCurrentListIndex = c.cursor;
        StepBack(state, platform);
        EXPECT_EQ(state.TxtCurrentListIndex, c.cursorAfter) << c.cursor;
        EXPECT_EQ(platform.beeps, c.beeps) << c.cursor;
        EXPECT_EQ(state.TxtFortune.text, c.text) << c.cursor;
    }
}

TEST(StepBackTest, FromTheTitleLineTheNextStepBackBeeps) {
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
