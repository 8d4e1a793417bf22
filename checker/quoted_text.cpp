// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/quoted_text.h"

#include <algorithm>
#include <cstdio>

#include "study/encoding.h"

namespace larkspan {

namespace {

std::size_t LengthFromLead(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

bool IsControl(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    return (lead < 0x20 && lead != '\t') || lead == 0x7F ||
           (lead == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) < 0xA0);
}

}  // namespace

std::string Quote(std::string_view text, std::size_t most) {
    std::string utf8;
    AppendRepairedUtf8(text, utf8);
    std::string quoted = "\"";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++characters) {
        if (characters == most) {
            quoted += kEllipsis;
            break;
        }
        const std::size_t length = LengthFromLead(static_cast<unsigned char>(utf8[i]));
        quoted += IsControl(utf8, i) ? kReplacement : std::string_view(utf8).substr(i, length);
        i += length;
    }
    quoted += '"';
    return quoted;
}

std::string ShownName(std::string_view name) {
    bool plain = IsValidUtf8(name);
    for (std::size_t i = 0; plain && i < name.size();
         i += LengthFromLead(static_cast<unsigned char>(name[i]))) {
        plain = !IsControl(name, i);
    }
    return plain ? std::string(name) : Quote(name, kWhole);
}

long CharactersBefore(std::string_view utf8, std::size_t byteOffset) {
    long characters = 0;
    for (std::size_t i = 0; i < byteOffset && i < utf8.size(); ++i) {
        characters += StartsCharacter(utf8[i]);
    }
    return characters;
}

long ShownUnits(std::string_view utf8) {
    long units = 0;
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        units += StartsCharacter(byte);
        units += c >= 0xF0;  // beyond U+FFFF: two units
    }
    for (std::size_t at = utf8.find("\r\n"); at != std::string_view::npos;
         at = utf8.find("\r\n", at + 2)) {
        --units;
    }
    return units;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

CodePoint CodePointAt(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = std::min(LengthFromLead(lead), utf8.size() - at);
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = lead & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) {
        value = value << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    return {value, length};
}

std::string CodePointName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

std::string Plural(long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace larkspan
