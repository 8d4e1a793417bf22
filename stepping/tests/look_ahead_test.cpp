// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/look_ahead.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "stepping/step.h"
#include "stepping/tests/study_fixture.h"
#include "testing/recording_platform.h"
#include "testing/row_name.h"

namespace larkspan {

namespace {

// Where the cursor is, and which picture the forward steps from there reach
// first, in this study:
//   0 T, 1 Q-q, 2 P-/a.jpg, 3 A-a, 4 P-/b.jpg, 5 Q-last
struct AheadCase {
    const char* name;
    long cursor;
    std::optional<std::string> ahead;
    long mostLines = kLookAheadLines;
};

class NextPictureFileTest : public ::testing::TestWithParam<AheadCase> {};

TEST_P(NextPictureFileTest, FindsThePictureTheNextStepsReach) {
    Form1State state = StateWithStudy({"T", "Q-q", "P-/a.jpg", "A-a", "P-/b.jpg", "Q-last"});
    state.TxtCurrentListIndex = GetParam().cursor;
    EXPECT_EQ(NextPictureFile(state, GetParam().mostLines), GetParam().ahead);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NextPictureFileTest,
    ::testing::Values(AheadCase{"as_loaded", -1, "/a.jpg"},
                      AheadCase{"just_before_a_picture", 1, "/a.jpg"},
                      AheadCase{"on_a_picture_the_next_one", 2, "/b.jpg"},
                      AheadCase{"past_the_last_picture_wraps_to_the_first", 4, "/a.jpg"},
                      AheadCase{"on_the_last_line_wraps", 5, "/a.jpg"},
                      AheadCase{"too_far_ahead_is_not_looked_for", 2, std::nullopt, 1},
                      AheadCase{"as_far_as_looked", 2, "/b.jpg", 2}),
    RowName());

TEST(NextPictureFileTest, ReadsThePathAsTheStepWould) {
    Form1State state = StateWithStudy({"T", "P-pictures/Q-one.jpg"});
    state.File1.path = "/library";
    EXPECT_EQ(NextPictureFile(state), "/library/pictures/one.jpg");
    EXPECT_EQ(NextPictureFile(StateWithStudy({"T", "Q-no pictures", "p-/lower.jpg"})),
              std::nullopt);
    EXPECT_EQ(NextPictureFile(Form1State{}), std::nullopt);
}

// A picture that its step gave up waiting for arrives later, whatever the
// user has done meanwhile.
struct ArrivalCase {
    const char* name;
    int stepsAfterAsking;  // forward steps taken before it arrives
    std::string arrives;   // the file the picture is from
    std::string shown;     // the picture in view afterwards
};

class PictureArrivalTest : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(PictureArrivalTest, ShowsItOnlyWhileItsStepIsOn) {
    const ArrivalCase& c = GetParam();
    Form1State state = StateWithStudy({"T", "P-/a.jpg", "P-/b.jpg", "Q-q"});
    RecordingPlatform platform;  // loads nothing: every picture is late
    StepForward(state, platform);
    StepForward(state, platform);
    for (int i = 0; i < c.stepsAfterAsking; ++i) {
        StepForward(state, platform);
    }
    ShowPictureThatArrived(state, std::make_shared<RecordingPlatform::FakePicture>(c.arrives));
    EXPECT_EQ(RecordingPlatform::PathOf(state.Image1.picture), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureArrivalTest,
    ::testing::Values(ArrivalCase{"while_its_step_is_on", 0, "/a.jpg", "/a.jpg"},
                      ArrivalCase{"after_a_step_onto_another_picture", 1, "/a.jpg", ""},
                      ArrivalCase{"the_other_picture_while_its_step_is_on", 1, "/b.jpg", "/b.jpg"},
                      ArrivalCase{"after_a_step_onto_a_card", 2, "/b.jpg", ""}),
    RowName());

}  // namespace

}  // namespace larkspan
