// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/program_folder.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "study/build_info.h"
#include "study/first_run.h"
#include "study/folder_names.h"
#include "study/load_study.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The sample that a first start shows: the one the help and the README use.
constexpr std::string_view kFirstSample = "mathematics.qna";

fs::path ShareFolder(const fs::path& executableFolder) {
    return executableFolder / build_info::kDataFolderFromExecutable / "larkspan";
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return found->pw_dir;
    }
    return "/";
}

// An installed copy is one whose executable sits in the install's bindir:
// the program's own share folder (share/larkspan, found the way the install
// laid it out relative to bindir) lies beside it. Relative, so that a copy
// installed under another prefix than the configured one is recognised too.
bool IsInstalledCopy(const fs::path& executableFolder) {
    return !executableFolder.empty() && IsFolder(ShareFolder(executableFolder));
}

// The user's data folder for the program: $XDG_DATA_HOME/Larkspan, by
// default ~/.local/share/Larkspan. Not created here.
fs::path UserDataFolder() {
    // The XDG base directory rules: a relative or empty value is ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const fs::path base =
        dataHome && *dataHome == '/' ? fs::path(dataHome) : HomeFolder() / ".local" / "share";
    return base / kDataFolderName;
}

// The sample studies that came with this copy: the installed
// share/larkspan/examples of an installed copy, or the examples of the build
// tree that a copy in its build folder was built in. None for any other copy.
std::optional<fs::path> FindSamples(const fs::path& executableFolder) {
    if (executableFolder.empty()) {
        return std::nullopt;
    }
    if (IsInstalledCopy(executableFolder)) {
        return ShareFolder(executableFolder) / "examples";
    }
    // A build tree is known by CMake's cache at its top.
    const fs::path buildTree = executableFolder / build_info::kBuildTreeFromExecutable;
    std::error_code error;
    if (fs::is_regular_file(buildTree / "CMakeCache.txt", error) &&
        IsFolder(buildTree / "examples")) {
        return buildTree / "examples";
    }
    return std::nullopt;
}

}  // namespace

fs::path ExecutableFolder() {
    // /proc/self/exe names the file the kernel runs, whatever the program was
    // started as; readlink gives its bytes untouched.
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return fs::path(target).parent_path();
        }
        target.resize(target.size() * 2);
    }
}

fs::path ProgramFolderFor(const fs::path& executableFolder) {
    if (!IsInstalledCopy(executableFolder) && !executableFolder.empty() &&
        ::access(executableFolder.c_str(), W_OK) == 0) {
        return executableFolder;
    }
    return UserDataFolder();
}

fs::path ChooseProgramFolder(const fs::path& executableFolder) {
    const fs::path chosen = ProgramFolderFor(executableFolder);
    std::error_code ignored;
    fs::create_directories(chosen, ignored);
    return chosen;
}

fs::path PrepareProgramFolder(const fs::path& executableFolder) {
    const fs::path programFolder = ChooseProgramFolder(executableFolder);
    if (const std::optional<fs::path> samples = FindSamples(executableFolder)) {
        CreateLibraryFromSamples(programFolder, *samples, kFirstSample);
    }
    RemoveLeftoversOfEarlierRuns(programFolder);
    return programFolder;
}

}  // namespace larkspan
