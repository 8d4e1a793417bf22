// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

// Exit statuses, as --help gives them.
inline constexpr int kImported = 0;
inline constexpr int kSomeNotImported = 1;
inline constexpr int kWrongImportUsage = 2;

struct ImportCommandSetup {
    // The library of the program folder the window program would use.
    std::filesystem::path libraryFolder;
    std::string_view version;
    std::string_view ownership;
    // Readies the program folder as the window's first start does (the
    // library with its samples), before studies are written into it; not
    // called for --to or --dry-run.
    std::function<void()> prepareLibrary{};
    // Whether the window's fonts draw a character (ImportOptions::drawable).
    std::function<bool(char32_t)> drawable{};
};

// Runs larkspan-import on `arguments`, the command line after the program's
// name: the summary goes to `out`, complaints about the command line and
// files not imported to `err`. Returns the exit status.
int RunImport(const std::vector<std::string>& arguments, const ImportCommandSetup& setup,
              std::ostream& out, std::ostream& err);

}  // namespace larkspan
