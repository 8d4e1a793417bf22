// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/unmarked_line.h"

#include <optional>

#include "checker/quoted_text.h"
#include "checker/suggested_line.h"
#include "checker/utf8_text.h"
#include "study/folder_names.h"
#include "study/line_kind.h"

namespace larkspan {

namespace {

constexpr std::string_view kNothingNew = ": this step shows nothing new";

// Characters that show as nothing, or as an ordinary space, where a marker
// must be the very first thing: what editors, word processors, web pages
// and joined files leave at the start of a line.
std::string_view InvisibleName(char32_t c) {
    struct Named {
        char32_t c;
        std::string_view name;
    };
    static constexpr Named kNamed[] = {
        {0xFEFF, "a byte order mark"},       {0x00A0, "a no-break space"},
        {0x3000, "an ideographic space"},    {0x200B, "a zero-width space"},
        {0x200C, "a zero-width non-joiner"}, {0x200D, "a zero-width joiner"},
        {0x200E, "a left-to-right mark"},    {0x200F, "a right-to-left mark"},
        {0x2060, "a word joiner"},           {0x202F, "a narrow no-break space"},
        {0x00AD, "a soft hyphen"},           {0x061C, "an Arabic letter mark"},
        {0x205F, "a mathematical space"},    {0x180E, "a Mongolian vowel separator"},
    };
    for (const Named& named : kNamed) {
        if (named.c == c) {
            return named.name;
        }
    }
    if (c >= 0x2000 && c <= 0x200A) {
        return "a typographic space";
    }
    if (c >= 0x202A && c <= 0x202E) {
        return "a direction control";
    }
    if (c >= 0x2066 && c <= 0x2069) {
        return "a direction isolate";
    }
    return {};
}

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && IsBlankByte(line[at])) {
        ++at;
    }
    return at;
}

bool StartsWithAt(std::string_view line, std::size_t at, std::string_view text) {
    return line.substr(std::min(at, line.size())).starts_with(text);
}

