// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

#include "stepping/form1_state.h"
#include "stepping/platform_services.h"

namespace larkspan {

inline constexpr std::string_view kNoQuestionsText =
    "There are no questions in the current study. Please load a study";
inline constexpr std::string_view kNoQuestionsTitle = "NO STUDY QUESTIONS:";
// What a step past the last line shows below the title.
inline constexpr std::string_view kEndNotice =
    "THE STUDY HAS ENDED BUT WILL RESTART IF YOU ARE IN THE AUTOMATED MODE";

// Moves the cursor to the next line and shows it: a question or an answer in
// the text area, under its heading and in its colour, or a picture in place
// of the text. Past the last line it shows the end notice and starts over.
void StepForward(Form1State& state, PlatformServices& platform);

// Shows the line before the one last shown; beeps when there is none.
void StepBack(Form1State& state, PlatformServices& platform);

// A picture that took longer to load than its step waited: shown when the
// step last taken is still onto the line that asked for it.
void ShowPictureThatArrived(Form1State& state, PictureHandle picture);

// Shows the "NO STUDY QUESTIONS:" box when the study has no lines, and says
// whether it did: an operation that needs lines goes no further then.
bool ReportWhenStudyHasNoLines(const Form1State& state, PlatformServices& platform);

}  // namespace larkspan
