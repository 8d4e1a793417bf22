#include "stepping/display_text.h"

#include <algorithm>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>

namespace {

std::string RemoveAll(std::string_view text, std::string_view pair) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t found; (found = text.find(pair)) != std::string_view::npos;) {
        out.append(text.substr(0, found));
        text.remove_prefix(found + pair.size());
    }
    out.append(text);
    return out;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string RemovePrefixes(std::string_view line) {
    return RemoveAll(RemoveAll(RemoveAll(line, "Q-"), "A-"), "P-");
}

std::string UpperCase(std::string_view text) {
    if (IsAscii(text)) {
        std::string upper(text);
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return upper;
    }
    std::string upper;
    icu::StringByteSink<std::string> sink(&upper);
    UErrorCode error = U_ZERO_ERROR;
    // "" is ICU's root locale: no language's special rules apply.
    icu::CaseMap::utf8ToUpper("", 0,
                              icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                              sink, nullptr, error);
    return U_SUCCESS(error) ? upper : std::string(text);
}
