// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "stepping/form1_state.h"

namespace larkspan {

// What the step last taken shows, in words for a voice: a screen reader's
// or the program's own. A card is given as its author wrote it, markers
// removed as the display removes them but in its own letter case, since a
// voice reads capitals no better and some read them letter by letter.
struct SpokenStep {
    enum class Kind {
        Nothing,  // a blank or unmarked line: the step shows nothing new
        Title,    // the study's first line, as loaded or stepped onto
        Question,
        Answer,
        Picture,    // the picture the line names is in view
        NoPicture,  // it could not be shown: the one before, or the notice, is
        EndNotice,
    };
    Kind kind = Kind::Nothing;
    std::string words;  // empty for Nothing

    friend bool operator==(const SpokenStep&, const SpokenStep&) = default;
};

// Read off the record as a step or a load leaves it.
SpokenStep StepInWords(const Form1State& state);

}  // namespace larkspan
