// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/speech_settings.h"

#include <array>
#include <utility>

#include "study/settings_file.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Loading and saving both go through these keys, so renaming one leaves the value already in a
// user's file unread.
constexpr std::string_view kReadAloudKey = "read-aloud";
constexpr std::string_view kVoiceKey = "voice";
constexpr std::string_view kRateKey = "rate";

// Read in both directions: saving looks up the name by rate, loading the rate by name. A new
// SpeechRate needs a row here, or it is saved as an empty string and loads as Normal.
constexpr std::array<std::pair<SpeechRate, std::string_view>, 3> kRateNames = {{
    {SpeechRate::Slower, "slower"},
    {SpeechRate::Normal, "normal"},
    {SpeechRate::Faster, "faster"},
}};

std::string RateName(SpeechRate rate) {
    for (const auto& [each, name] : kRateNames) {
        if (each == rate) {
            return std::string(name);
        }
    }
    return {};
}

}  // namespace

SpeechSettings LoadSpeechSettings(const fs::path& programFolder) {
    SpeechSettings settings;
    const auto kept = LoadSettings(programFolder);
    // The match is exact: "ON" or "true" leaves readAloud false.
    if (const auto on = kept.find(kReadAloudKey);
        on != kept.end() && (on->second == "on" || on->second == "off")) {
        settings.readAloud = on->second == "on";
    }
    // Taken as it stands, with no check that such a voice is installed.
    if (const auto voice = kept.find(kVoiceKey); voice != kept.end()) {
        settings.voice = voice->second;
    }
    if (const auto rate = kept.find(kRateKey); rate != kept.end()) {
        for (const auto& [each, name] : kRateNames) {
            if (rate->second == name) {
                settings.rate = each;
            }
        }
    }
    return settings;
}

std::string SaveSpeechSettings(const fs::path& programFolder, const SpeechSettings& settings) {
    // Defaults are written out too: a fresh SpeechSettings gives "off", an empty voice and
    // "normal".
    return SaveSettings(programFolder, {{kReadAloudKey, settings.readAloud ? "on" : "off"},
                                        {kVoiceKey, settings.voice},
                                        {kRateKey, RateName(settings.rate)}});
}

}  // namespace larkspan
