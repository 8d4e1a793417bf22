// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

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

// The settings kept in `programFolder`; the default for each one that is
// missing, not understood, or in a file that cannot be read.
SpeechSettings LoadSpeechSettings(const std::filesystem::path& programFolder);

// Keeps `settings` in `programFolder`, and every other line of the file as
// it was. The file is replaced whole or not at all; false when it could not
// be written.
bool SaveSpeechSettings(const std::filesystem::path& programFolder, const SpeechSettings& settings);

}  // namespace larkspan
