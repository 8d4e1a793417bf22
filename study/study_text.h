// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "study/line_list.h"

namespace larkspan {

// A study bigger than this is not read at all. Hand-written studies are some
// kilobytes; this is room for five million lines of fifty characters, and
// keeps what a study costs in memory well within any machine's.
inline constexpr std::size_t kLargestStudyBytes = std::size_t{256} << 20;

// Study files come from any editor on any system. The character set is read
// off the bytes: a byte order mark (UTF-8, UTF-16 LE or BE) decides; failing
// that, text with NUL bytes in every other place is UTF-16; otherwise each
// line that is valid UTF-8 is UTF-8 and any other line Windows-1252, the
// code page the format was first written in, so that one stray byte spoils
// only its own line. In a file marked as UTF-8, a damaged byte becomes U+FFFD.
// Lines are split at CR LF, a lone CR or a lone LF; a final line end does
// not start another line, so empty text has no lines.
LineList DecodeStudyLines(std::string bytes);

// How DecodeStudyLines reads a file's bytes, decided by their start.
enum class StudyEncoding {
    Utf8WithBom,        // a damaged byte becomes U+FFFD
    Utf8OrWindows1252,  // no byte order mark: each line that is not UTF-8 is Windows-1252
    Utf16LeWithBom,
    Utf16BeWithBom,
    Utf16Le,  // no byte order mark, given away by its NUL bytes
    Utf16Be,
};

// What DecodeStudyLines makes of a file, told so a person can check it.
struct StudyTextReading {
    StudyEncoding encoding = StudyEncoding::Utf8OrWindows1252;
    long lines = 0;
    // The lines, counted from 0 as in the list, whose bytes were not UTF-8:
    // read as Windows-1252, or in a file marked as UTF-8 repaired with U+FFFD.
    std::vector<long> foreignLines;
    long crLfEnds = 0;
    long crEnds = 0;
    long lfEnds = 0;
};

// Reads the bytes as DecodeStudyLines does, one plain pass that counts
// instead of keeping the lines.
StudyTextReading DescribeStudyText(std::string_view bytes);

// The bytes of a study file, read whole: nothing for anything but a
// readable regular file (a folder, a FIFO, a device, a missing file) and for
// a file bigger than kLargestStudyBytes, also one that grows past it while
// it is read. Throws std::bad_alloc when there is not memory enough for it.
std::optional<std::string> ReadStudyBytes(const std::filesystem::path& path);

// Reads a study file into lines. Anything ReadStudyBytes gives nothing for,
// or one there is not memory enough for, has no lines, at once.
LineList ReadStudyFile(const std::filesystem::path& path);

}  // namespace larkspan
