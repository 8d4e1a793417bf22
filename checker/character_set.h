// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/finding.h"

namespace larkspan {

// What a study's bytes tell of the character set it was meant in, where
// Larkspan reads it otherwise: UTF-16 whose zero bytes do not give it away
// (Greek, Russian, Chinese: few Latin letters), and a single-byte code page
// other than Windows-1252, which every line that is not UTF-8 is read as.

// UTF-16 without a byte order mark that the reader took for 8-bit text:
// the finding, on line 1; nothing otherwise.
std::optional<Finding> FindUtf16WithoutBom(std::string_view bytes);

// Enough of the bytes that are not UTF-8 to tell a code page by, however
// big the study: the guess then costs the same for every size.
inline constexpr std::size_t kCodePageSampleBytes = 4096;

// A line that is not UTF-8, kept for the guess at its code page.
struct SampledLine {
    std::string bytes;
    long number;  // counted from 1
};

// The single-byte code page that the sampled lines were most likely written
// in, guessed from the letters each candidate makes of their bytes, when
// that is not Windows-1252, which Larkspan reads them as: the finding, on
// the first line it changes, quoting it as read and as meant.
std::optional<Finding> GuessCodePage(const std::vector<SampledLine>& sample);

// A line of valid UTF-8 that was encoded as UTF-8 twice ("cafÃ©", which a
// program that took UTF-8 for Windows-1252 saved): the text meant;
// nothing for any other line.
std::optional<std::string> DecodedOnceMore(std::string_view utf8);

}  // namespace larkspan
