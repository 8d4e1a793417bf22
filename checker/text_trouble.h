// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string_view>

namespace larkspan {

// Characters in shown text that the window cannot show as written: control
// characters, shown as boxes or not at all, and U+FFFD, which stands where
// a file held bytes that were no text.

// What one look at each byte of a card's text tells: whether it may hold
// trouble (false when it surely holds neither), whether "Q-", "A-" or "P-"
// occurs in it, which the display removes, and whether it holds anything
// but ASCII, which a font may lack.
struct TextScan {
    bool mayHoldTrouble = false;
    bool holdsMarker = false;
    bool nonAscii = false;

    friend bool operator==(const TextScan&, const TextScan&) = default;
};
TextScan ScanText(std::string_view utf8);

// The same, a byte at a time: for the fuzzer to hold ScanText to.
TextScan ScanTextPlainly(std::string_view utf8);

struct TextTrouble {
    long controls = 0;
    std::size_t firstControl = std::string_view::npos;  // in bytes
    std::size_t firstReplacement = std::string_view::npos;
};

// `utf8` is valid UTF-8.
TextTrouble FindTrouble(std::string_view utf8);

// " (escape)" and the like, for the control characters people meet; empty
// for the others.
std::string_view ControlCharacterName(char32_t c);

}  // namespace larkspan
