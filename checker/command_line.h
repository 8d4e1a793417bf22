// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "checker/study_check.h"

namespace larkspan {

// What larkspan-check takes from the program it comes with, and from where
// it runs.
struct CheckerSetup {
    // How each study is checked, in the library of the program folder that
    // the window program would use; `verbose` is the command line's to set.
    CheckSettings check;
    std::string_view version;
    std::string_view ownership;
    // Whether the findings go to a terminal, and whether the user asked for
    // no colour there (NO_COLOR set and not empty, or TERM=dumb).
    bool outputIsTerminal = false;
    bool noColour = false;
};

// Exit statuses, as --help gives them.
inline constexpr int kCheckedWithoutErrors = 0;
inline constexpr int kFoundErrors = 1;
// A wrong command line; also findings that could not all be written, as
// the manual page says.
inline constexpr int kWrongUsage = 2;

// Runs larkspan-check on `arguments`, the command line after the program's
// name: a FILE "-" is read from `in`, findings go to `out`, complaints
// about the command line to `err`. Stops as soon as `out` fails. Returns
// the exit status.
int RunCheck(const std::vector<std::string>& arguments, const CheckerSetup& setup, std::istream& in,
             std::ostream& out, std::ostream& err);

}  // namespace larkspan
