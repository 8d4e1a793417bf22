// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/study_fix.h"

#include <algorithm>
#include <optional>

#include "checker/character_set.h"
#include "checker/quoted_text.h"
#include "checker/utf8_text.h"
#include "study/encoding.h"
#include "study/study_text.h"

namespace larkspan {

namespace {

// Lines as the reader splits them, in the file's own code units: one byte,
// or two of UTF-16.
struct RawLine {
    std::string content;
    std::string end;  // the line end's bytes, empty for a last line without one
};

struct RawStudy {
    StudyEncoding encoding = StudyEncoding::Utf8OrWindows1252;
    std::string bom;
    std::vector<RawLine> lines;
    std::string tail;  // an odd byte after the last unit of UTF-16
};

bool IsWide(StudyEncoding encoding) {
    return encoding != StudyEncoding::Utf8WithBom && encoding != StudyEncoding::Utf8OrWindows1252;
}

bool IsBigEndian(StudyEncoding encoding) {
    return encoding == StudyEncoding::Utf16BeWithBom || encoding == StudyEncoding::Utf16Be;
}

RawStudy Split(std::string_view bytes) {
    RawStudy study;
    study.encoding = DescribeStudyText(bytes).encoding;
    const std::size_t bom = study.encoding == StudyEncoding::Utf8WithBom ? 3
                            : study.encoding == StudyEncoding::Utf16LeWithBom ||
                                    study.encoding == StudyEncoding::Utf16BeWithBom
                                ? 2
                                : 0;
    study.bom = bytes.substr(0, bom);
    const std::size_t width = IsWide(study.encoding) ? 2 : 1;
    const bool big = IsBigEndian(study.encoding);
    const std::size_t end = bom + (bytes.size() - bom) / width * width;
    study.tail = bytes.substr(end);
    const auto unit = [&](std::size_t at) -> unsigned {
        if (width == 1) {
            return static_cast<unsigned char>(bytes[at]);
        }
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return big ? first << 8 | second : second << 8 | first;
    };
    std::size_t start = bom;
    for (std::size_t at = bom; at < end; at += width) {
        const unsigned u = unit(at);
        if (u != '\r' && u != '\n') {
            continue;
        }
        std::size_t after = at + width;
        if (u == '\r' && after < end && unit(after) == '\n') {
            after += width;
        }
        study.lines.push_back({std::string(bytes.substr(start, at - start)),
                               std::string(bytes.substr(at, after - at))});
        start = after;
        at = after - width;
    }
    if (start < end) {
        study.lines.push_back({std::string(bytes.substr(start, end - start)), ""});
    }
    return study;
}

// The line's bytes as the reader reads them, as UTF-8.
std::string ToUtf8(const RawStudy& study, std::string_view content) {
    if (IsWide(study.encoding)) {
        return ConvertUtf16ToUtf8(content, IsBigEndian(study.encoding));
    }
    if (IsValidUtf8(content)) {
        return std::string(content);
    }
    std::string utf8;
    if (study.encoding == StudyEncoding::Utf8WithBom) {
        AppendRepairedUtf8(content, utf8);
    } else {
        AppendWindows1252AsUtf8(content, utf8);
    }
    return utf8;
}

// Windows-1252's byte for `c`; nothing where it has none.
std::optional<char> Windows1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
        return static_cast<char>(c);
    }
    for (int b = 0x80; b < 0xA0; ++b) {
        std::string utf8;
        AppendWindows1252AsUtf8(std::string(1, static_cast<char>(b)), utf8);
        if (CodePointAt(utf8, 0).value == c && c != 0xFFFD) {
            return static_cast<char>(b);
        }
    }
    return std::nullopt;
}

