// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/html_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "study/encoding.h"

namespace larkspan {

namespace {

// The named references people's cards hold: HTML 4's Latin-1, symbols and
// Greek letters cover what editors write by name.
struct NamedEntity {
    // Holds the name without "&" and ";". Upper and lower case make different entries ("Eacute" is
    // É, "eacute" is é), so a lookup must compare the name exactly as written.
    std::string_view name;
    char32_t code;
};
constexpr std::array kNamedEntities = std::to_array<NamedEntity>({
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},     {"nbsp", 0xA0},     {"iexcl", 0xA1},    {"cent", 0xA2},
    {"pound", 0xA3},    {"curren", 0xA4},   {"yen", 0xA5},      {"brvbar", 0xA6},
    {"sect", 0xA7},     {"uml", 0xA8},      {"copy", 0xA9},     {"ordf", 0xAA},
    {"laquo", 0xAB},    {"not", 0xAC},      {"shy", 0xAD},      {"reg", 0xAE},
    {"macr", 0xAF},     {"deg", 0xB0},      {"plusmn", 0xB1},   {"sup2", 0xB2},
    {"sup3", 0xB3},     {"acute", 0xB4},    {"micro", 0xB5},    {"para", 0xB6},
    {"middot", 0xB7},   {"cedil", 0xB8},    {"sup1", 0xB9},     {"ordm", 0xBA},
    {"raquo", 0xBB},    {"frac14", 0xBC},   {"frac12", 0xBD},   {"frac34", 0xBE},
    {"iquest", 0xBF},   {"Agrave", 0xC0},   {"Aacute", 0xC1},   {"Acirc", 0xC2},
    {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Aring", 0xC5},    {"AElig", 0xC6},
    {"Ccedil", 0xC7},   {"Egrave", 0xC8},   {"Eacute", 0xC9},   {"Ecirc", 0xCA},
    {"Euml", 0xCB},     {"Igrave", 0xCC},   {"Iacute", 0xCD},   {"Icirc", 0xCE},
    {"Iuml", 0xCF},     {"ETH", 0xD0},      {"Ntilde", 0xD1},   {"Ograve", 0xD2},
    {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"times", 0xD7},    {"Oslash", 0xD8},   {"Ugrave", 0xD9},   {"Uacute", 0xDA},
    {"Ucirc", 0xDB},    {"Uuml", 0xDC},     {"Yacute", 0xDD},   {"THORN", 0xDE},
    {"szlig", 0xDF},    {"agrave", 0xE0},   {"aacute", 0xE1},   {"acirc", 0xE2},
    {"atilde", 0xE3},   {"auml", 0xE4},     {"aring", 0xE5},    {"aelig", 0xE6},
    {"ccedil", 0xE7},   {"egrave", 0xE8},   {"eacute", 0xE9},   {"ecirc", 0xEA},
    {"euml", 0xEB},     {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},
    {"iuml", 0xEF},     {"eth", 0xF0},      {"ntilde", 0xF1},   {"ograve", 0xF2},
    {"oacute", 0xF3},   {"ocirc", 0xF4},    {"otilde", 0xF5},   {"ouml", 0xF6},
    {"divide", 0xF7},   {"oslash", 0xF8},   {"ugrave", 0xF9},   {"uacute", 0xFA},
    {"ucirc", 0xFB},    {"uuml", 0xFC},     {"yacute", 0xFD},   {"thorn", 0xFE},
    {"yuml", 0xFF},     {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},
    {"scaron", 0x161},  {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},
    {"tilde", 0x2DC},   {"Alpha", 0x391},   {"Beta", 0x392},    {"Gamma", 0x393},
    {"Delta", 0x394},   {"Epsilon", 0x395}, {"Zeta", 0x396},    {"Eta", 0x397},
    {"Theta", 0x398},   {"Iota", 0x399},    {"Kappa", 0x39A},   {"Lambda", 0x39B},
    {"Mu", 0x39C},      {"Nu", 0x39D},      {"Xi", 0x39E},      {"Omicron", 0x39F},
    {"Pi", 0x3A0},      {"Rho", 0x3A1},     {"Sigma", 0x3A3},   {"Tau", 0x3A4},
    {"Upsilon", 0x3A5}, {"Phi", 0x3A6},     {"Chi", 0x3A7},     {"Psi", 0x3A8},
    {"Omega", 0x3A9},   {"alpha", 0x3B1},   {"beta", 0x3B2},    {"gamma", 0x3B3},
    {"delta", 0x3B4},   {"epsilon", 0x3B5}, {"zeta", 0x3B6},    {"eta", 0x3B7},
    {"theta", 0x3B8},   {"iota", 0x3B9},    {"kappa", 0x3BA},   {"lambda", 0x3BB},
    {"mu", 0x3BC},      {"nu", 0x3BD},      {"xi", 0x3BE},      {"omicron", 0x3BF},
    {"pi", 0x3C0},      {"rho", 0x3C1},     {"sigmaf", 0x3C2},  {"sigma", 0x3C3},
    {"tau", 0x3C4},     {"upsilon", 0x3C5}, {"phi", 0x3C6},     {"chi", 0x3C7},
    {"psi", 0x3C8},     {"omega", 0x3C9},   {"ensp", 0x2002},   {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},    {"lrm", 0x200E},
    {"rlm", 0x200F},    {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},
    {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},
    {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},   {"trade", 0x2122},
    {"larr", 0x2190},   {"uarr", 0x2191},   {"rarr", 0x2192},   {"darr", 0x2193},
    {"harr", 0x2194},   {"rArr", 0x21D2},   {"hArr", 0x21D4},   {"forall", 0x2200},
    {"part", 0x2202},   {"exist", 0x2203},  {"empty", 0x2205},  {"nabla", 0x2207},
    {"isin", 0x2208},   {"notin", 0x2209},  {"sum", 0x2211},    {"minus", 0x2212},
    {"radic", 0x221A},  {"infin", 0x221E},  {"and", 0x2227},    {"or", 0x2228},
    {"cap", 0x2229},    {"cup", 0x222A},    {"int", 0x222B},    {"asymp", 0x2248},
    {"ne", 0x2260},     {"equiv", 0x2261},  {"le", 0x2264},     {"ge", 0x2265},
    {"sub", 0x2282},    {"sup", 0x2283},    {"hearts", 0x2665},
});

// Elements whose end, or whose start, ends a line of text.
constexpr std::array kBlockElements = std::to_array<std::string_view>({
    "br", "div", "p",   "li",      "tr",         "h1",     "h2",     "h3",
    "h4", "h5",  "h6",  "hr",      "blockquote", "ul",     "ol",     "table",
    "dt", "dd",  "pre", "section", "article",    "header", "footer",
});

// Elements dropped with all they hold.
constexpr std::array kDroppedElements = std::to_array<std::string_view>({
    "script",
    "style",
    "audio",
    "video",
    "object",
    "head",
    "title",
    "template",
    "noscript",
});

// Compares against fixed ASCII blanks, so the result doesn't depend on the locale, and no byte of
// a multi-byte UTF-8 character can match.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a UTF-8 byte above 0x7F would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Where `lowerNeedle`, in lower case, is in `text` from `from` on, in
// any case; the end of `text` when it is not.
std::size_t FindIgnoringCase(std::string_view text, std::string_view lowerNeedle,
                             std::size_t from) {
    // Only the text is lowered here, so a needle with a capital letter would never match. The sum
    // in the condition keeps `text[at + i]` within range, and a needle longer than the rest of the
    // text ends the loop at once.
    for (std::size_t at = from; at + lowerNeedle.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < lowerNeedle.size() &&
               std::tolower(static_cast<unsigned char>(text[at + i])) == lowerNeedle[i]) {
            ++i;
        }
        if (i == lowerNeedle.size()) {
            return at;
        }
    }
    // Returning the size instead of npos lets a caller pass the result straight on as a start
    // position; a further find from there simply fails.
    return text.size();
}

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    // An exact, case-sensitive match, so element names have to be lowered before they come here.
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Reads a reference that starts at `text[at]` == '&': the code point and
// where the reference ends, or nothing for an ampersand that starts none.
std::optional<std::pair<char32_t, std::size_t>> ReadReference(std::string_view text,
                                                              std::size_t at) {
    // A semicolon is required, so "&amp" without one stays text. The limit of 32 allows a body of
    // up to 31 bytes and keeps a distant semicolon in ordinary prose from being taken as the end
    // of a reference.
    const std::size_t semicolon = text.find(';', at + 1);
    if (semicolon == std::string_view::npos || semicolon - at > 32) {
        return std::nullopt;
    }
    const std::string_view body = text.substr(at + 1, semicolon - at - 1);
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        // Skips "#x" or "#". For "&#x41;" the body is "#x41" and the digits are "41", giving 4 *
        // 16 + 1 = 65, the letter A, and an end position six past the ampersand.
        const std::string_view digits = body.substr(hex ? 2 : 1);
        // Eight digits are the most that cannot overflow 32 bits: hexadecimal reaches 0xFFFFFFFF
        // and decimal 99999999. Such a value may still be no valid code point; AppendCodePoint
        // deals with that when the text is written.
        if (digits.empty() || digits.size() > 8) {
            return std::nullopt;
        }
        char32_t code = 0;
        for (char c : digits) {
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : hex && c >= 'a' && c <= 'f'               ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F'               ? c - 'A' + 10
                                                                          : -1;
            // One wrong digit rejects the whole reference, so "&#12a;" stays as written, while
            // "&#x12a;" is read as hexadecimal.
            if (digit < 0) {
                return std::nullopt;
            }
            code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        }
        return std::pair{code, semicolon + 1};
    }
    for (const NamedEntity& entity : kNamedEntities) {
        if (entity.name == body) {
            return std::pair{entity.code, semicolon + 1};
        }
    }
    return std::nullopt;
}

