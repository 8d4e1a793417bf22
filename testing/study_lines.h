// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

#include "study/line_list.h"

namespace larkspan {

// A list's lines, for comparing with what a test expects.
inline std::vector<std::string> Lines(const LineList& list) {
    std::vector<std::string> lines;
    for (long i = 0; i < list.Count(); ++i) {
        lines.push_back(list.Line(i));
    }
    return lines;
}

}  // namespace larkspan
