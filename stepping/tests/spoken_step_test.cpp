// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/spoken_step.h"

#include <gtest/gtest.h>

#include "stepping/step.h"
#include "stepping/tests/study_fixture.h"
#include "testing/recording_platform.h"

namespace larkspan {

namespace {

using Kind = SpokenStep::Kind;

TEST(SpeakStepTest, SaysWhatEachStepShows) {
    Form1State state =
        StateWithStudy({"Anatomy: the Leg", "Q-Which bone is longest A-hint", "A-The femur", "",
                        "P-/pictures/femur.jpg", "P-/pictures/gone.jpg", "q-not a marker"});
    RecordingPlatform platform;
    platform.existingPictures = {"/pictures/femur.jpg"};
    // What the load shows, then one step after another.
    EXPECT_EQ(StepInWords(state), (SpokenStep{Kind::Title, "Anatomy: the Leg"}));
    const SpokenStep steps[] = {
        {Kind::Title, "Anatomy: the Leg"},
        // Markers go wherever they are, as on the screen, but the case stays.
        {Kind::Question, "Question: Which bone is longest hint"},
        {Kind::Answer, "Answer: The femur"},
        {Kind::Nothing, ""},
        {Kind::Picture, "Picture: femur.jpg"},
        // The femur stays in view, but it is not this line's picture.
        {Kind::NoPicture, "Picture not available"},
        {Kind::Nothing, ""},
        {Kind::EndNotice, std::string(kEndNotice)},
        {Kind::Title, "Anatomy: the Leg"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        StepForward(state, platform);
        EXPECT_EQ(StepInWords(state), steps[i]) << "step " << i + 1;
    }
}

TEST(SpeakStepTest, BackBeforeTheFirstLineIsTheTitleAgain) {
    Form1State state = StateWithStudy({"HISTORY:", "Q-When"});
    RecordingPlatform platform;
    StepForward(state, platform);
    StepBack(state, platform);
    EXPECT_EQ(state.TxtCurrentListIndex, -1);
    EXPECT_EQ(StepInWords(state), (SpokenStep{Kind::Title, "HISTORY:"}));
}

TEST(SpeakStepTest, AStudyWithoutLinesSaysNothing) {
    EXPECT_EQ(StepInWords(Form1State{}), SpokenStep{});
}

}  // namespace

}  // namespace larkspan
