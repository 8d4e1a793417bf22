// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/encoding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/ucnv.h>

namespace larkspan {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Utf8Step {
    std::size_t length;  // bytes taken: the sequence, or the part of one to replace
    bool valid;
};

// Reads one sequence at `p` by the table of well-formed UTF-8 in the Unicode
// standard (section 3.9, table 3-7). An ill-formed one is as long as the
// bytes that could still have begun a sequence, so each is replaced by one
// U+FFFD, as the standard recommends and as ICU and browsers do.
Utf8Step NextUtf8(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    if (c < 0x80) {
        return {1, true};
    }
    std::size_t length;
    unsigned char low = 0x80;  // the range allowed for the second byte
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) {
            low = 0xA0;  // no overlong forms
        } else if (c == 0xED) {
            high = 0x9F;  // no surrogates
        }
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) {
            low = 0x90;
        } else if (c == 0xF4) {
            high = 0x8F;  // nothing above U+10FFFF
        }
    } else {
        return {1, false};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (p + k == end || p[k] < low || p[k] > high) {
            return {k, false};
        }
        low = 0x80;
        high = 0xBF;
    }
    return {length, true};
}

// Windows-1252 is Latin-1 but for 0x80 to 0x9F, where it has punctuation
// and a few letters. From Microsoft's table, as the WHATWG encoding standard
// gives it; the five bytes it leaves undefined are U+FFFD here.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(const char* charset) {
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(charset, &error));
    return U_SUCCESS(error) ? std::move(converter) : nullptr;
}

}  // namespace

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        // Most study text is ASCII: skip it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const Utf8Step step = NextUtf8(p, end);
        if (!step.valid) {
            return false;
        }
        p += step.length;
    }
    return true;
}

char32_t Windows1252Character(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out) {
    for (const char byte : bytes) {
        AppendUtf8(Windows1252Character(static_cast<unsigned char>(byte)), out);
    }
}

void AppendRepairedUtf8(std::string_view bytes, std::string& out) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    for (const auto* p = begin; p < end;) {
        const Utf8Step step = NextUtf8(p, end);
        if (step.valid) {
            out.append(reinterpret_cast<const char*>(p), step.length);
        } else {
            AppendUtf8(kReplacement, out);
        }
        p += step.length;
    }
}

std::string ConvertUtf16ToUtf8(std::string_view bytes, bool bigEndian) {
    const Converter from = OpenConverter(bigEndian ? "UTF-16BE" : "UTF-16LE");
    const Converter to = OpenConverter("UTF-8");
    if (!from || !to) {
        return {};
    }
    // A unit of two bytes makes at most three bytes of UTF-8, and so does an
    // odd byte at the end, which becomes U+FFFD: this never runs out of room.
    std::string out(bytes.size() / 2 * 3 + 3, '\0');
    char* target = out.data();
    const char* source = bytes.data();
    UChar pivot[1024];
    UChar* pivotSource = pivot;
    UChar* pivotTarget = pivot;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source,
                   bytes.data() + bytes.size(), pivot, &pivotSource, &pivotTarget,
                   pivot + std::size(pivot), true, true, &error);
    out.resize(static_cast<std::size_t>(target - out.data()));
    // Latin text takes half its room in UTF-8; give the rest back.
    if (out.capacity() > out.size() + out.size() / 8 + 64) {
        out.shrink_to_fit();
    }
    return out;
}

}  // namespace larkspan
