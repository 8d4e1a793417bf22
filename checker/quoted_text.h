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

// Text of a study as the window shows it, quoted as Quote does but with
// each control character of C0 and DEL as its own sign (␛ for an escape,
// ␋ for a vertical tab), which tells which one it is.
std::string QuoteShown(std::string_view text, std::size_t most = kMostQuotedCharacters);

// The sign that stands for a control character: U+2400 and on for C0, ␡
// for DEL, U+FFFD for C1, which has none.
std::string ControlPicture(char32_t c);

// One character, not a control character, between quotes; a combining mark
// on a dotted circle, as character tables show it.
std::string QuoteCharacter(char32_t c);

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
