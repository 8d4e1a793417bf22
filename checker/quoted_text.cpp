// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/quoted_text.h"

#include <cstdio>

#include "checker/utf8_text.h"
#include "study/encoding.h"

namespace larkspan {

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
        const std::size_t length = CodePointAt(utf8, i).length;
        quoted += IsControlAt(utf8, i) ? kReplacement : std::string_view(utf8).substr(i, length);
        i += length;
    }
    quoted += '"';
    return quoted;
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
