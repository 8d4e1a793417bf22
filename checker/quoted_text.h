// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

// How the checker puts a study's own text, and file names, into a finding:
// whatever the bytes, a finding stays one line of valid UTF-8 that does
// nothing to the terminal it is printed on.

// Quoted text is cut here, so that a finding fits a line or two of a
// terminal; a path is cut later, since its end is what tells.
inline constexpr std::size_t kMostQuotedCharacters = 60;
inline constexpr std::size_t kMostQuotedPathCharacters = 200;
inline constexpr std::size_t kWhole = std::string_view::npos;

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The text between quotes, as valid UTF-8 with every control character
// (C0 but tab, DEL, C1) shown as U+FFFD, cut after `most` characters.
std::string Quote(std::string_view text, std::size_t most = kMostQuotedCharacters);

// A file name as a finding starts with it: as it is when it is plain UTF-8,
// so that editors can open it; quoted as above when it is not, or holds a
// control character (a newline would split the finding, an escape sequence
// would act on the terminal).
std::string ShownName(std::string_view name);

// "U+00A0", as people look a character up.
std::string CodePointName(char32_t c);

std::string Plural(long count, std::string_view one, std::string_view many);

// "a", "a and b", "a, b and c".
std::string Joined(const std::vector<std::string>& phrases);

}  // namespace larkspan
