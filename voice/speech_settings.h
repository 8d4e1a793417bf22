// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace larkspan {

enum class SpeechRate { Slower, Normal, Faster };

// What the Speech menu keeps between runs, in the program's settings file.
struct SpeechSettings {
    bool readAloud = false;
    std::string voice;  // its name; empty for the default of the user's language
    SpeechRate rate = SpeechRate::Normal;

    friend bool operator==(const SpeechSettings&, const SpeechSettings&) = default;
};

// The settings kept in `programFolder`'s settings file (see
// study/settings_file.h); the default for each one that is missing, not
// understood, or in a file that cannot be read.
SpeechSettings LoadSpeechSettings(const std::filesystem::path& programFolder);

// Keeps `settings` in `programFolder`'s settings file, every other line of
// it as it was (SaveSettings). Returns why they could not be kept; empty
// when they were.
std::string SaveSpeechSettings(const std::filesystem::path& programFolder,
                               const SpeechSettings& settings);

}  // namespace larkspan
