// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "review/review_settings.h"

#include <charconv>
#include <cmath>

#include "study/settings_file.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The whole text has to be the number: from_chars skips no blanks and stops at the first character
// that does not fit, so "90%" ends early and is refused, as are empty text and a number too large
// for int. A minus sign is taken, so the range is the caller's to check.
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
                // Compared in whole percent, since a fraction times 100 may fall just beside the
                // whole number. The offered value itself is stored, so desiredRetention stays one
                // of kDesiredRetentions.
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
    // 0.90 is written as "90", which ReadReviewSetting turns back into 0.90. The fuzz has no line,
    // so a load leaves it at its default.
    return {{kRetentionKey, std::to_string(std::lround(settings.desiredRetention * 100))},
            {kNewCardsKey, std::to_string(settings.newCardsPerDay)}};
}

ReviewSettings LoadReviewSettings(const fs::path& programFolder) {
    ReviewSettings settings;
    for (const auto& [key, value] : LoadSettings(programFolder)) {
        ReadReviewSetting(key, value, settings);
    }
    return settings;
}

std::string SaveReviewSettings(const fs::path& programFolder, const ReviewSettings& settings) {
    return SaveSettings(programFolder, ReviewSettingLines(settings));
}

}  // namespace larkspan
