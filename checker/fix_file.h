// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace larkspan {

// Writes a fixed study over its file the way the program writes its own
// files: atomically, a temporary file renamed over it, so that it holds
// either the old study or all of the new one. The file keeps its mode and,
// where the user may give it, its owner. A symbolic link is written through
// only to a file in the link's own folder, which is what is then replaced,
// the link staying a link; one that leads anywhere else is refused, as is a
// file of several names (hard links), which a rename would part.
struct WrittenStudy {
    bool written = false;
    // Why not, or, for a link, which file was written; in the user's words.
    std::string words;
};
WrittenStudy WriteFixedStudy(const std::filesystem::path& file, std::string_view bytes);

}  // namespace larkspan
