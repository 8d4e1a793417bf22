// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/command_line.h"

#include <system_error>

#include "study/file_list.h"
#include "study/load_study.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kName = "larkspan-check";

void PrintHelp(std::ostream& out, const CheckerSetup& setup) {
    out << "Usage: " << kName << " [OPTION]... [FILE]...\n"
        << "Check Larkspan studies for what will not show as meant: pictures that cannot be\n"
           "shown, lines without a Q-, A- or P- marker, markers that the display removes,\n"
           "text too long to show in full, and studies without a question.\n"
           "With no FILE, check every study in the library that Larkspan uses:\n"
        << "  " << setup.libraryFolder.native() << "\n"
        << "\n"
           "  -v, --verbose  tell also which character set and line ends were read\n"
           "      --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "Each finding is one line, FILE:LINE: error|warning|note: text.\n"
           "A picture named by a relative path is looked for in the library, as Larkspan\n"
           "looks for it, also for a FILE that is not in the library yet.\n"
           "\n"
           "Exit status: 0 when no error was found, 1 when one was, 2 for a wrong option\n"
           "or when the findings could not be written.\n";
}

void PrintVersion(std::ostream& out, const CheckerSetup& setup) {
    out << kName << " (Larkspan) " << setup.version << "\n"
        << setup.ownership << "\n"
        << "MIT licence: free to use, copy, change and share. There is NO WARRANTY.\n";
}

void PrintUsageError(std::ostream& err, std::string_view complaint) {
    err << kName << ": " << complaint << "\n"
        << "Try '" << kName << " --help' for more information.\n";
}

// The studies the program lists in its library, in its order.
std::vector<fs::path> StudiesInLibrary(const fs::path& library) {
    FileListView File1;
    File1.path = library;
    File1.pattern = kStudyPattern;
    RefreshFileList(File1);
    std::vector<fs::path> studies;
    for (const std::string& name : File1.names) {
        studies.push_back(library / name);
    }
    return studies;
}

}  // namespace

int RunCheck(const std::vector<std::string>& arguments, const CheckerSetup& setup,
             std::ostream& out, std::ostream& err) {
    bool verbose = false;
    bool optionsEnd = false;
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (optionsEnd || argument == "-" || !argument.starts_with('-')) {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "--help") {
            PrintHelp(out, setup);
            return kCheckedWithoutErrors;
        } else if (argument == "--version") {
            PrintVersion(out, setup);
            return kCheckedWithoutErrors;
        } else if (argument == "-v" || argument == "--verbose") {
            verbose = true;
        } else {
            PrintUsageError(err, "unknown option '" + argument + "'");
            return kWrongUsage;
        }
    }

    std::vector<std::pair<std::string, fs::path>> studies;  // as printed, as read
    if (files.empty()) {
        std::error_code error;
        if (!fs::is_directory(setup.libraryFolder, error)) {
            err << kName << ": there is no library at " << setup.libraryFolder.native()
                << " yet; Larkspan makes it when it first starts\n";
        }
        for (fs::path& study : StudiesInLibrary(setup.libraryFolder)) {
            studies.emplace_back(study.native(), std::move(study));
        }
    } else {
        for (const std::string& file : files) {
            studies.emplace_back(file, file);
        }
    }

    const CheckSettings settings{setup.libraryFolder, setup.inspectPicture, verbose};
    bool anyError = false;
    for (const auto& [shown, study] : studies) {
        for (const Finding& finding : CheckStudyFile(study, settings)) {
            anyError = anyError || finding.severity == Severity::Error;
            out << FormatFinding(shown, finding) << '\n';
        }
    }
    return anyError ? kFoundErrors : kCheckedWithoutErrors;
}

}  // namespace larkspan
