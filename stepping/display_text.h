// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>

namespace larkspan {

// The most the window shows of a text, in UTF-16 units as Qt counts them (a
// CR LF is one); past it the text is cut short with an ellipsis. Here, not
// in the window, so that the study checker warns at the same length.
inline constexpr int kMostCharactersShown = 10000;     // of the text area's text
inline constexpr int kMostTitleCharactersShown = 200;  // the title has room for one line

// Removes every "Q-", then every "A-" from what is left, then every "P-",
// each in one left-to-right pass without overlaps. Not only the leading
// marker goes: "Q-x A-y" becomes "x y".
void RemovePrefixesInPlace(std::string& text);
std::string RemovePrefixes(std::string_view line);

// `text` written so that RemovePrefixes gives it back whole: each marker
// doubled around itself ("P-" as "PP--"), which the pass that removes it
// leaves whole. The doubling neither makes nor breaks another marker, as it
// only puts a letter before the same letter and a hyphen after a hyphen, so
// the three can be doubled in any order.
std::string ShieldFromMarkerRemoval(std::string_view text);

// Full Unicode upper case, the same on every machine whatever its locale:
// "straße" becomes "STRASSE", "i" stays "I" even in Turkish. AppendUpperCase
// adds the result to `out`, so a caller that keeps its string allocates
// nothing on the way.
void AppendUpperCase(std::string_view text, std::string& out);
std::string UpperCase(std::string_view text);

}  // namespace larkspan
