// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace larkspan {

// What the program's command line asks for. Read before the application
// object exists, so that --help, --version and a wrong option are answered
// without a display.
struct CommandLine {
    enum class Action { Start, ShowHelp, ShowVersion, WrongUsage };
    Action action = Action::Start;
    // The studies named, in the order given.
    std::vector<std::string> studies;
    // Qt's own options, such as "-style fusion", each with its value, for
    // the application object.
    std::vector<std::string> toolkitOptions;
    // For WrongUsage: what is wrong.
    std::string complaint;
};

// Exit statuses, as --help gives them.
inline constexpr int kWrongUsage = 2;

// Reads `arguments`, the command line after the program's name.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

void PrintHelp(std::ostream& out, const std::filesystem::path& libraryFolder);
void PrintVersion(std::ostream& out);
void PrintUsageError(std::ostream& err, const std::string& complaint);

}  // namespace larkspan
