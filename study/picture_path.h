// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string_view>

namespace larkspan {

// Where the picture that a "P-" line names is looked for. `path` is the line
// as a step shows it, prefixes removed. An absolute path is taken as it is;
// a relative one from `libraryFolder`, so that a folder of studies with its
// pictures beside them can be copied, synced or shared and still show them.
// When nothing is at the path but something is at the same path without its
// trailing blanks, which editors leave behind, that is where it is.
std::filesystem::path PictureFileFor(std::string_view path,
                                     const std::filesystem::path& libraryFolder);

}  // namespace larkspan
