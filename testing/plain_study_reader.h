// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

// The lines of a study file by the same rules as DecodeStudyLines, read the
// obvious way: a byte at a time, each line a string of its own. Slow and
// plain on purpose, so that the fast reader can be checked against it.
std::vector<std::string> ReadStudyLinesPlainly(std::string_view bytes);

}  // namespace larkspan
