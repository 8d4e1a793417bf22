// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace larkspan {

enum class SpeechRate { Slower, Normal, Faster };

// What the Speech menu keeps between runs. It lives in a settings file of
// the program's own beside the library: default.ini is the current study,
// copied over whenever a study is chosen, and holds nothing else.
struct SpeechSettings {
    bool readAloud = false;
    std::string voice;  // its name; empty for the default of the user's language
    SpeechRate rate = SpeechRate::Normal;

    friend bool operator==(const SpeechSettings&, const SpeechSettings&) = default;
};

inline constexpr std::string_view kSettingsFileName = "settings.ini";
// A settings file is a few lines of ours among whatever else the user keeps
// there; one bigger than this is not a settings file, and is left alone.
inline constexpr std::size_t kMostSettingsBytes = 1024 * 1024;

// The settings kept in `programFolder`; the default for each one that is
// missing, not understood, or in a file that cannot be read. A line ends at
// LF, CR LF or a lone CR, as any editor may have left it.
SpeechSettings LoadSpeechSettings(const std::filesystem::path& programFolder);

// Keeps `settings` in `programFolder`, and every other line of the file as
// it was, byte for byte and with its line end, in a file of the mode it had.
// A symbolic link is written through, to the file it names. The file is
// replaced whole or not at all; a file that cannot be read whole (too big,
// no regular file, unreadable), that has other names (hard links) or that
// its owner may not write is left as it is. Returns why the settings could
// not be kept; empty when they were.
std::string SaveSpeechSettings(const std::filesystem::path& programFolder,
                               const SpeechSettings& settings);

}  // namespace larkspan
