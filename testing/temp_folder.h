// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace larkspan {

// A fresh folder for one test, removed with everything in it afterwards:
// in the system's folder for temporary files, or in `in`. Throws
// std::system_error when none can be made.
class TempFolder {
public:
    TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}
    explicit TempFolder(const std::filesystem::path& in);
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, std::string_view content);
// Writes `content` as `name` in `folder` and gives the file's path.
std::filesystem::path WriteFileIn(const TempFolder& folder, std::string_view name,
                                  std::string_view content);
std::string ReadFile(const std::filesystem::path& path);

// Makes `folder` the current folder while it lives, for a test of what is
// named from there, and then the one before it again, also when the test
// fails on the way.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder);
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    ~InFolder();

private:
    std::filesystem::path before_;
};

// The names in a folder, so a test can see that nothing was left behind.
std::set<std::string> NamesIn(const std::filesystem::path& folder);

// Lets the unprivileged user of RunUnprivileged into a folder.
void OpenToEveryone(const std::filesystem::path& path);

// Makes `folder` one that no one but root may write, its owner included
// (mode 0555), while everyone may still look inside: within RunUnprivileged
// nothing can be made, renamed or removed there, whoever runs the test.
void LockAgainstWriting(const std::filesystem::path& folder);

}  // namespace larkspan
