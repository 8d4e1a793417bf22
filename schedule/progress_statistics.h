// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <optional>

#include "schedule/calendar.h"
#include "schedule/fsrs.h"

namespace larkspan {

inline constexpr int kStatisticsDays = 30;

// What the Progress view shows of a study or of the whole library.
struct ProgressStatistics {
    long overdue = 0;   // due before today
    long dueToday = 0;  // due later today or already since midnight
    long newCards = 0;  // never seen
    long learning = 0;  // in their same-day steps, first time or after a lapse
    long learned = 0;   // reviewed days apart
    // Reviews of learned cards in the last 30 days, and how many of them
    // were remembered: the retention the learner really had, against the
    // one they asked for.
    long retentionReviews = 0;
    long retentionPassed = 0;
    // Cards due on each of the next 30 days, today first (what is overdue
    // is not in it).
    std::array<long, kStatisticsDays> dueOnDay{};

    std::optional<double> TrueRetention() const {
        if (retentionReviews == 0) {
            return std::nullopt;
        }
        return static_cast<double>(retentionPassed) / static_cast<double>(retentionReviews);
    }

    friend bool operator==(const ProgressStatistics&, const ProgressStatistics&) = default;
};

// Counts cards and reviews into ProgressStatistics, one at a time, so that
// a million reviews need not be held at once.
class StatisticsTally {
public:
    explicit StatisticsTally(TimeMs now);

    void AddNewCard() { ++result_.newCards; }
    void AddCard(CardState state, TimeMs due);
    // A review given at `time`; only those of the last 30 days count.
    void AddReview(TimeMs time, CardState before, Grade grade);

    // The earliest review time that AddReview counts.
    TimeMs RetentionSince() const { return since_; }

    const ProgressStatistics& Result() const { return result_; }

private:
    LocalDays days_;
    TimeMs since_;
    ProgressStatistics result_;
};

}  // namespace larkspan
