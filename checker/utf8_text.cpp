// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/utf8_text.h"

#include <algorithm>

namespace larkspan {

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

CodePoint CodePointAt(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t fromLead = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t length = std::min(fromLead, utf8.size() - at);
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = lead & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) {
        value = value << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    return {value, length};
}

bool IsControlAt(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // C1 is U+0080 to U+009F: 0xC2 and a second byte below 0xA0.
    return (lead < 0x20 && lead != '\t') || lead == 0x7F ||
           (lead == 0xC2 && at + 1 < utf8.size() &&
            static_cast<unsigned char>(utf8[at + 1]) < 0xA0);
}

}  // namespace larkspan
