// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace larkspan {

// What a reader's pass over a study's bytes tells of each line, for the
// check to pass over the cards it need not read again: most cards of most
// studies show just as they are written, and the check finds nothing in
// them.
enum class CardNote : std::uint8_t {
    None,  // no such card: the check reads the line
    // A question or an answer whose check finds nothing: no control
    // character, U+FFFD, tab or blank after its marker, no other marker in
    // it, no character that shows as a box, nothing that may be text
    // encoded twice, and shorter than kLongestQuietCard.
    QuietQuestion,
    QuietAnswer,
};

// The longest card, in bytes as read, that can be quiet: far shorter than
// the text area shows whole, whatever its characters become in UTF-8.
inline constexpr std::size_t kLongestQuietCard = 1000;

// Whether a character shows as a box where the window shows the study,
// asked once of each character a study holds; none for a check that does
// not look at the fonts.
using BoxTest = std::function<bool(char32_t character)>;

}  // namespace larkspan
