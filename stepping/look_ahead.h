// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>

#include "stepping/form1_state.h"

namespace larkspan {

// Which pictures the window will want soon, so that they can be decoded
// before a step asks for them.

// How many lines ahead of the cursor the next picture is looked for: more
// than anyone reads before reaching it, and few enough that looking costs
// next to nothing at each event, however long the study.
inline constexpr long kLookAheadLines = 1000;

// The file of the picture that forward steps from the cursor reach next,
// wrapping as the study wraps; nothing when no picture line is that near.
std::optional<std::string> NextPictureFile(const Form1State& state,
                                           long mostLines = kLookAheadLines);

// The file of the picture that the step last taken asked for, while it is
// onto a picture line and the picture area shows.
std::optional<std::string> ShownPictureFile(const Form1State& state);

}  // namespace larkspan
