// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "stepping/form1_state.h"
#include "stepping/platform_services.h"

namespace larkspan {

// Opens a study named from outside the Studies list in the running window,
// the way `larkspan FILE` opens it at the start: the first of `studies`
// becomes the current study (see OpenStudyFile) and is loaded afresh, as a
// study chosen in the list is, with the interval and auto-play as they
// were; a box says what the command line would say, that it could not be
// opened or which of the others were left. A name that is not absolute is
// taken from `namedFrom`, and said as it was given. Gives whether the
// current study changed.
bool OpenNamedStudies(Form1State& state, const std::filesystem::path& programFolder,
                      PlatformServices& platform, const std::vector<std::string>& studies,
                      const std::filesystem::path& namedFrom);

// What the user is told when more studies were named than the one opened.
std::string DescribeStudiesNotOpened(const std::vector<std::string>& studies);

}  // namespace larkspan