// A hyphen in all but name: what word processors and keyboards put where
// "-" was meant.
std::size_t DashLengthAt(std::string_view line, std::size_t at) {
    if (at >= line.size()) {
        return 0;
    }
    if (line[at] == '-' || line[at] == ':') {
        return 1;
    }
    const auto [c, length] = CodePointAt(line, at);
    // Besides the dashes: a minus sign, small and full-width hyphens, the
    // Hebrew maqaf that a Hebrew keyboard types, the long vowel mark that
    // a Japanese input method types for "-", and a full-width colon.
    const bool dash = (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0xFE58 || c == 0xFE63 ||
                      c == 0xFF0D || c == 0x05BE || c == 0x30FC || c == 0xFF70 || c == 0xFF1A;
    return dash ? length : 0;
}

// The letter of a marker, in either case, plain or full-width; the word of
// one in any case. Gives the marker's letter and the length taken.
std::pair<char, std::size_t> MarkerLetterAt(std::string_view line, std::size_t at) {
    static constexpr std::pair<std::string_view, char> kWords[] = {
        {"question", 'Q'}, {"answer", 'A'}, {"picture", 'P'}};
    for (const auto& [word, letter] : kWords) {
        if (EqualsIgnoringCase(line.substr(at, word.size()), word)) {
            return {letter, word.size()};
        }
    }
    if (at >= line.size()) {
        return {0, 0};
    }
    for (const char letter : {'Q', 'A', 'P'}) {
        if (line[at] == letter || line[at] == letter - 'A' + 'a') {
            return {letter, 1};
        }
    }
    const auto [c, length] = CodePointAt(line, at);
    for (const char letter : {'Q', 'A', 'P'}) {
        // Ｑ and ｑ, as an input method for Chinese or Japanese types them.
        if (c == char32_t(0xFF21 + letter - 'A') || c == char32_t(0xFF41 + letter - 'A')) {
            return {letter, length};
        }
    }
    return {0, 0};
}

struct ForeignMarker {
    std::string_view written;  // what stands where the marker should
    char letter;
    std::string_view rest;  // the card's text after it
};

// A marker as other programs and habits write it, starting at `at`: a list
// number or mark, then Markdown emphasis, then a letter or word of a marker
// and a colon or a dash of any kind.
std::optional<ForeignMarker> FindForeignMarker(std::string_view line, std::size_t at) {
    std::size_t p = at;
    std::size_t digits = p;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        ++digits;
    }
    if (digits > p && (StartsWithAt(line, digits, ".") || StartsWithAt(line, digits, ")"))) {
        p = SkipBlanks(line, digits + 1);  // "1. Q-", and "1.Q-" as well
    } else {
        std::size_t hashes = p;
        while (hashes < line.size() && line[hashes] == '#') {
            ++hashes;
        }
        if (hashes > p && hashes < line.size() && IsBlankByte(line[hashes])) {
            p = SkipBlanks(line, hashes);  // "## Q-", a Markdown heading
        }
        // "- Q-", and the bullets and dashes that word processors and web
        // pages start a list item with.
        for (const std::string_view bullet :
             {"-", "*", "+", "\xE2\x80\xA2", "\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x96\xAA",
              "\xE2\x96\xA0", "\xE2\x97\x8F", "\xE2\x97\xA6", "\xE2\x80\xA3", "\xE2\x96\xBA",
              "\xC2\xB7", "\xE2\x86\x92"}) {
            if (StartsWithAt(line, p, bullet) && p + bullet.size() < line.size() &&
                IsBlankByte(line[p + bullet.size()])) {
                p = SkipBlanks(line, p + bullet.size());
                break;
            }
        }
    }
    std::string_view emphasis;
    for (const std::string_view mark : {"**", "__", "*", "_"}) {
        if (StartsWithAt(line, p, mark)) {
            emphasis = mark;
            p += mark.size();
            break;
        }
    }
    const auto [letter, letterLength] = MarkerLetterAt(line, p);
    if (letter == 0) {
        return std::nullopt;
    }
    p += letterLength;
    // "Q1-", "Question 1:": a number after the letter or the word.
    std::size_t number = letterLength > 1 ? SkipBlanks(line, p) : p;
    const std::size_t numberStart = number;
    while (number < line.size() && line[number] >= '0' && line[number] <= '9') {
        ++number;
    }
    p = SkipBlanks(line, number > numberStart ? number : p);
    const std::size_t dash = DashLengthAt(line, p);
    if (dash == 0) {
        return std::nullopt;  // "Quiz", "Answer these", "Apple"
    }
    p += dash;
    if (!emphasis.empty() && StartsWithAt(line, p, emphasis)) {
        p += emphasis.size();
    }
    return ForeignMarker{line.substr(at, p - at), letter, line.substr(SkipBlanks(line, p))};
}

// A Markdown picture, "![words](path)", as a whole line: the path.
std::optional<ForeignMarker> FindMarkdownPicture(std::string_view line, std::size_t at) {
    if (!StartsWithAt(line, at, "![")) {
        return std::nullopt;
    }
    const std::size_t open = line.find("](", at);
    std::size_t end = line.size();
    while (end > open && IsBlankByte(line[end - 1])) {
        --end;
    }
    if (open == std::string_view::npos || end < open + 3 || line[end - 1] != ')') {
        return std::nullopt;
    }
    std::string_view path = line.substr(open + 2, end - 1 - open - 2);
    // A title after the path, as in ![](x.jpg "The heart"), is no part of it.
    if (const std::size_t title = path.find(" \""); title != std::string_view::npos) {
        path = path.substr(0, title);
    }
    if (path.starts_with('<') && path.ends_with('>')) {
        path = path.substr(1, path.size() - 2);
    }
    if (path.empty()) {
        return std::nullopt;
    }
    return ForeignMarker{line.substr(at, open + 2 - at), 'P', path};
}

