// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checker/finding.h"

namespace larkspan {

// What a study's bytes tell of the character set it was meant in, where
// Larkspan reads it otherwise: UTF-16 whose zero bytes do not give it away
// (Greek, Russian, Chinese: few Latin letters), and a single-byte code page
// other than Windows-1252, which every line that is not UTF-8 is read as.

// UTF-16 without a byte order mark that the reader took for 8-bit text:
// the finding, on line 1; nothing otherwise.
std::optional<Finding> FindUtf16WithoutBom(std::string_view bytes);

// The single-byte code page that the lines that are not UTF-8 were most
// likely written in, guessed from the letters each candidate makes of
// their bytes, when that is not Windows-1252: the finding, on the first
// line it changes, quoting it as read and as meant.
std::optional<Finding> GuessCodePage(std::string_view bytes);

// A line of valid UTF-8 that was encoded as UTF-8 twice ("cafÃ©", which a
// program that took UTF-8 for Windows-1252 saved): the text meant;
// nothing for any other line.
std::optional<std::string> DecodedOnceMore(std::string_view utf8);

}  // namespace larkspan
