// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "checker/finding.h"

namespace larkspan {

// How findings are printed, as the command line asks.
struct PrintStyle {
    bool json = false;    // one JSON object of the findings, for tools
    bool colour = false;  // gcc's colours, for a terminal
    bool warningsAreErrors = false;
    bool errorsOnly = false;
    std::set<FindingKind> ignored;
    // The checker's, at the top of the JSON.
    std::string_view version;

    bool Ignores(FindingKind kind) const { return ignored.contains(kind); }
};

// Prints each finding on a line of its own, leaving out the kinds ignored,
// and keeps count of the errors among them.
class FindingPrinter {
public:
    FindingPrinter(std::ostream& out, const PrintStyle& style) : out_(out), style_(style) {}

    // `file` as the user named it, or as the library lists it.
    void Print(std::string_view file, const Finding& finding);
    // Counts the finding for the exit status, as Print does, but prints
    // nothing: for what a dry run would leave.
    void Count(const Finding& finding);
    // Ends the output: closes the JSON.
    void Finish();

    bool AnyError() const { return anyError_; }

private:
    // What the JSON starts with, up to its first finding.
    std::string Opening() const;

    std::ostream& out_;
    const PrintStyle& style_;
    bool anyError_ = false;
    bool anyPrinted_ = false;
};

// "FILE:LINE:COLUMN: warning: text [code]", the form that editors and
// terminals jump to; without the column when it is 0, and without the line
// too for a folder's finding.
std::string FormatFinding(std::string_view file, const Finding& finding);

}  // namespace larkspan
