// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace larkspan {

// The study's lines as the checker reads them: valid UTF-8, counted in
// characters where a finding gives a column and in UTF-16 units where the
// window's limits are Qt's.

// Whether `byte` begins a character of UTF-8 (is no continuation byte).
constexpr bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The characters of the UTF-8 text before `byteOffset`.
long CharactersBefore(std::string_view utf8, std::size_t byteOffset);

// The column of the character at `byteOffset`, counted in characters from 1
// as a finding gives it.
inline long ColumnAt(std::string_view utf8, std::size_t byteOffset) {
    return CharactersBefore(utf8, byteOffset) + 1;
}

// The UTF-16 units the window shows of UTF-8 text: Qt counts in them, and
// the window makes each CR LF one line break first.
long ShownUnits(std::string_view utf8);

constexpr bool IsBlankByte(char c) {
    return c == ' ' || c == '\t';
}

// Whether `text` holds nothing but spaces and tabs, or nothing at all.
inline bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// The code point whose UTF-8 starts at `at` (valid UTF-8 assumed), and how
// many bytes it takes.
struct CodePoint {
    char32_t value;
    std::size_t length;
};
CodePoint CodePointAt(std::string_view utf8, std::size_t at);

// Calls `each(at, codePoint)` for each character of the UTF-8 text that is
// not ASCII, in order. ASCII text is passed over eight bytes at a time:
// every card with an accent comes through here when fonts are checked.
template <typename Each>
void ForEachNonAscii(std::string_view utf8, Each&& each) {
    for (std::size_t i = 0; i < utf8.size();) {
        if (i + 8 <= utf8.size()) {
            std::uint64_t word;
            std::memcpy(&word, utf8.data() + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        const CodePoint c = CodePointAt(utf8, i);
        each(i, c);
        i += c.length;
    }
}

// Whether the character at `at` is a control character: C0 but tab, DEL,
// or C1.
bool IsControlAt(std::string_view utf8, std::size_t at);

}  // namespace larkspan