// One element's tag: its name in lower case, whether it ends the element,
// and its attributes as HTML writes them.
struct Tag {
    std::string name;
    bool closing = false;
    // A view into the HTML being parsed, from just after the name up to the ">", so it is valid
    // only as long as that text is.
    std::string_view attributes;
};

// Walks the attributes from left to right as name and optional value, and returns the first whose
// name matches. An attribute without a value gives an empty string, a missing one gives nullopt.
// Names are lowered before the comparison, so `wanted` must be in lower case. For ` alt=x
// src="a&amp;b.png"` and "src", the first turn passes over alt and the second returns "a&b.png".
std::optional<std::string> Attribute(std::string_view attributes, std::string_view wanted) {
    std::size_t at = 0;
    while (at < attributes.size()) {
        // A slash between attributes counts as a separator, so the one in `<img src="a.png" />` is
        // not taken for a name.
        while (at < attributes.size() && (IsSpace(attributes[at]) || attributes[at] == '/')) {
            ++at;
        }
        const std::size_t nameStart = at;
        while (at < attributes.size() && !IsSpace(attributes[at]) && attributes[at] != '=' &&
               attributes[at] != '/') {
            ++at;
        }
        const std::string name = Lower(attributes.substr(nameStart, at - nameStart));
        while (at < attributes.size() && IsSpace(attributes[at])) {
            ++at;
        }
        std::string_view value;
        if (at < attributes.size() && attributes[at] == '=') {
            ++at;
            while (at < attributes.size() && IsSpace(attributes[at])) {
                ++at;
            }
            if (at < attributes.size() && (attributes[at] == '"' || attributes[at] == '\'')) {
                const char quote = attributes[at];
                const std::size_t end = attributes.find(quote, at + 1);
                // A quote that is never closed makes the value run to the end of the attributes.
                // Otherwise `at` moves past the closing quote, so that the next turn doesn't read
                // it as part of a name.
                const std::size_t stop = end == std::string_view::npos ? attributes.size() : end;
                value = attributes.substr(at + 1, stop - at - 1);
                at = stop == attributes.size() ? stop : stop + 1;
            } else {
                const std::size_t start = at;
                // An unquoted value ends only at a blank, not at a slash, so a path such as
                // src=img/a.png stays whole.
                while (at < attributes.size() && !IsSpace(attributes[at])) {
                    ++at;
                }
                value = attributes.substr(start, at - start);
            }
        }
        if (name.empty() && at == nameStart) {
            ++at;
        }
        if (name == wanted) {
            return DecodeEntities(value);
        }
    }
    return std::nullopt;
}

