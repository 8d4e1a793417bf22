// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "checker/card_note.h"
#include "checker/finding.h"
#include "study/line_list.h"

namespace larkspan {

// What one pass over a study's bytes tells of its characters, for a file
// read as 8-bit text (UTF-8, or a line that is not UTF-8 as Windows-1252).
struct CharacterSurvey {
    // The single-byte code page that the lines that are not UTF-8 were most
    // likely written in, when that is not Windows-1252 (see GuessCodePage).
    std::optional<Finding> codePage;
    // Every character but ASCII that the lines hold as the reader reads
    // them (and perhaps a few more), in order: where none shows as a box, no
    // line needs its characters looked up one by one.
    std::optional<std::vector<char32_t>> characters;
    // A line that is not UTF-8 holds a byte that Windows-1252 has no
    // character for, which shows as U+FFFD.
    bool windowsHole = false;
};

// Which lines the reader of 8-bit text keeps.
enum class KeptLines {
    All,  // every line, as DecodeStudyLines reads it
    // Every line but the quiet cards after the first line, which are kept
    // empty: the check passes over them (see CardNote).
    ForTheCheck,
};

// A study of 8-bit text, read into lines as DecodeStudyLines reads it, and
// what the same pass over its bytes tells of its characters and lines. The
// lines kept are UTF-8, each line that is not converted once.
struct EightBitRead {
    LineList lines;
    CharacterSurvey survey;
    // One for each line: which cards the check can pass over.
    std::vector<CardNote> cards;
    // The blank lines, counted from 0 and in order, that a CR CR LF made.
    std::vector<long> blankFromDoubledEnds;
};

// How much the reader of 8-bit text reads at a time: the bytes it holds
// are about this many, not the whole study.
inline constexpr std::size_t kEightBitPartBytes = std::size_t{256} << 10;

// Reads a study of 8-bit text as it comes, a part at a time into a buffer
// that holds little more than the part, so that the whole of a big study
// is never in memory at once: only the lines kept. For bytes that are not
// UTF-16: no byte order mark of UTF-16, and no NUL in their first 4 KiB,
// by which the program's reader would take them for UTF-16.
class EightBitReader {
public:
    // `expectedBytes`, the size of the study, is a guess that saves some
    // regrowing; any number will do. `showsAsBox` tells the cards that hold
    // a character that is a box from those the check passes over; it must
    // be the check's own. `partBytes` and `widestVectors` are for tests,
    // which read in small parts to try where the parts meet, and with the
    // narrower vectors that any processor has.
    EightBitReader(KeptLines kept, std::uint64_t expectedBytes, BoxTest showsAsBox = nullptr,
                   std::size_t partBytes = kEightBitPartBytes, bool widestVectors = true);
    EightBitReader(EightBitReader&&) noexcept;
    EightBitReader& operator=(EightBitReader&&) noexcept;
    ~EightBitReader();

    // Where the next bytes of the study go: room for at least one.
    std::span<char> Room();
    // `bytes` more were put in the room last given.
    void Took(std::size_t bytes);

    EightBitRead Finish() &&;

private:
    class Scanner;
    std::unique_ptr<Scanner> scanner_;
};

// Reads bytes that are all at hand, as EightBitReader reads them.
EightBitRead ReadEightBitStudy(std::string_view bytes, KeptLines kept = KeptLines::All,
                               BoxTest showsAsBox = nullptr,
                               std::size_t partBytes = kEightBitPartBytes,
                               bool widestVectors = true);

}  // namespace larkspan
