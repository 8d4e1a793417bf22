// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/text_trouble.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "checker/utf8_text.h"

namespace larkspan {

namespace {

bool IsTroubleByte(unsigned char b) {
    return (b < 0x20 && b != '\t') || b == 0x7F || b == 0xC2 || b == 0xEF;
}

bool IsMarkerLetter(unsigned char b) {
    return b == 'Q' || b == 'A' || b == 'P';
}

}  // namespace

// Every control character is below 0x20, is 0x7F, or (C1) starts with the
// byte 0xC2; U+FFFD starts with 0xEF. Text without those bytes needs no
// closer look, and most text has none.
TextScan ScanTextPlainly(std::string_view utf8) {
    TextScan scan;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        scan.mayHoldTrouble = scan.mayHoldTrouble || IsTroubleByte(b);
        scan.nonAscii = scan.nonAscii || b >= 0x80;
        scan.holdsMarker =
            scan.holdsMarker ||
            (b == '-' && i > 0 && IsMarkerLetter(static_cast<unsigned char>(utf8[i - 1])));
    }
    return scan;
}

// Fast rather than plain, for the benchmark's check_1m_ratio (the checker
// on a million lines against `wc -l`): every card's text passes through
// here. Most text holds neither a hyphen nor a byte of trouble, which
// sixteen bytes at a time tell at once; only other text is looked at again,
// at sixteen bytes and at the sixteen that start one later, so that a
// marker letter and the hyphen after it are seen as a pair. Each look ends
// with the last sixteen bytes, which overlap what was seen. The checker's
// fuzzer holds this to ScanTextPlainly on every input.
TextScan ScanText(std::string_view utf8) {
    const auto* const data = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
#ifdef __SSE2__
    if (size >= 17) {
        const auto load = [&](std::size_t at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        };
        const __m128i hyphen = _mm_set1_epi8('-');
        const auto trouble = [&](__m128i bytes) {
            const __m128i low =
                _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                                 _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
            return _mm_or_si128(
                low,
                _mm_or_si128(
                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)),
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC2))),
                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xEF))))));
        };
        __m128i troubleFound = trouble(load(size - 16));
        __m128i hyphenFound = _mm_cmpeq_epi8(load(size - 16), hyphen);
        __m128i anyByte = load(size - 16);
        for (std::size_t i = 0; i + 16 < size; i += 16) {
            const __m128i here = load(i);
            troubleFound = _mm_or_si128(troubleFound, trouble(here));
            hyphenFound = _mm_or_si128(hyphenFound, _mm_cmpeq_epi8(here, hyphen));
            anyByte = _mm_or_si128(anyByte, here);
        }
        const bool mayHoldTrouble = _mm_movemask_epi8(troubleFound) != 0;
        const bool nonAscii = _mm_movemask_epi8(anyByte) != 0;
        if (_mm_movemask_epi8(hyphenFound) == 0) {
            return {mayHoldTrouble, false, nonAscii};
        }
        const auto pairs = [&](__m128i letters, __m128i next) {
            const __m128i marker =
                _mm_or_si128(_mm_cmpeq_epi8(letters, _mm_set1_epi8('Q')),
                             _mm_or_si128(_mm_cmpeq_epi8(letters, _mm_set1_epi8('A')),
                                          _mm_cmpeq_epi8(letters, _mm_set1_epi8('P'))));
            return _mm_and_si128(marker, _mm_cmpeq_epi8(next, hyphen));
        };
        __m128i pairFound = pairs(load(size - 17), load(size - 16));
        for (std::size_t i = 0; i + 17 <= size; i += 16) {
            pairFound = _mm_or_si128(pairFound, pairs(load(i), load(i + 1)));
        }
        return {mayHoldTrouble, _mm_movemask_epi8(pairFound) != 0, nonAscii};
    }
#endif
    return ScanTextPlainly(utf8);
}

TextTrouble FindTrouble(std::string_view utf8) {
    TextTrouble trouble;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (IsControlAt(utf8, i)) {
            if (trouble.controls++ == 0) {
                trouble.firstControl = i;
            }
        } else if (b == 0xEF && utf8.substr(i, 3) == "\xEF\xBF\xBD" &&
                   trouble.firstReplacement == std::string_view::npos) {
            trouble.firstReplacement = i;
        }
    }
    return trouble;
}

std::string_view ControlCharacterName(char32_t c) {
    switch (c) {
        case 0x00:
            return " (null)";
        case 0x07:
            return " (bell)";
        case 0x08:
            return " (backspace)";
        case 0x0B:
            return " (vertical tab)";
        case 0x0C:
            return " (form feed)";
        case 0x1B:
            return " (escape)";
        case 0x7F:
            return " (delete)";
        default:
            return "";
    }
}

}  // namespace larkspan
