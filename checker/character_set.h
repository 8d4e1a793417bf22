// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/finding.h"
#include "study/line_list.h"

namespace larkspan {

// What a study's bytes tell of the character set it was meant in, where
// Larkspan reads it otherwise: UTF-16 whose zero bytes do not give it away
// (Greek, Russian, Chinese: few Latin letters), and a single-byte code page
// other than Windows-1252, which every line that is not UTF-8 is read as.

// UTF-16 without a byte order mark that the reader took for 8-bit text:
// the finding, on line 1; nothing otherwise.
std::optional<Finding> FindUtf16WithoutBom(std::string_view bytes);

// What one pass over a study's bytes tells of its characters, for a file
// read as 8-bit text (UTF-8, or a line that is not UTF-8 as Windows-1252).
struct CharacterSurvey {
    // The single-byte code page that the lines that are not UTF-8 were most
    // likely written in, guessed from the letters each candidate makes of
    // their bytes, when that is not Windows-1252: the finding, on the first
    // line it changes, quoting it as read and as meant.
    std::optional<Finding> codePage;
    // Every character but ASCII that the lines hold as the reader reads
    // them (and perhaps a few more), in order: where none shows as a box, no
    // line needs its characters looked up one by one.
    std::optional<std::vector<char32_t>> characters;
    // A line that is not UTF-8 holds a byte that Windows-1252 has no
    // character for, which shows as U+FFFD.
    bool windowsHole = false;
};
// A study of 8-bit text, read into lines exactly as DecodeStudyLines reads
// it, and what the same pass over its bytes tells of its characters.
struct EightBitRead {
    LineList lines;
    CharacterSurvey survey;
};
// For bytes that are not UTF-16: no byte order mark of UTF-16, and no NUL in
// their first 4 KiB, by which the reader would take them for UTF-16.
EightBitRead ReadEightBitStudy(std::string bytes);

// A line of valid UTF-8 that was encoded as UTF-8 twice ("cafÃ©", which a
// program that took UTF-8 for Windows-1252 saved): the text meant;
// nothing for any other line.
std::optional<std::string> DecodedOnceMore(std::string_view utf8);

}  // namespace larkspan
