// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/progress_statistics.h"

#include <ctime>

#include <gtest/gtest.h>

#include "testing/environment_variable.h"

namespace larkspan {

namespace {

// Feeds cards and reviews to a StatisticsTally made for one fixed moment and checks the figures
// Result gives. A card goes in by its state and due time, a review by its time, the card's state
// and the grade. Times are set relative to kNow rather than read from the clock.
constexpr TimeMs kNow = 1'799'139'600'000;  // 2027-01-05 09:00 UTC

TEST(ProgressStatisticsTest, CountsEachCardOnceByWhereItIsAndWhenItIsDue) {
    // tzset makes the C library take up the zone just set, so that 09:00 and an hour before it
    // fall on one local day.
    EnvironmentVariable zone("TZ", "UTC");
    ::tzset();
    StatisticsTally tally(kNow);
    tally.AddNewCard();
    tally.AddCard(CardState::New, kNow);
    tally.AddCard(CardState::Learning, kNow + 10 * kMinuteMs);    // later today
    tally.AddCard(CardState::Relearning, kNow - 60 * kMinuteMs);  // today, already
    tally.AddCard(CardState::Review, kNow - 2 * kDayMs);          // overdue
    tally.AddCard(CardState::Review, kNow + kDayMs);              // tomorrow
    tally.AddCard(CardState::Review, kNow + 29 * kDayMs);         // the last day shown
    tally.AddCard(CardState::Review, kNow + 30 * kDayMs);         // past it
    const ProgressStatistics& figures = tally.Result();
    EXPECT_EQ(figures.newCards, 2);
    EXPECT_EQ(figures.learning, 2);
    EXPECT_EQ(figures.learned, 4);
    EXPECT_EQ(figures.overdue, 1);
    // The cards due in ten minutes and an hour ago. The new card is due now yet not counted, and
    // the overdue card is left out of day 0 as well.
    EXPECT_EQ(figures.dueToday, 2);
    EXPECT_EQ(figures.dueOnDay[0], 2);
    EXPECT_EQ(figures.dueOnDay[1], 1);
    EXPECT_EQ(figures.dueOnDay[29], 1);
    ::tzset();
}

TEST(ProgressStatisticsTest, TrueRetentionCountsLearnedCardsOfTheLast30Days) {
    StatisticsTally tally(kNow);
    EXPECT_EQ(tally.Result().TrueRetention(), std::nullopt);
    tally.AddReview(kNow - kDayMs, CardState::Review, Grade::Good);
    tally.AddReview(kNow - kDayMs, CardState::Review, Grade::Hard);
    tally.AddReview(kNow - 2 * kDayMs, CardState::Review, Grade::Good);
    tally.AddReview(kNow - 3 * kDayMs, CardState::Review, Grade::Again);
    tally.AddReview(kNow - kDayMs, CardState::Learning, Grade::Again);     // not yet learned
    tally.AddReview(kNow - 31 * kDayMs, CardState::Review, Grade::Again);  // too long ago
    EXPECT_EQ(tally.Result().retentionReviews, 4);
    // Three of four: Hard counts as remembered, Again as forgotten.
    EXPECT_EQ(tally.Result().TrueRetention(), 0.75);
}

}  // namespace

}  // namespace larkspan
