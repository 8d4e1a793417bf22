// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string_view>
#include <sys/stat.h>

#include "study/file_access.h"

// The parts of file_access.cpp that the move of a stray study, in
// move_file.cpp, is built on; for those two files and their tests only.
namespace larkspan::file_access_detail {

// How many fresh random names are tried before a name is given up on.
inline constexpr int kNameAttempts = 100;

// The ending of the name a stray study being moved is set aside under for a
// moment, in place of a temporary file's ".tmp": the clean-up never removes
// such a file, as it may be the only name a study has.
inline constexpr std::string_view kAsideSuffix = ".aside";

// A fresh name in `folder` of the program's own pattern for its temporary
// files, ending in `suffix`.
std::filesystem::path RandomNameIn(const std::filesystem::path& folder, std::string_view suffix);

// The folder that `path` is named in; "." for a name without one.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// Gives the file open as `fd` a new temporary name in `folder`, the very
// file and no other, whatever has happened to its other names meanwhile.
// Needs the two on one file system. Empty, errno set, when it cannot.
std::filesystem::path LinkUnderTemporaryName(int fd, const std::filesystem::path& folder);

bool SameFile(const struct stat& a, const struct stat& b);

bool BiggerThanAnyStudy(const struct stat& info);

// Replaces `to` with a copy of what is open as `from`, as CopyFileAtomically
// replaces it with a copy of a file named.
CopyOutcome CopyOpenFile(int from, const struct stat& info, const std::filesystem::path& to);

}  // namespace larkspan::file_access_detail