// `utf8` in the character set of the line `like`, so that it reads back as
// `utf8`; nothing when it cannot be written so.
std::optional<std::string> FromUtf8(const RawStudy& study, std::string_view like,
                                    std::string_view utf8) {
    if (IsWide(study.encoding)) {
        const bool big = IsBigEndian(study.encoding);
        std::string wide;
        const auto put = [&](unsigned unit) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            wide += big ? high : low;
            wide += big ? low : high;
        };
        for (std::size_t at = 0; at < utf8.size();) {
            const CodePoint c = CodePointAt(utf8, at);
            at += c.length;
            if (c.value >= 0x10000) {
                put(0xD800 + ((c.value - 0x10000) >> 10));
                put(0xDC00 + ((c.value - 0x10000) & 0x3FF));
            } else {
                put(c.value);
            }
        }
        return wide;
    }
    // A line that was not UTF-8 in a file of Windows-1252 stays Windows-1252.
    if (study.encoding == StudyEncoding::Utf8OrWindows1252 && !IsValidUtf8(like)) {
        std::string bytes;
        for (std::size_t at = 0; at < utf8.size();) {
            const CodePoint c = CodePointAt(utf8, at);
            at += c.length;
            const std::optional<char> byte = Windows1252Byte(c.value);
            if (!byte) {
                return std::string(utf8);  // read as UTF-8, being UTF-8
            }
            bytes += *byte;
        }
        // A line of Windows-1252 that happens to be valid UTF-8 would be
        // read as UTF-8.
        return IsValidUtf8(bytes) && bytes != utf8 ? std::string(utf8) : bytes;
    }
    return std::string(utf8);
}

}  // namespace

FixedStudy FixStudy(std::string_view bytes, const std::vector<Finding>& findings) {
    RawStudy study = Split(bytes);
    FixedStudy fixed;
    for (const RawLine& line : study.lines) {
        const std::string utf8 = ToUtf8(study, line.content);
        fixed.lines.push_back({utf8, utf8, true});
    }
    std::vector<bool> dropped(study.lines.size(), false);
    for (const Finding& finding : findings) {
        if (!finding.fix || !finding.fix->certain) {
            continue;
        }
        if (finding.fix->what == FindingFix::What::EndLinesWithCrLf) {
            // A line that ends in CR and the blank that the CR LF after it
            // makes are one line that ends in CR LF; so are a line and the
            // blanks of a longer run of CRs before an LF, which converting
            // line ends more than once leaves.
            const std::size_t unit = IsWide(study.encoding) ? 2 : 1;
            const auto endsIn = [&](std::size_t i, std::string_view end) {
                return study.lines[i].end.size() == end.size() * unit &&
                       ToUtf8(study, study.lines[i].end) == end;
            };
            for (std::size_t i = 0; i < study.lines.size(); ++i) {
                if (dropped[i] || !endsIn(i, "\r")) {
                    continue;
                }
                std::size_t last = i + 1;
                while (last < study.lines.size() && study.lines[last].content.empty() &&
                       endsIn(last, "\r")) {
                    ++last;
                }
                if (last >= study.lines.size() || !study.lines[last].content.empty() ||
                    !endsIn(last, "\r\n")) {
                    continue;
                }
                study.lines[i].end = study.lines[last].end;
                for (std::size_t blank = i + 1; blank <= last; ++blank) {
                    dropped[blank] = true;
                    fixed.lines[blank].kept = false;
                    fixed.lines[blank].after.clear();
                    fixed.linesFixed.push_back(long(blank) + 1);
                }
                i = last;
            }
            continue;
        }
        const auto index = static_cast<std::size_t>(finding.line - 1);
        if (finding.line < 1 || index >= study.lines.size() || dropped[index]) {
            continue;
        }
        RawLine& line = study.lines[index];
        // Only a line that reads back as it is: a damaged byte would not.
        const std::optional<std::string> same =
            FromUtf8(study, line.content, ToUtf8(study, line.content));
        const std::optional<std::string> written = FromUtf8(study, line.content, finding.fix->line);
        if (!same || *same != line.content || !written ||
            ToUtf8(study, *written) != finding.fix->line) {
            continue;
        }
        if (*written != line.content) {
            line.content = *written;
            fixed.lines[index].after = finding.fix->line;
            fixed.linesFixed.push_back(finding.line);
        }
    }
    std::sort(fixed.linesFixed.begin(), fixed.linesFixed.end());
    fixed.linesFixed.erase(std::unique(fixed.linesFixed.begin(), fixed.linesFixed.end()),
                           fixed.linesFixed.end());
    fixed.bytes = study.bom;
    for (std::size_t i = 0; i < study.lines.size(); ++i) {
        if (!dropped[i]) {
            fixed.bytes += study.lines[i].content;
            fixed.bytes += study.lines[i].end;
        }
    }
    fixed.bytes += study.tail;
    // A file with NUL bytes is read as 8-bit text or as UTF-16 by how they
    // fall: a fix that moved them would have the whole file read anew
    // otherwise. Read back, the file must give the lines meant.
    const RawStudy reread = Split(fixed.bytes);
    bool same = reread.encoding == study.encoding;
    std::size_t kept = 0;
    for (std::size_t i = 0; same && i < fixed.lines.size(); ++i) {
        if (fixed.lines[i].kept) {
            same = kept < reread.lines.size() &&
                   ToUtf8(reread, reread.lines[kept].content) == fixed.lines[i].after;
            ++kept;
        }
    }
    if (!same || kept != reread.lines.size() ||
        FindUtf16WithoutBom(fixed.bytes).has_value() != FindUtf16WithoutBom(bytes).has_value()) {
        FixedStudy unchanged;
        unchanged.bytes = std::string(bytes);
        for (const FixedStudy::Line& line : fixed.lines) {
            unchanged.lines.push_back({line.before, line.before, true});
        }
        return unchanged;
    }
    return fixed;
}