// Builds lines from pieces of text, collapsing blanks as they come. A blank is only remembered,
// and is written when a further character follows on the same line; that drops blanks at both ends
// of a line. The state lasts between calls, so "a " and "b" from either side of a tag still become
// "a b".
class TextLines {
public:
    void AddText(std::string_view text) {
        for (char c : text) {
            if (IsSpace(c)) {
                // Blanks before the first character of a line leave this false, so they vanish.
                // Later ones set it however many there are: "  a \n b " becomes "a b".
                pendingSpace_ = !line_.empty();
            } else {
                if (pendingSpace_) {
                    line_ += ' ';
                    pendingSpace_ = false;
                }
                line_ += c;
            }
        }
    }
    void AddDecoded(std::string_view text) {
        // A no-break space is a space to a study, which has no wrapping.
        std::string decoded = DecodeEntities(text);
        // Decoding comes before blanks are collapsed, so "&nbsp;" and a literal no-break space are
        // treated alike and join a run of ordinary blanks.
        std::string plain;
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            // The two bytes are U+00A0 in UTF-8. The extra increment passes over the second one,
            // which would otherwise be left as a broken sequence.
            if (decoded.compare(i, 2, "\xC2\xA0") == 0) {
                plain += ' ';
                ++i;
            } else {
                plain += decoded[i];
            }
        }
        AddText(plain);
    }
    void EndLine() {
        // Empty lines are not kept, so several block tags in a row, as in "</div><div><br>", end
        // just one line.
        if (!line_.empty()) {
            lines_.push_back(std::move(line_));
        }
        // A moved-from string has an unspecified value, so it is cleared before the next line is
        // built. The remembered blank goes too, since it belongs to the line that ended.
        line_.clear();
        pendingSpace_ = false;
    }
    std::vector<std::string> Take() {
        // Text after the last block tag has no tag to end it, so it is added here. The lines are
        // then moved out, which makes this the last call on the object.
        EndLine();
        return std::move(lines_);
    }

