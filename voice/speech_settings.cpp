// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/speech_settings.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "study/file_access.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// A settings file is a few lines; anything bigger is not one of ours.
constexpr std::size_t kMostSettingsBytes = 64 * 1024;

constexpr std::string_view kReadAloudKey = "read-aloud";
constexpr std::string_view kVoiceKey = "voice";
constexpr std::string_view kRateKey = "rate";

constexpr std::array<std::pair<SpeechRate, std::string_view>, 3> kRateNames = {{
    {SpeechRate::Slower, "slower"},
    {SpeechRate::Normal, "normal"},
    {SpeechRate::Faster, "faster"},
}};

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The file's lines without their ends, as an editor may have left them.
std::vector<std::string> Lines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    }
    return lines;
}

// The key of a "key=value" line; nothing for a comment or any other line.
std::optional<std::pair<std::string_view, std::string_view>> Setting(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (line.starts_with('#') || equals == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))};
}

std::vector<std::string> ReadLines(const fs::path& file) {
    const std::optional<std::string> bytes = ReadRegularFile(file, kMostSettingsBytes);
    return bytes ? Lines(*bytes) : std::vector<std::string>{};
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Written beside the file and renamed over it, so that a full disk or a
// crash leaves the old settings, never half of the new.
bool ReplaceFile(const fs::path& file, std::string_view bytes) {
    std::string temporary = file.native() + ".XXXXXX";
    const FileDescriptor fd(::mkstemp(temporary.data()));
    if (!fd.valid()) {
        return false;
    }
    const bool written = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

SpeechSettings LoadSpeechSettings(const fs::path& programFolder) {
    SpeechSettings settings;
    for (const std::string& line : ReadLines(programFolder / kSettingsFileName)) {
        const auto setting = Setting(line);
        if (!setting) {
            continue;
        }
        const auto [key, value] = *setting;
        if (key == kReadAloudKey && (value == "on" || value == "off")) {
            settings.readAloud = value == "on";
        } else if (key == kVoiceKey) {
            settings.voice = value;
        } else if (key == kRateKey) {
            for (const auto& [rate, name] : kRateNames) {
                if (value == name) {
                    settings.rate = rate;
                }
            }
        }
    }
    return settings;
}

bool SaveSpeechSettings(const fs::path& programFolder, const SpeechSettings& settings) {
    std::string rate;
    for (const auto& [each, name] : kRateNames) {
        if (each == settings.rate) {
            rate = name;
        }
    }
    const std::pair<std::string_view, std::string> ours[] = {
        {kReadAloudKey, settings.readAloud ? "on" : "off"},
        {kVoiceKey, settings.voice},
        {kRateKey, rate},
    };
    const fs::path file = programFolder / kSettingsFileName;
    std::string bytes;
    for (const std::string& line : ReadLines(file)) {
        const auto setting = Setting(line);
        bool mine = false;
        for (const auto& [key, value] : ours) {
            mine = mine || (setting && setting->first == key);
        }
        if (!mine) {
            bytes.append(line).append("\n");
        }
    }
    for (const auto& [key, value] : ours) {
        bytes.append(key).append("=").append(value).append("\n");
    }
    return ReplaceFile(file, bytes);
}

}  // namespace larkspan