std::string UnifiedDifference(std::string_view shownName, const FixedStudy& fixed) {
    constexpr std::size_t kContext = 3;
    const std::vector<FixedStudy::Line>& lines = fixed.lines;
    const auto changed = [&](std::size_t i) {
        return !lines[i].kept || lines[i].after != lines[i].before;
    };
    // A line as shown: UTF-8, its control characters as their signs.
    const auto shown = [](std::string_view text) {
        const std::string quoted = QuoteShown(text, kWhole);
        return quoted.substr(1, quoted.size() - 2);
    };
    std::string diff;
    std::size_t i = 0;
    while (i < lines.size()) {
        if (!changed(i)) {
            ++i;
            continue;
        }
        // A hunk: from the context before the first change to the context
        // after the last change that lies within reach of the one before.
        const std::size_t from = i > kContext ? i - kContext : 0;
        std::size_t last = i;
        for (std::size_t j = i + 1; j < lines.size() && j <= last + 2 * kContext; ++j) {
            if (changed(j)) {
                last = j;
            }
        }
        const std::size_t to = std::min(lines.size(), last + kContext + 1);
        std::string body;
        long oldCount = 0;
        long newCount = 0;
        for (std::size_t j = from; j < to; ++j) {
            if (!changed(j)) {
                body += " " + shown(lines[j].before) + "\n";
                ++oldCount;
                ++newCount;
                continue;
            }
            body += "-" + shown(lines[j].before) + "\n";
            ++oldCount;
            if (lines[j].kept) {
                body += "+" + shown(lines[j].after) + "\n";
                ++newCount;
            }
        }
        long newStart = 1;
        for (std::size_t j = 0; j < from; ++j) {
            newStart += lines[j].kept;
        }
        diff += "@@ -" + std::to_string(from + 1) + "," + std::to_string(oldCount) + " +" +
                std::to_string(newCount == 0 ? newStart - 1 : newStart) + "," +
                std::to_string(newCount) + " @@\n" + body;
        i = to;
    }
    if (diff.empty()) {
        return "";
    }
    const std::string name = ShownName(shownName);
    return "--- " + name + "\n+++ " + name + "\n" + diff;
}

}  // namespace larkspan
