// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "study/build_info.h"

namespace larkspan {

namespace {

constexpr std::string_view kName = "larkspan";

// The options that every Qt program takes (qt6options(7)), which the
// application object reads and removes itself. Qt takes each with one dash
// or two, and a value as the next argument or after "=".
constexpr std::array<std::string_view, 13> kToolkitOptionsWithValue = {
    "style",   "stylesheet",      "platform",     "platformpluginpath", "platformtheme",
    "plugin",  "qwindowgeometry", "qwindowicon",  "qwindowtitle",       "session",
    "display", "geometry",        "qmljsdebugger"};
constexpr std::array<std::string_view, 2> kToolkitFlags = {"reverse", "widgetcount"};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine read;
    auto wrong = [&read](std::string complaint) {
        read.action = CommandLine::Action::WrongUsage;
        read.complaint = std::move(complaint);
        return read;
    };
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnd || argument == "-" || !argument.starts_with('-')) {
            read.studies.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "-h" || argument == "--help") {
            read.action = CommandLine::Action::ShowHelp;
            return read;
        } else if (argument == "--version") {
            read.action = CommandLine::Action::ShowVersion;
            return read;
        } else {
            std::string_view name = argument;
            name.remove_prefix(name.starts_with("--") ? 2 : 1);
            const std::size_t equals = name.find('=');
            const bool valueAttached = equals != std::string_view::npos;
            name = name.substr(0, equals);
            if (IsOneOf(name, kToolkitFlags) && !valueAttached) {
                read.toolkitOptions.push_back(argument);
            } else if (IsOneOf(name, kToolkitOptionsWithValue)) {
                read.toolkitOptions.push_back(argument);
                if (!valueAttached) {
                    if (i + 1 == arguments.size()) {
                        return wrong("option '" + argument + "' needs a value");
                    }
                    read.toolkitOptions.push_back(arguments[++i]);
                }
            } else {
                return wrong("unknown option '" + argument + "'");
            }
        }
    }
    return read;
}

void PrintHelp(std::ostream& out, const std::filesystem::path& libraryFolder) {
    out << "Usage: " << kName << " [OPTION]... [FILE]\n"
        << "Self-study with question-and-answer cards: step through a study of questions,\n"
           "answers and pictures by hand, or let it play by itself.\n"
           "\n"
           "FILE, a study (*.qna), becomes the current study, as a double click on a study\n"
           "in the Studies list makes it, and comes back at the next start; without FILE,\n"
           "the study chosen last is shown. A study opened from outside the library is not\n"
           "added to it, and the pictures it names relatively are shown from beside it.\n"
           "Only one study is opened, the first FILE. While Larkspan is open on the same\n"
           "library, FILE is opened in that window, which comes to the front, and this\n"
           "start ends.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "Qt's own options, such as -style NAME, are passed on to Qt.\n"
           "The library:\n"
        << "  " << libraryFolder.native() << "\n"
        << "\n"
           "Exit status: 0; 1 when the window open on the library does not answer; 2 for\n"
           "a wrong option.\n"
           "Report bugs at "
        << build_info::kWebAddress << "/issues\n";
}

void PrintVersion(std::ostream& out) {
    out << kName << " (Larkspan) " << build_info::kVersion << "\n"
        << build_info::kOwnership << "\n"
        << "MIT licence: free to use, copy, change and share. There is NO WARRANTY.\n";
}

void PrintUsageError(std::ostream& err, const std::string& complaint) {
    err << kName << ": " << complaint << "\n"
        << "Try '" << kName << " --help' for more information.\n";
}

}  // namespace larkspan
