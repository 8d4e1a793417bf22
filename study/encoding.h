// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>

namespace larkspan {

// The character sets a study file may be written in, and their conversion
// to the UTF-8 that the rest of the program works in.

bool IsValidUtf8(std::string_view bytes);

// Appends the character `c` to `out` in UTF-8. `c` must be a Unicode scalar
// value: at most U+10FFFF and no surrogate.
void AppendUtf8(char32_t c, std::string& out);

// Appends `bytes`, read as Windows-1252, to `out` as UTF-8. The five bytes
// that code page leaves undefined become U+FFFD.
void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out);

// The character a byte is in Windows-1252, as AppendWindows1252AsUtf8
// reads it.
char32_t Windows1252Character(unsigned char byte);

// Appends `bytes`, which should be UTF-8 but may be damaged, to `out` with
// each ill-formed sequence replaced by U+FFFD.
void AppendRepairedUtf8(std::string_view bytes, std::string& out);

// Converts UTF-16 to UTF-8; what cannot be decoded (a lone surrogate, an
// odd byte at the end) becomes U+FFFD.
std::string ConvertUtf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace larkspan
