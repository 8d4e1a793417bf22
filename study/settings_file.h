// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkspan {

// The program's own settings file beside the library, settings.ini: a few
// "key=value" lines of the program's (the Speech menu's choices, review's,
// the zoom) among whatever else the user keeps there. default.ini is the
// current study, copied over whenever a study is chosen, and holds nothing
// else. Each part of the program reads the keys it knows and writes only
// those, through the same two functions, so that none of them can lose
// another's lines or the user's.

inline constexpr std::string_view kSettingsFileName = "settings.ini";
// A settings file is a few lines; one bigger than this is not a settings
// file, and is left alone.
inline constexpr std::size_t kMostSettingsBytes = 1024 * 1024;

// The "key=value" lines of the settings file in `programFolder`, blanks
// around each trimmed; of a key given twice, the last. Nothing when there is
// no file or it cannot be read whole. A line ends at LF, CR LF or a lone
// CR, as any editor may have left it; a line starting with "#" is a comment.
std::map<std::string, std::string, std::less<>> LoadSettings(
    const std::filesystem::path& programFolder);

// Keeps `values` ("key", "value") in the settings file of `programFolder`,
// and every other line of the file as it was, byte for byte and with its
// line end, in a file of the mode it had; a key already there keeps its
// place. A symbolic link is written through, to the file it names. The file
// is replaced whole or not at all; a file that cannot be read whole (too
// big, no regular file, unreadable), that has other names (hard links) or
// that its owner may not write is left as it is. Returns why the settings
// could not be kept; empty when they were.
std::string SaveSettings(const std::filesystem::path& programFolder,
                         const std::vector<std::pair<std::string_view, std::string>>& values);

}  // namespace larkspan
