// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "study/line_kind.h"

namespace larkspan {

// A line that the checker suggests writing must show what the finding
// promises, or the advice is the very mistake it warns of: "P-Q-A/x.jpg"
// for a folder "Q-A" loses its "Q-" again. So each suggested line is made
// here and stepped as the window steps it before it is offered.

// The line of `kind` (a question, an answer or a picture) whose step shows
// `text`: its marker and `text`, with any marker inside `text` written so
// that the step's removal of markers leaves it whole ("Q-A" as "QQ--A").
// Nothing when no line shows it, as for text with a line break.
std::optional<std::string> LineShowing(LineKind kind, std::string_view text);

// The marker that starts a line of `kind`: "Q-", "A-" or "P-".
std::string_view MarkerOf(LineKind kind);

}  // namespace larkspan