private:
    std::vector<std::string> lines_;
    std::string line_;
    bool pendingSpace_ = false;
};

}  // namespace

void AppendCodePoint(char32_t c, std::string& out) {
    // Zero, the surrogates 0xD800 to 0xDFFF and values above 0x10FFFF are replaced first, so
    // AppendUtf8 is given only code points that UTF-8 can encode. "&#0;" and "&#xD800;" both end
    // up as U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0) {
        c = 0xFFFD;
    }
    AppendUtf8(c, out);
}

std::string DecodeEntities(std::string_view text) {
    std::string out;
    // A reference takes at least four bytes, as "&lt;" does, and a code point at most four in
    // UTF-8, so the result never outgrows the source.
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t amp = text.find('&', at);
        if (amp == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, amp - at));
        if (const auto reference = ReadReference(text, amp)) {
            AppendCodePoint(reference->first, out);
            // Reading goes on after the reference and the decoded character is not looked at
            // again, so "&amp;lt;" becomes "&lt;" and not "<".
            at = reference->second;
        } else {
            out += '&';
            at = amp + 1;
        }
    }
    return out;
}

// Goes through the text once, from one "<" or "[" to the next. Text between them is decoded and
// added to `lines`; tags end lines, add a blank, yield a picture or are dropped. Entities are
// decoded only after the split, so "&lt;b&gt;" is shown as text and never acts as a tag. For
// "a<br>b&nbsp;c[sound:x.mp3]" the result is the lines "a" and "b c" and one sound.
HtmlText HtmlToText(std::string_view html) {
    HtmlText result;
    TextLines lines;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find_first_of("<[", at);
        const std::size_t textEnd = open == std::string_view::npos ? html.size() : open;
        lines.AddDecoded(html.substr(at, textEnd - at));
        if (open == std::string_view::npos) {
            break;
        }
        if (html[open] == '[') {
            // Anki's sound reference: [sound:file.mp3].
            if (html.compare(open, 7, "[sound:") == 0) {
                const std::size_t close = html.find(']', open);
                if (close != std::string_view::npos) {
                    ++result.sounds;
                    at = close + 1;
                    continue;
                }
            }
            // Any other bracket, or a sound reference that is never closed, is text: only the "["
            // is consumed, and the rest is read as usual.
            lines.AddText("[");
            at = open + 1;
            continue;
        }
        // Tested before tags because a comment may itself hold ">" or whole tags. One that is
        // never closed takes the rest of the text with it.
        if (html.compare(open, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", open + 4);
            at = close == std::string_view::npos ? html.size() : close + 3;
            continue;
        }
        const std::size_t close = html.find('>', open);
        std::size_t nameStart = open + 1;
        Tag tag;
        if (nameStart < html.size() && html[nameStart] == '/') {
            tag.closing = true;
            ++nameStart;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < html.size() && std::isalnum(static_cast<unsigned char>(html[nameEnd]))) {
            ++nameEnd;
        }
        // "a < b" has no name after the "<", and "x<3" with no later ">" has no end. Both keep the
        // sign, and reading goes on right after it.
        if (close == std::string_view::npos || nameEnd == nameStart) {
            // A "<" that starts no tag is text, as browsers show it.
            lines.AddText("<");
            at = open + 1;
            continue;
        }
        tag.name = Lower(html.substr(nameStart, nameEnd - nameStart));
        tag.attributes = html.substr(nameEnd, close - nameEnd);
        at = close + 1;
        if (!tag.closing && IsOneOf(tag.name, kDroppedElements)) {
            const std::string end = "</" + tag.name;
            // Case does not matter in a closing tag either.
            const std::size_t endAt = FindIgnoringCase(html, end, at);
            const std::size_t endClose = html.find('>', endAt);
            at = endClose == std::string_view::npos ? html.size() : endClose + 1;
            if (tag.name == "script") {
                ++result.scripts;
            } else if (tag.name == "audio" || tag.name == "video") {
                ++result.sounds;
            }
            continue;
        }
        if (tag.name == "img" && !tag.closing) {
            if (auto source = Attribute(tag.attributes, "src"); source && !source->empty()) {
                result.pictures.push_back(std::move(*source));
            }
            // A picture doesn't end the line, so the text before and after it stays together.
            continue;
        }
        if (IsOneOf(tag.name, kBlockElements)) {
            lines.EndLine();
        } else if (tag.name == "td" || tag.name == "th") {
            // Keeps neighbouring cells apart on one line: "<td>a</td><td>b</td>" gives "a b", and
            // the row's "tr" ends the line. Tags not handled here, such as "b" or "span", leave
            // nothing behind, so "w<b>or</b>d" stays "word".
            lines.AddText(" ");
        }
    }
    result.lines = lines.Take();
    return result;
}

void AddHtmlSide(std::string_view html, std::vector<std::string>& lines,
                 std::vector<std::string>& pictures, Tally& leftOut) {
    HtmlText text = HtmlToText(html);
    leftOut.Add("sounds", text.sounds);
    leftOut.Add("scripts", text.scripts);
    // Appends rather than replaces, so several fields can be gathered on one side by calling this
    // for each in turn.
    lines.insert(lines.end(), text.lines.begin(), text.lines.end());
    pictures.insert(pictures.end(), text.pictures.begin(), text.pictures.end());
}

}  // namespace larkspan
