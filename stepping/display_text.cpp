// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/display_text.h"

#include <algorithm>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>

namespace larkspan {

namespace {

// One pass, reading and writing the same string: what was removed is not
// looked at again, so pairs do not overlap. Text only moves left, so the
// copy never overwrites what it has yet to read.
void RemoveAll(std::string& text, std::string_view pair) {
    std::size_t found = text.find(pair);
    std::size_t write = found;
    while (found != std::string::npos) {
        const std::size_t read = found + pair.size();
        found = text.find(pair, read);
        const std::size_t end = found == std::string::npos ? text.size() : found;
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(read),
                  text.begin() + static_cast<std::ptrdiff_t>(end),
                  text.begin() + static_cast<std::ptrdiff_t>(write));
        write += end - read;
    }
    if (write != std::string::npos) {
        text.resize(write);
    }
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void RemovePrefixesInPlace(std::string& text) {
    RemoveAll(text, "Q-");
    RemoveAll(text, "A-");
    RemoveAll(text, "P-");
}

std::string RemovePrefixes(std::string_view line) {
    std::string text(line);
    RemovePrefixesInPlace(text);
    return text;
}

void AppendUpperCase(std::string_view text, std::string& out) {
    // Most study lines are ASCII alone, and for them this loop gives what ICU
    // gives (a test holds it to that for every character) at well under half
    // the cost: it is what the benchmarks' step figure, step_overhead_ratio,
    // measures at some 80 ns a step, against some 200 ns through ICU.
    if (IsAscii(text)) {
        const std::size_t start = out.size();
        out.append(text);
        for (auto it = out.begin() + static_cast<std::ptrdiff_t>(start); it != out.end(); ++it) {
            if (*it >= 'a' && *it <= 'z') {
                *it = static_cast<char>(*it - 'a' + 'A');
            }
        }
        return;
    }
    const std::size_t start = out.size();
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode error = U_ZERO_ERROR;
    // "" is ICU's root locale: no language's special rules apply.
    icu::CaseMap::utf8ToUpper("", 0,
                              icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                              sink, nullptr, error);
    if (U_FAILURE(error)) {
        out.resize(start);
        out.append(text);
    }
}

std::string UpperCase(std::string_view text) {
    std::string upper;
    AppendUpperCase(text, upper);
    return upper;
}

std::string ShieldFromMarkerRemoval(std::string_view text) {
    std::string shielded(text);
    for (const std::string_view marker : {"P-", "A-", "Q-"}) {
        std::string doubled;
        doubled.append(1, marker[0]).append(marker).append(1, marker[1]);
        std::string replaced;
        std::size_t start = 0;
        for (std::size_t found; (found = shielded.find(marker, start)) != std::string::npos;
             start = found + marker.size()) {
            replaced.append(shielded, start, found - start).append(doubled);
        }
        shielded = replaced.append(shielded, start);
    }
    return shielded;
}

}  // namespace larkspan
