// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "review/review_settings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <stdlib.h>
#include <unistd.h>

#include "study/file_access.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The file is the Speech menu's too, and read and written the way it
// reads and writes it: "key=value" lines, each kept as it was unless it is
// ours, the whole file replaced at once.
constexpr std::string_view kSettingsFile = "settings.ini";
constexpr std::size_t kMostSettingsBytes = 64 * 1024;

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool ReadReviewSetting(std::string_view key, std::string_view value, ReviewSettings& settings) {
    if (key == kRetentionKey) {
        if (const std::optional<int> percent = WholeNumber(value)) {
            for (const double retention : kDesiredRetentions) {
                if (std::lround(retention * 100) == *percent) {
                    settings.desiredRetention = retention;
                }
            }
        }
        return true;
    }
    if (key == kNewCardsKey) {
        if (const std::optional<int> count = WholeNumber(value);
            count && *count >= 0 && *count <= kMostNewCardsPerDay) {
            settings.newCardsPerDay = *count;
        }
        return true;
    }
    return false;
}

std::vector<std::pair<std::string_view, std::string>> ReviewSettingLines(
    const ReviewSettings& settings) {
    return {{kRetentionKey, std::to_string(std::lround(settings.desiredRetention * 100))},
            {kNewCardsKey, std::to_string(settings.newCardsPerDay)}};
}

ReviewSettings LoadReviewSettings(const fs::path& programFolder) {
    ReviewSettings settings;
    for (const std::string& line : ReadLines(programFolder / kSettingsFile)) {
        if (const auto setting = Setting(line)) {
            ReadReviewSetting(setting->first, setting->second, settings);
        }
    }
    return settings;
}

bool SaveReviewSettings(const fs::path& programFolder, const ReviewSettings& settings) {
    const auto ours = ReviewSettingLines(settings);
    const fs::path file = programFolder / kSettingsFile;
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
