// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/line_kind.h"

namespace larkspan {

LineKind ClassifyLine(std::string_view line) {
    if (line.starts_with("Q-")) {
        return LineKind::Question;
    }
    if (line.starts_with("A-")) {
        return LineKind::Answer;
    }
    if (line.starts_with("P-")) {
        return LineKind::Picture;
    }
    return LineKind::Other;
}

}  // namespace larkspan
