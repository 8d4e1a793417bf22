// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checker/finding.h"

namespace larkspan {

// What a line after the title that starts with no marker was most likely
// meant to be, and how to write it: a blank line, a marker after a blank or
// an invisible character, a marker in the wrong letter case, or a marker as
// another program or habit writes it ("Q:", "Q –", "Question:", "1. Q-",
// "**Q-**", "- Q-", "## Q-", "![](picture.jpg)").
struct UnmarkedLine {
    FindingKind kind;
    long column;  // 0 for the whole line
    std::string text;
    long endColumn = 0;
    std::optional<FindingFix> fix{};
};

// `line` is valid UTF-8, as the study's lines are.
UnmarkedLine DiagnoseUnmarkedLine(std::string_view line);

}  // namespace larkspan
