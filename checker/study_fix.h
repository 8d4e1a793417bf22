// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "checker/finding.h"

namespace larkspan {

// What --fix makes of a study: its bytes with every certain fix written in
// (a marker written another way or in lower case, a character before a
// marker, lines that end in CR CR LF, a picture path whose file was found),
// and nothing else changed: the character set, the byte order mark, each
// line's end and every other line stay byte for byte as they were.
struct FixedStudy {
    std::string bytes;
    // The lines, counted from 1 in the study as it was, that were rewritten
    // or, for a blank made by a CR CR LF, taken out.
    std::vector<long> linesFixed;
    // Each line of the study as it was and as it is now, as UTF-8, for the
    // difference: the line as it is now is empty and `kept` false for a
    // line taken out.
    struct Line {
        std::string before;
        std::string after;
        bool kept = true;
    };
    std::vector<Line> lines;
};

// Applies the certain fixes of `findings`, made of `bytes`. A fix whose line
// cannot be written in the file's character set, or whose line holds bytes
// that would not read back the same, is left out.
FixedStudy FixStudy(std::string_view bytes, const std::vector<Finding>& findings);

// The difference between the study as it was and as fixed, as `diff -u`
// shows it, the lines as UTF-8 with control characters as their signs; ""
// when nothing changed.
std::string UnifiedDifference(std::string_view shownName, const FixedStudy& fixed);

}  // namespace larkspan
