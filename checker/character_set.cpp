// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/character_set.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include "checker/quoted_text.h"
#include "checker/utf8_text.h"
#include "study/encoding.h"

namespace larkspan {

namespace {

struct CodePage {
    const char* icuName;
    std::string_view shownName;
    // The letters its languages use most, in lower case, as UTF-8.
    std::string_view frequent;
    // The script of its letters, for a code page of a script of its own; 0
    // for Latin.
    char32_t scriptFrom = 0;
    char32_t scriptTo = 0;
};

// Windows-1252 first: it is what Larkspan reads, and it wins a tie.
constexpr std::string_view kWestern = "àáâäãåæçèéêíîïñóôöõøùúûüßœ";
constexpr std::string_view kCentral = "áäâăčćďéěęëíîĺľłňńóôöőŕřšśşťţúůüűýźżž";
constexpr std::string_view kTurkish = "âçğıîöşûüéáó";
constexpr std::string_view kBaltic = "āčēėģīįķļņōšūųžąęäöõü";
// The letters of Russian, Ukrainian and Bulgarian text but the rarest, and
// of Greek but those its words seldom hold.
constexpr std::string_view kCyrillic = "оеаинтсрвлкмдпуяыьгзбчйхжшюіїєґ";
constexpr std::string_view kGreek = "αεοιτνσςηρκπυμλάέίόήύώδγχθφ";
const CodePage kCodePages[] = {
    {"windows-1252", "Windows-1252 (Western European)", kWestern},
    {"windows-1250", "Windows-1250 (Central European)", kCentral},
    {"ISO-8859-2", "ISO 8859-2 (Central European)", kCentral},
    {"windows-1251", "Windows-1251 (Cyrillic)", kCyrillic, 0x0400, 0x04FF},
    {"ISO-8859-5", "ISO 8859-5 (Cyrillic)", kCyrillic, 0x0400, 0x04FF},
    {"KOI8-R", "KOI8-R (Russian)", kCyrillic, 0x0400, 0x04FF},
    {"windows-1253", "Windows-1253 (Greek)", kGreek, 0x0370, 0x03FF},
    {"ISO-8859-7", "ISO 8859-7 (Greek)", kGreek, 0x0370, 0x03FF},
    {"windows-1254", "Windows-1254 (Turkish)", kTurkish},
    {"ISO-8859-9", "ISO 8859-9 (Turkish)", kTurkish},
    {"windows-1257", "Windows-1257 (Baltic)", kBaltic},
    {"ISO-8859-13", "ISO 8859-13 (Baltic)", kBaltic},
};
constexpr std::size_t kCodePageCount = std::size(kCodePages);

using HighTable = std::array<char32_t, 128>;

// What each byte from 0x80 up reads as in each code page; U+FFFD where the
// code page has nothing.
const std::array<HighTable, kCodePageCount>& HighTables() {
    static const std::array<HighTable, kCodePageCount> tables = [] {
        std::array<HighTable, kCodePageCount> made{};
        // Windows-1252 as Larkspan reads it, its five holes U+FFFD.
        for (int b = 0x80; b < 0x100; ++b) {
            std::string utf8;
            AppendWindows1252AsUtf8(std::string(1, static_cast<char>(b)), utf8);
            made[0][std::size_t(b - 0x80)] = CodePointAt(utf8, 0).value;
        }
        for (std::size_t page = 1; page < kCodePageCount; ++page) {
            made[page].fill(0xFFFD);
            UErrorCode error = U_ZERO_ERROR;
            UConverter* converter = ucnv_open(kCodePages[page].icuName, &error);
            if (U_FAILURE(error)) {
                continue;
            }
            for (int b = 0x80; b < 0x100; ++b) {
                const char byte = static_cast<char>(b);
                UChar out[4];
                error = U_ZERO_ERROR;
                ucnv_reset(converter);
                const int32_t length = ucnv_toUChars(converter, out, 4, &byte, 1, &error);
                if (U_SUCCESS(error) && length == 1 && out[0] != 0x1A) {
                    made[page][std::size_t(b - 0x80)] = out[0];
                }
            }
            ucnv_close(converter);
        }
        return made;
    }();
    return tables;
}

bool IsFrequent(const CodePage& page, char32_t c) {
    const char32_t lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    for (std::size_t at = 0; at < page.frequent.size();) {
        const CodePoint letter = CodePointAt(page.frequent, at);
        if (letter.value == lower) {
            return true;
        }
        at += letter.length;
    }
    return false;
}

// How much `c` speaks for a code page that makes it of a byte: a letter its
// languages use most, much; another letter, a little; the punctuation every
// code page has, nothing; a character a text never holds, much against.
int Weight(const CodePage& page, char32_t c) {
    if (c == 0xFFFD || (c >= 0x80 && c < 0xA0)) {
        return -6;
    }
    if (u_isalpha(UChar32(c))) {
        return IsFrequent(page, c) ? 3 : 1;
    }
    const int8_t type = u_charType(UChar32(c));
    if (type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION ||
        type == U_DASH_PUNCTUATION || type == U_SPACE_SEPARATOR || c == 0x2026 || c == 0x20AC ||
        c == 0x00B0 || c == 0x00A7 || c == 0x00B7 || c == 0x00A9) {
        return 0;
    }
    return -2;
}

std::string Decoded(std::string_view line, const HighTable& table) {
    std::string out;
    for (const char byte : line) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80) {
            out += byte;
        } else {
            const char32_t c = table[b - 0x80];
            char utf8[4];
            std::size_t n = 0;
            if (c < 0x800) {
                utf8[n++] = static_cast<char>(0xC0 | (c >> 6));
            } else {
                utf8[n++] = static_cast<char>(0xE0 | (c >> 12));
                utf8[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            utf8[n++] = static_cast<char>(0x80 | (c & 0x3F));
            out.append(utf8, n);
        }
    }
    return out;
}

}  // namespace

std::optional<Finding> FindUtf16WithoutBom(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
        bytes.starts_with("\xFE\xFF")) {
        return std::nullopt;
    }
    // Text holds no NUL, so NULs in one place of each pair give UTF-16
    // away even where its letters' high bytes are not 0, as in Greek.
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 4096) / 2;
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == '\0';
        oddZeros += bytes[2 * i + 1] == '\0';
    }
    const bool bigEndian = evenZeros > oddZeros;
    const std::size_t most = std::max(evenZeros, oddZeros);
    const std::size_t least = std::min(evenZeros, oddZeros);
    // Spaces, line ends, digits and markers give at least one zero in
    // eight pairs even in a script of its own; a stray NUL or two does not.
    if (most < 4 || most * 8 < pairs || least * 10 > most) {
        return std::nullopt;
    }
    // What the reader took for UTF-16 is no finding; the rest is, when it
    // reads as text.
    if (most * 2 >= pairs && least * 10 < pairs) {
        return std::nullopt;
    }
    const std::string text = ConvertUtf16ToUtf8(
        bytes.substr(0, std::min<std::size_t>(bytes.size(), 4096) & ~std::size_t{1}), bigEndian);
    std::size_t letters = 0;
    std::size_t odd = 0;
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint c = CodePointAt(text, at);
        if (u_isalpha(UChar32(c.value)) || c.value == ' ' || c.value == '\r' || c.value == '\n' ||
            u_ispunct(UChar32(c.value)) || u_isdigit(UChar32(c.value))) {
            ++letters;
        } else {
            ++odd;
        }
        at += c.length;
    }
    if (letters < odd * 9) {
        return std::nullopt;
    }
    return Finding{1, 0, FindingKind::Utf16WithoutBom,
                   std::string("the file is UTF-16 ") + (bigEndian ? "BE" : "LE") +
                       " without a byte order mark, whose zero bytes are too few for Larkspan to "
                       "tell: it reads the file as 8-bit text, and every line shows garbled; save "
                       "it as UTF-8, or as UTF-16 with a byte order mark"};
}

