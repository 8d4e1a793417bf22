// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <functional>

#include "study/open_study.h"

namespace larkspan {

class Form1;

// How a study named on the command line is opened: OpenStudyFile, unless a
// test opens it its own way (one whose read never returns, say); none for
// OpenStudyFile.
using StudyOpener = std::function<OpenedStudy(const std::filesystem::path& file,
                                              const std::filesystem::path& programFolder)>;

// The whole program, as main() runs it: reads the command line, opens the
// study named on it, shows the window, and ends the process when the
// window closes. `shown`, when given, runs once the window is shown: the
// tests that start and quit the program drive it from there.
int RunLarkspan(int argc, char* argv[], const std::function<void(Form1&)>& shown = {},
                const StudyOpener& open = {});

}  // namespace larkspan
