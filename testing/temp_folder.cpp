// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace larkspan {

namespace fs = std::filesystem;

TempFolder::TempFolder(const fs::path& in) {
    std::string pattern = in / "larkspan-test-XXXXXX";
    // A test without its folder cannot go on: it fails here, saying where,
    // rather than in whatever it does next with a folder that is not there.
    if (!::mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "no temporary folder " + pattern);
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Give back write access first, or a test that took it away would leave
    // its folder behind.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

InFolder::InFolder(const fs::path& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
}

InFolder::~InFolder() {
    std::error_code ignored;
    fs::current_path(before_, ignored);
}

void WriteFile(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

fs::path WriteFileIn(const TempFolder& folder, std::string_view name, std::string_view content) {
    WriteFile(folder / name, content);
    return folder / name;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void OpenToEveryone(const fs::path& path) {
    fs::permissions(path, fs::perms::all);
}

void LockAgainstWriting(const fs::path& folder) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
}

}  // namespace larkspan
