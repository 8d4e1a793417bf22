// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/study_cards.h"

#include <algorithm>
#include <cstring>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "stepping/display_text.h"
#include "study/line_kind.h"

namespace larkspan {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// Appends `text` with each run of blanks made one space and none at either
// end. `text` is case-folded already.
void AppendCollapsingBlanks(std::string_view text, std::string& out) {
    const std::size_t start = out.size();
    bool blankPending = false;
    for (std::int32_t i = 0, length = static_cast<std::int32_t>(text.size()); i < length;) {
        const std::int32_t begin = i;
        UChar32 c = 0;
        U8_NEXT(text.data(), i, length, c);
        const bool blank = c < 0x80 ? IsAsciiBlank(static_cast<char>(c)) : u_isUWhiteSpace(c);
        if (blank) {
            blankPending = out.size() > start;
            continue;
        }
        if (blankPending) {
            out.push_back(' ');
            blankPending = false;
        }
        out.append(
            text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin)));
    }
}

std::uint64_t Mix(std::uint64_t x) {
    // SplitMix64's finaliser: every bit of the input reaches every bit out.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

std::uint64_t LittleEndianWord(const char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) {
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return word;
}

// One line as AppendNormalisedLine writes it, `scratch` being room the
// caller lends for the line without its markers. ASCII, most lines of most
// studies, is folded and its blanks collapsed in one pass: every card's key
// is worked out when review turns on (review_on_ratio).
void AppendNormalised(std::string_view line, std::string& scratch, std::string& out) {
    scratch.assign(line);
    RemovePrefixesInPlace(scratch);
    if (IsAscii(scratch)) {
        const std::size_t start = out.size();
        bool blankPending = false;
        for (char c : scratch) {
            if (IsAsciiBlank(c)) {
                blankPending = out.size() > start;
                continue;
            }
            if (blankPending) {
                out.push_back(' ');
                blankPending = false;
            }
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        return;
    }
    // Full case folding, the same on every machine: "Straße" and "STRASSE"
    // are one card.
    std::string folded;
    icu::StringByteSink<std::string> sink(&folded);
    UErrorCode error = U_ZERO_ERROR;
    icu::CaseMap::utf8Fold(0,
                           icu::StringPiece(scratch.data(), static_cast<int32_t>(scratch.size())),
                           sink, nullptr, error);
    AppendCollapsingBlanks(U_SUCCESS(error) ? folded : scratch, out);
}

const char* KindMark(std::string_view line) {
    switch (ClassifyLine(line)) {
        case LineKind::Question:
            return "q ";
        case LineKind::Answer:
            return "a ";
        default:
            return "p ";
    }
}

}  // namespace

std::string CardKey::Hex() const {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

void AppendNormalisedLine(std::string_view line, std::string& out) {
    std::string scratch;
    AppendNormalised(line, scratch, out);
}

std::string NormalisedCardText(const LineList& lines, const StudyCard& card) {
    std::string text;
    std::string scratch;
    for (const long index : card.shownLines) {
        if (!text.empty()) {
            text.push_back('\n');
        }
        const std::string line = lines.Line(index);
        text.append(KindMark(line));
        AppendNormalised(line, scratch, text);
    }
    return text;
}

CardKey KeyOfNormalisedText(std::string_view text) {
    // Two lanes of 64 bits over the text's 8-byte words, read as little
    // endian so that a key is the same on every machine. Not a keyed hash:
    // nobody gains by making two of their own cards collide.
    std::uint64_t first = 0x9e3779b97f4a7c15ULL ^ text.size();
    std::uint64_t second = 0xc2b2ae3d27d4eb4fULL;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        const std::uint64_t word = LittleEndianWord(text.data() + at, 8);
        first = Mix(first ^ word);
        second = Mix(second + (word ^ 0x165667b19e3779f9ULL));
    }
    const std::uint64_t tail = LittleEndianWord(text.data() + at, text.size() - at);
    first = Mix(first ^ tail ^ (static_cast<std::uint64_t>(text.size() - at) << 59));
    second = Mix(second + (tail ^ 0x27d4eb2f165667c5ULL));
    first = Mix(first ^ second);
    second = Mix(second ^ first);
    CardKey key;
    for (std::size_t i = 0; i < 8; ++i) {
        key.bytes[i] = static_cast<std::uint8_t>(first >> (56 - 8 * i));
        key.bytes[i + 8] = static_cast<std::uint8_t>(second >> (56 - 8 * i));
    }
    return key;
}

std::vector<StudyCard> CardsOf(const LineList& lines) {
    // A copy of the list whose selection moves on one line at a time reads
    // each line where the one before ended; asked for by its index, a line
    // is looked for from the start of its block (review_on_ratio).
    LineList reader = lines;
    std::vector<StudyCard> cards;
    std::string scratch;
    // Line 0 is the title, whatever it holds.
    for (long i = 1; i < reader.Count(); ++i) {
        reader.SetListIndex(i);
        const std::string_view line = reader.Text();
        const bool question = line.starts_with("Q-");
        if (!question && (cards.empty() || !(line.starts_with("A-") || line.starts_with("P-")))) {
            continue;
        }
        if (question) {
            cards.push_back({i, {i}, {}, {}});
        } else {
            cards.back().shownLines.push_back(i);
            cards.back().text.push_back('\n');
        }
        cards.back().text.append(KindMark(line));
        AppendNormalised(line, scratch, cards.back().text);
    }
    for (StudyCard& card : cards) {
        card.key = KeyOfNormalisedText(card.text);
    }
    return cards;
}

}  // namespace larkspan
