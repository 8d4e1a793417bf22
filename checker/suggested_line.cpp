// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/suggested_line.h"

#include "stepping/display_text.h"

namespace larkspan {

std::string_view MarkerOf(LineKind kind) {
    switch (kind) {
        case LineKind::Question:
            return "Q-";
        case LineKind::Answer:
            return "A-";
        case LineKind::Picture:
            return "P-";
        case LineKind::Other:
            break;
    }
    // Reached for Other, whose lines have no marker to write.
    return "";
}

std::optional<std::string> LineShowing(LineKind kind, std::string_view text) {
    // Without a marker there is no card to make, and a CR or LF would split the text over two
    // lines.
    if (kind == LineKind::Other || text.find_first_of("\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string marker(MarkerOf(kind));
    // The plain spelling comes first, so the shielded one is returned only when the plain one
    // fails the test below.
    for (std::string line : {marker + std::string(text), marker + ShieldFromMarkerRemoval(text)}) {
        if (ClassifyLine(line) == kind && RemovePrefixes(line) == text) {
            return line;
        }
    }
    return std::nullopt;
}

}  // namespace larkspan
