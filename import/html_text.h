// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/imported_cards.h"

namespace larkspan {

// Anki's and Mnemosyne's fields are HTML, as their editors write it; a
// study is lines of plain text. A line break or the end of a block (<br>,
// </div>, </p>, </li>, ...) ends a line, entities are decoded, runs of
// blanks become one, and pictures are taken out to be shown on their own.
// What a study cannot hold is dropped and counted: Anki's [sound:...]
// references, audio and video, and scripts and style sheets with their
// content.
struct HtmlText {
    std::vector<std::string> lines;     // without empty ones
    std::vector<std::string> pictures;  // the src of each <img>, decoded
    long sounds = 0;
    long scripts = 0;
};
HtmlText HtmlToText(std::string_view html);

// Adds a field's lines and pictures to a side of a card, and counts what it
// dropped in `leftOut`.
void AddHtmlSide(std::string_view html, std::vector<std::string>& lines,
                 std::vector<std::string>& pictures, Tally& leftOut);

// Decodes HTML's character references: named ones of HTML 4 and the
// numeric ones, decimal and hexadecimal. What is no reference stays as it is.
std::string DecodeEntities(std::string_view text);

// Appends the code point as UTF-8; one that is none becomes U+FFFD.
void AppendCodePoint(char32_t c, std::string& out);

}  // namespace larkspan