LineKind KindOfLetter(char letter) {
    return letter == 'Q'   ? LineKind::Question
           : letter == 'A' ? LineKind::Answer
                           : LineKind::Picture;
}

}  // namespace

UnmarkedLine DiagnoseUnmarkedLine(std::string_view line) {
    if (IsBlank(line)) {
        return {FindingKind::BlankLine, 0, "blank line: this step shows nothing new"};
    }
    // What lies before the first visible character.
    std::size_t at = 0;
    std::optional<std::size_t> invisibleAt;
    char32_t invisible = 0;
    while (at < line.size()) {
        if (IsBlankByte(line[at])) {
            ++at;
            continue;
        }
        const CodePoint c = CodePointAt(line, at);
        if (InvisibleName(c.value).empty()) {
            break;
        }
        if (!invisibleAt) {
            invisibleAt = at;
            invisible = c.value;
        }
        at += c.length;
    }
    const std::string invisibleWords =
        invisibleAt ? std::string(InvisibleName(invisible)) + " (" + CodePointName(invisible) + ")"
                    : "";
    const std::string joined =
        invisible == 0xFEFF ? ", as where two files were joined into one (copy /b a+b)" : "";

    const std::string_view rest = line.substr(at);
    // What is left once the characters before the marker are gone shows as
    // meant: it is the line as written from its marker on.
    const FindingFix deleted{FindingFix::What::WriteLine, std::string(rest), true};
    if (ClassifyLine(rest) != LineKind::Other) {
        const std::string marker = Quote(rest.substr(0, 2));
        if (invisibleAt) {
            return {FindingKind::InvisibleBeforeMarker, ColumnAt(line, *invisibleAt),
                    "the line starts with " + invisibleWords + " before " + marker + joined +
                        std::string(kNothingNew) + "; delete it",
                    ColumnAt(line, at), deleted};
        }
        return {FindingKind::BlankBeforeMarker, ColumnAt(line, at),
                "the line starts with a blank before " + marker + std::string(kNothingNew), 0,
                deleted};
    }
    const std::string_view start = line.substr(0, 2);
    if (start == "q-" || start == "a-" || start == "p-") {
        std::string upper(line);
        upper[0] = static_cast<char>(start[0] - 'a' + 'A');
        return {FindingKind::LowerCaseMarker, 1,
                Quote(start) + " is no marker, only " + Quote(upper.substr(0, 2)) + " is" +
                    std::string(kNothingNew),
                3, FindingFix{FindingFix::What::WriteLine, upper, true}};
    }
    std::optional<ForeignMarker> foreign = FindMarkdownPicture(line, at);
    if (!foreign) {
        foreign = FindForeignMarker(line, at);
    }
    if (foreign) {
        const LineKind kind = KindOfLetter(foreign->letter);
        const std::string marker(MarkerOf(kind));
        std::string text = "the line starts with " + Quote(foreign->written) +
                           ", where Larkspan needs " + Quote(marker) +
                           " as the line's first two characters" + std::string(kNothingNew);
        std::optional<FindingFix> fix;
        if (const std::optional<std::string> instead = LineShowing(kind, foreign->rest)) {
            text += "; write " + Quote(*instead);
            fix = FindingFix{FindingFix::What::WriteLine, *instead, true};
        }
        const std::size_t end = static_cast<std::size_t>(foreign->written.data() - line.data()) +
                                foreign->written.size();
        return {FindingKind::ForeignMarker, ColumnAt(line, at), std::move(text),
                ColumnAt(line, end), std::move(fix)};
    }
    std::string text =
        "the line does not start with \"Q-\", \"A-\" or \"P-\"" + std::string(kNothingNew);
    if (invisibleAt) {
        text += "; it starts with " + invisibleWords + joined;
    }
    return {FindingKind::NoMarker, invisibleAt ? ColumnAt(line, *invisibleAt) : 0, std::move(text)};
}

}  // namespace larkspan
