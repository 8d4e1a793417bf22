// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schedule/due_queue.h"
#include "schedule/fsrs.h"

namespace larkspan {

// What the learner chooses for review; kept in settings.ini beside the
// Speech menu's choices.
struct ReviewSettings {
    double desiredRetention = 0.90;  // one of kDesiredRetentions
    int newCardsPerDay = kDefaultNewCardsPerDay;
    // Cards learned on one day would all come back on the same later day;
    // the fuzz spreads them over a few, as the reference does.
    bool fuzz = true;

    friend bool operator==(const ReviewSettings&, const ReviewSettings&) = default;
};

// The most new cards a day the learner can ask for: more than anyone
// learns, few enough that a typing slip does not bring in a whole study.
inline constexpr int kMostNewCardsPerDay = 9999;

// The settings file's lines that are review's, "key=value" each: the
// retention in whole percent, the new cards a day.
inline constexpr std::string_view kRetentionKey = "review-retention";
inline constexpr std::string_view kNewCardsKey = "review-new-cards";

// Takes what it understands of one "key=value" setting into `settings`:
// a retention review offers, a count of new cards from 0 to
// kMostNewCardsPerDay. False for a key that is not review's; a value not
// understood leaves the setting as it was.
bool ReadReviewSetting(std::string_view key, std::string_view value, ReviewSettings& settings);

// Review's settings as the file's "key=value" lines hold them.
std::vector<std::pair<std::string_view, std::string>> ReviewSettingLines(
    const ReviewSettings& settings);

// The settings kept in `programFolder`'s settings file; the default for
// each that is missing, not understood, or in a file that cannot be read.
ReviewSettings LoadReviewSettings(const std::filesystem::path& programFolder);

// Keeps `settings` in `programFolder`'s settings file, every other line of
// it as it was (SaveSettings). Returns why they could not be kept; empty
// when they were.
std::string SaveReviewSettings(const std::filesystem::path& programFolder,
                               const ReviewSettings& settings);

}  // namespace larkspan
