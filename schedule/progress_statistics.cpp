// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/progress_statistics.h"

namespace larkspan {

// Tallies cards by state and due day, and reviews by outcome, into one running result; the `now`
// given here fixes both today and the 30-day review window.
StatisticsTally::StatisticsTally(TimeMs now)
    : days_(now, kStatisticsDays), since_(now - kStatisticsDays * kDayMs) {}

void StatisticsTally::AddCard(CardState state, TimeMs due) {
    switch (state) {
        case CardState::New:
            ++result_.newCards;
            return;
        case CardState::Learning:
        case CardState::Relearning:
            ++result_.learning;
            break;
        case CardState::Review:
            ++result_.learned;
            break;
    }
    // New cards have already returned; learning cards are counted by due day as well as by state.
    const int day = days_.DayOf(due);
    if (day < 0) {
        ++result_.overdue;
        return;
    }
    if (day == 0) {
        ++result_.dueToday;
    }
    // Day 0 raises dueOnDay[0] besides dueToday; day 30 would be past the array's end.
    if (day < kStatisticsDays) {
        ++result_.dueOnDay[static_cast<std::size_t>(day)];
    }
}

void StatisticsTally::AddReview(TimeMs time, CardState before, Grade grade) {
    // A review exactly at since_ still counts.
    if (time < since_ || before != CardState::Review) {
        return;
    }
    ++result_.retentionReviews;
    if (grade != Grade::Again) {
        ++result_.retentionPassed;
    }
}

}  // namespace larkspan
