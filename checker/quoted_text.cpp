// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/quoted_text.h"

#include <cstdio>

#include <unicode/uchar.h>

#include "checker/utf8_text.h"
#include "study/encoding.h"

namespace larkspan {

namespace {

std::string Quoted(std::string_view text, std::size_t most, bool controlPictures) {
    std::string utf8;
    AppendRepairedUtf8(text, utf8);
    std::string quoted = "\"";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++characters) {
        if (characters == most) {
            quoted += kEllipsis;
            break;
        }
        const CodePoint c = CodePointAt(utf8, i);
        if (!IsControlAt(utf8, i)) {
            quoted += std::string_view(utf8).substr(i, c.length);
        } else if (controlPictures) {
            quoted += ControlPicture(c.value);
        } else {
            quoted += kReplacement;
        }
        i += c.length;
    }
    quoted += '"';
    return quoted;
}

}  // namespace

std::string ControlPicture(char32_t c) {
    std::string picture;
    AppendUtf8(c < 0x20 ? 0x2400 + c : c == 0x7F ? 0x2421 : 0xFFFD, picture);
    return picture;
}

std::string QuoteCharacter(char32_t c) {
    std::string quoted = "\"";
    if (u_getCombiningClass(static_cast<UChar32>(c)) != 0 ||
        u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK ||
        u_charType(static_cast<UChar32>(c)) == U_ENCLOSING_MARK) {
        AppendUtf8(0x25CC, quoted);
    }
    AppendUtf8(c, quoted);
    return quoted + "\"";
}

std::string QuoteShown(std::string_view text, std::size_t most) {
    return Quoted(text, most, true);
}

std::string Quote(std::string_view text, std::size_t most) {
    return Quoted(text, most, false);
}

std::string ShownName(std::string_view name) {
    bool plain = IsValidUtf8(name);
    for (std::size_t i = 0; plain && i < name.size(); i += CodePointAt(name, i).length) {
        plain = !IsControlAt(name, i);
    }
    return plain ? std::string(name) : Quote(name, kWhole);
}

std::string CodePointName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

std::string Plural(long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string Joined(const std::vector<std::string>& phrases) {
    std::string words;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        words += i == 0 ? "" : i + 1 == phrases.size() ? " and " : ", ";
        words += phrases[i];
    }
    return words;
}

}  // namespace larkspan