std::optional<Finding> GuessCodePage(const std::vector<SampledLine>& sample) {
    if (sample.empty()) {
        return std::nullopt;
    }
    const auto& tables = HighTables();
    std::array<long, kCodePageCount> scores{};
    for (std::size_t page = 0; page < kCodePageCount; ++page) {
        const CodePage& candidate = kCodePages[page];
        const HighTable& table = tables[page];
        for (const SampledLine& sampled : sample) {
            const std::string_view line = sampled.bytes;
            const auto read = [&](std::size_t i) -> char32_t {
                if (i >= line.size()) {
                    return ' ';
                }
                const auto b = static_cast<unsigned char>(line[i]);
                return b < 0x80 ? b : table[b - 0x80];
            };
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (static_cast<unsigned char>(line[i]) < 0x80) {
                    continue;
                }
                const char32_t c = read(i);
                const char32_t before = i > 0 ? read(i - 1) : ' ';
                const char32_t after = read(i + 1);
                int weight = Weight(candidate, c);
                if (u_isalpha(UChar32(c))) {
                    const auto asciiLetter = [](char32_t x) {
                        return (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z');
                    };
                    // A letter of another script does not stand inside a
                    // Latin word; accents do not come many in a row.
                    if (candidate.scriptFrom != 0 && (asciiLetter(before) || asciiLetter(after))) {
                        weight = -3;
                    } else if (candidate.scriptFrom == 0 && before >= 0x80 && after >= 0x80 &&
                               u_isalpha(UChar32(before)) && u_isalpha(UChar32(after))) {
                        weight -= 2;
                    }
                    // A capital does not follow a small letter in a word.
                    if (u_isupper(UChar32(c)) && u_islower(UChar32(before))) {
                        weight -= 3;
                    }
                }
                scores[page] += weight;
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t page = 1; page < kCodePageCount; ++page) {
        if (scores[page] > scores[best]) {
            best = page;
        }
    }
    // Only a clear lead over what Larkspan reads is worth a word.
    const long margin = std::max<long>(4, std::abs(scores[0]) / 10);
    // And a few letters at least: a stray byte or two is no code page.
    constexpr long kFewestPoints = 6;
    if (best == 0 || scores[best] < scores[0] + margin || scores[best] < kFewestPoints) {
        return std::nullopt;
    }
    // The first line whose reading the guess changes.
    const auto differs = [&](const SampledLine& sampled) {
        return std::any_of(sampled.bytes.begin(), sampled.bytes.end(), [&](char byte) {
            const auto b = static_cast<unsigned char>(byte);
            return b >= 0x80 && tables[0][b - 0x80] != tables[best][b - 0x80];
        });
    };
    const auto changed = std::find_if(sample.begin(), sample.end(), differs);
    const SampledLine& shown = changed == sample.end() ? sample.front() : *changed;
    const std::string_view line = shown.bytes;
    const long number = shown.number;
    return Finding{number, 0, FindingKind::OtherCodePage,
                   "the study is most likely in " + std::string(kCodePages[best].shownName) +
                       ", but Larkspan reads each line that is not UTF-8 as Windows-1252: it "
                       "shows " +
                       Quote(Decoded(line, tables[0])) + " where " +
                       Quote(Decoded(line, tables[best])) + " was meant; save the study as UTF-8"};
}

std::optional<std::string> DecodedOnceMore(std::string_view utf8) {
    // A character of two bytes encoded twice starts with "Ã" or "Â" (and
    // one of three or four with "à" to "ô") followed by another character
    // that is not ASCII: rare in text meant as it is, so only such a line
    // is decoded again.
    bool mayBe = false;
    for (std::size_t at = utf8.find('\xC3'); at != std::string_view::npos && at + 2 < utf8.size();
         at = utf8.find('\xC3', at + 1)) {
        const auto second = static_cast<unsigned char>(utf8[at + 1]);
        if (second >= 0x82 && second <= 0xB4 && static_cast<unsigned char>(utf8[at + 2]) >= 0xC2) {
            mayBe = true;
            break;
        }
    }
    if (!mayBe) {
        return std::nullopt;
    }
    const HighTable& windows = HighTables()[0];
    std::string bytes;
    for (std::size_t at = 0; at < utf8.size();) {
        const CodePoint c = CodePointAt(utf8, at);
        at += c.length;
        if (c.value < 0x100 && (c.value < 0x80 || c.value >= 0xA0)) {
            bytes += static_cast<char>(c.value);
            continue;
        }
        std::size_t b = 0;
        while (b < 128 && windows[b] != c.value) {
            ++b;
        }
        if (b == 128) {
            // Bytes Windows-1252 leaves out pass through as C1 controls.
            if (c.value >= 0x80 && c.value < 0xA0) {
                bytes += static_cast<char>(c.value);
                continue;
            }
            return std::nullopt;
        }
        bytes += static_cast<char>(0x80 + b);
    }
    if (bytes == utf8 || !IsValidUtf8(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace larkspan
