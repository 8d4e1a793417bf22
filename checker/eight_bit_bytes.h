// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
// The wider vectors of AVX2, where the compiler can build for them and the
// processor has them (asked as the scan runs).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LARKSPAN_AVX2 1
#include <immintrin.h>
#endif

// What the reader of 8-bit text (checker/eight_bit_reader.cpp) reads of a
// study's bytes: which a block of 64 holds that need a look, and what a
// byte from 0x80 starts, in UTF-8 and in Windows-1252.

namespace larkspan::eight_bit_detail {

// The bytes from 0x80 up that a line read as Windows-1252 makes into a
// character the check looks at closely, as it looks at text whose UTF-8
// holds a byte 0xC2 or 0xEF: U+00A0 to U+00BF, and U+FFFD for the five
// bytes that code page leaves undefined. A bit for each, from 0x80.
inline constexpr std::uint64_t kWindowsTroubleBytes[2] = {
    0xFFFF'FFFF'0000'0000 | 1u << 0x01 | 1u << 0x0D | 1u << 0x0F | 1u << 0x10 | 1u << 0x1D, 0};

// For a byte from 0x80.
constexpr bool IsWindowsTrouble(unsigned char byte) {
    return (kWindowsTroubleBytes[(byte >> 6) & 1] >> (byte & 63) & 1) != 0;
}

constexpr bool IsMarkerLetter(unsigned char byte) {
    return byte == 'Q' || byte == 'A' || byte == 'P';
}

// The length of the well-formed UTF-8 sequence that starts at `p`, whose
// byte is not ASCII, by the table in the Unicode standard (section 3.9,
// table 3-7) that IsValidUtf8 follows; 0 where none starts.
inline std::size_t SequenceAt(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = *p;
    std::size_t length;
    unsigned char low = 0x80;  // the range allowed for the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (p[k] < low || p[k] > high) {
            return 0;
        }
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// The bytes of a block of 64 that may need a look, each a bit.
struct BlockBits {
    // Control characters, line ends among them, DEL and the bytes from 0x80.
    std::uint64_t odd = 0;
    std::uint64_t high = 0;  // the bytes from 0x80
    std::uint64_t hyphens = 0;
};

#ifdef __SSE2__
// In control characters, DEL and the bytes from 0x80, one more than the
// byte, as a signed byte, is below 0x21.
[[gnu::always_inline]] inline BlockBits BitsOfBlock(const unsigned char* block) {
    BlockBits bits;
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
        const auto mask = [k](int found) {
            return std::uint64_t(std::uint32_t(found)) << (16 * k);
        };
        bits.odd |= mask(_mm_movemask_epi8(
            _mm_cmpgt_epi8(_mm_set1_epi8(0x21), _mm_add_epi8(bytes, _mm_set1_epi8(1)))));
        bits.high |= mask(_mm_movemask_epi8(bytes));
        bits.hyphens |= mask(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))));
    }
    return bits;
}
#endif

#ifdef LARKSPAN_AVX2
// The same thirty-two bytes at a time, where the processor can: the scan
// of a million lines took 2.5 ms of its time with SSE2 and 1 ms with this.
[[gnu::target("avx2")]] inline BlockBits BitsOfBlockAvx2(const unsigned char* block) {
    BlockBits bits;
    for (int k = 0; k < 2; ++k) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * k));
        const auto mask = [k](int found) {
            return std::uint64_t(std::uint32_t(found)) << (32 * k);
        };
        bits.odd |= mask(_mm256_movemask_epi8(_mm256_cmpgt_epi8(
            _mm256_set1_epi8(0x21), _mm256_add_epi8(bytes, _mm256_set1_epi8(1)))));
        bits.high |= mask(_mm256_movemask_epi8(bytes));
        bits.hyphens |= mask(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('-'))));
    }
    return bits;
}
#endif

inline char32_t CodePointOf(const unsigned char* p, std::size_t length) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = p[0] & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k) {
        value = value << 6 | (p[k] & 0x3F);
    }
    return value;
}

}  // namespace larkspan::eight_bit_detail
