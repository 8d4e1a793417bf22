// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

namespace larkspan {

// What a study line is, decided by its first two characters alone.
enum class LineKind { Question, Answer, Picture, Other };

// "Q-", "A-" and "P-" are compared exactly: "q-" is Other.
LineKind ClassifyLine(std::string_view line);

}  // namespace larkspan
