// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/suggested_line.h"

#include "stepping/display_text.h"

namespace larkspan {

namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string replaced;
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(from, start)) != std::string_view::npos;
         start = found + from.size()) {
        replaced.append(text.substr(start, found - start)).append(to);
    }
    return replaced.append(text.substr(start));
}

// The step removes every "Q-", then every "A-", then every "P-", each in
// one pass. Doubled around itself ("P-" as "PP--"), a marker comes out of
// the pass that removes it whole; doubled in the reverse order of the
// passes, each pass gives back what the next one expects. Whether it did is
// checked by stepping, not taken on trust.
std::string Shielded(std::string_view text) {
    std::string shielded(text);
    for (const std::string_view marker : {"P-", "A-", "Q-"}) {
        std::string doubled;
        doubled.append(1, marker[0]).append(marker).append(1, marker[1]);
        shielded = ReplaceAll(shielded, marker, doubled);
    }
    return shielded;
}

}  // namespace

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
    return "";
}

std::optional<std::string> LineShowing(LineKind kind, std::string_view text) {
    if (kind == LineKind::Other || text.find_first_of("\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string marker(MarkerOf(kind));
    for (std::string line : {marker + std::string(text), marker + Shielded(text)}) {
        if (ClassifyLine(line) == kind && RemovePrefixes(line) == text) {
            return line;
        }
    }
    return std::nullopt;
}

}  // namespace larkspan
