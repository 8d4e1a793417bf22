// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/finding_printer.h"

#include <cstdio>

#include "checker/quoted_text.h"
#include "checker/utf8_text.h"
#include "study/encoding.h"

namespace larkspan {

namespace {

// GCC's colours (its GCC_COLORS default): the place in bold, errors in
// bold red, warnings in bold magenta, notes in bold cyan.
constexpr std::string_view kBold = "\x1B[1m";
constexpr std::string_view kReset = "\x1B[m";
constexpr std::string_view kSeverityColours[] = {"\x1B[1;31m", "\x1B[1;35m", "\x1B[1;36m"};

std::string JsonNumberOrNull(long value) {
    return value > 0 ? std::to_string(value) : "null";
}

// "FILE:LINE:COLUMN:", as far as the finding has them.
std::string Place(std::string_view file, const Finding& finding) {
    std::string place = ShownName(file) + ":";
    if (finding.line > 0) {
        place += std::to_string(finding.line) + ":";
        if (finding.column > 0) {
            place += std::to_string(finding.column) + ":";
        }
    }
    return place;
}

// FormatFinding's line, with the severity it is printed as.
std::string PlainLine(std::string_view file, const Finding& finding, Severity severity) {
    return Place(file, finding) + " " + std::string(SeverityName(severity)) + ": " + finding.text +
           " [" + std::string(InfoOf(finding.kind).code) + "]";
}

// `text` as a JSON string: valid UTF-8, every control character escaped.
std::string JsonString(std::string_view text) {
    std::string utf8;
    AppendRepairedUtf8(text, utf8);
    std::string json = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\t' || IsControlAt(utf8, i)) {
            // A C1 control is 0xC2 and the byte of its code.
            const unsigned code = c == 0xC2 ? static_cast<unsigned char>(utf8[++i]) : c;
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            json += escaped;
        } else {
            json += static_cast<char>(c);
        }
    }
    return json + "\"";
}

}  // namespace

std::string FormatFinding(std::string_view file, const Finding& finding) {
    return PlainLine(file, finding, InfoOf(finding.kind).severity);
}

void FindingPrinter::Count(const Finding& finding) {
    const Severity severity = InfoOf(finding.kind).severity;
    anyError_ = anyError_ || (!style_.Ignores(finding.kind) &&
                              (severity == Severity::Error ||
                               (style_.warningsAreErrors && severity == Severity::Warning)));
}

void FindingPrinter::Print(std::string_view file, const Finding& finding) {
    if (style_.Ignores(finding.kind)) {
        return;
    }
    const FindingKindInfo& info = InfoOf(finding.kind);
    const Severity severity = style_.warningsAreErrors && info.severity == Severity::Warning
                                  ? Severity::Error
                                  : info.severity;
    anyError_ = anyError_ || severity == Severity::Error;
    if (style_.errorsOnly && severity != Severity::Error) {
        return;
    }
    if (style_.json) {
        // The end column is past the character the column names, where the
        // finding points at no more than it.
        const long endColumn = finding.column == 0      ? 0
                               : finding.endColumn != 0 ? finding.endColumn
                                                        : finding.column + 1;
        out_ << (anyPrinted_ ? ",\n" : Opening() + "\n") << "{\"file\": " << JsonString(file)
             << ", \"line\": " << JsonNumberOrNull(finding.line)
             << ", \"column\": " << JsonNumberOrNull(finding.column)
             << ", \"end_column\": " << JsonNumberOrNull(endColumn) << ", \"severity\": \""
             << SeverityName(severity) << "\", \"code\": \"" << info.code
             << "\", \"message\": " << JsonString(finding.text);
        if (finding.fix) {
            const FindingFix& fix = *finding.fix;
            out_ << ", \"fix\": {";
            if (fix.what == FindingFix::What::EndLinesWithCrLf) {
                out_ << "\"line_ends\": \"CR LF\"";
            } else {
                out_ << "\"line\": " << finding.line << ", \"text\": " << JsonString(fix.line);
            }
            out_ << ", \"automatic\": " << (fix.certain ? "true" : "false") << "}";
        }
        out_ << "}";
        anyPrinted_ = true;
        return;
    }
    anyPrinted_ = true;
    if (!style_.colour) {
        out_ << PlainLine(file, finding, severity) << '\n';
        return;
    }
    const std::string_view colour = kSeverityColours[static_cast<int>(severity)];
    out_ << kBold << Place(file, finding) << kReset << ' ' << colour << SeverityName(severity)
         << ':' << kReset << ' ' << finding.text << " [" << colour << info.code << kReset << "]\n";
}

std::string FindingPrinter::Opening() const {
    return "{\"version\": " + JsonString(style_.version) + ", \"findings\": [";
}

void FindingPrinter::Finish() {
    if (style_.json) {
        out_ << (anyPrinted_ ? "\n]}\n" : Opening() + "]}\n");
    }
}

}  // namespace larkspan
