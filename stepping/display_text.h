// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>

// Removes every "Q-", then every "A-" from what is left, then every "P-",
// each in one left-to-right pass without overlaps. Not only the leading
// marker goes: "Q-x A-y" becomes "x y".
void RemovePrefixesInPlace(std::string& text);
std::string RemovePrefixes(std::string_view line);

// Full Unicode upper case, the same on every machine whatever its locale:
// "straße" becomes "STRASSE", "i" stays "I" even in Turkish. AppendUpperCase
// adds the result to `out`, so a caller that keeps its string allocates
// nothing on the way.
void AppendUpperCase(std::string_view text, std::string& out);
std::string UpperCase(std::string_view text);
