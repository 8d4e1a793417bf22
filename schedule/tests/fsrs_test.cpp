// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/fsrs.h"

#include <gtest/gtest.h>

#include "testing/row_name.h"

namespace larkspan {

namespace {

constexpr TimeMs kNow = 1'799'139'600'000;  // 2027-01-05 09:00 UTC

// The card after each grade in turn, each given when the card before it
// came due.
CardProgress GradeInTurn(const Scheduler& scheduler, std::initializer_list<Grade> grades) {
    CardProgress card;
    TimeMs now = kNow;
    for (const Grade grade : grades) {
        card = scheduler.Next(card, now, grade);
        now = card.due;
    }
    return card;
}

struct StepRow {
    const char* name;
    std::vector<Grade> grades;
    CardState state;
    TimeMs wait;  // from the last grade to the card's due time
    int lapses;
};

class LearningStepsTest : public ::testing::TestWithParam<StepRow> {};

// The reference's defaults: steps of 1 and 10 minutes for a new card, 10
// for a forgotten one; a pass past the last step goes to days.
TEST_P(LearningStepsTest, AGradeMovesTheCardAsTheReferenceSteps) {
    const StepRow& row = GetParam();
    const Scheduler scheduler;
    CardProgress card;
    TimeMs now = kNow;
    for (const Grade grade : row.grades) {
        now = std::max(now, card.due);
        card = scheduler.Next(card, now, grade);
    }
    EXPECT_EQ(card.state, row.state);
    EXPECT_EQ(card.due - now, row.wait);
    EXPECT_EQ(card.lapses, row.lapses);
}

const StepRow kStepRows[] = {
    {"a_new_card_forgotten_comes_back_in_a_minute",
     {Grade::Again},
     CardState::Learning,
     kMinuteMs,
     0},
    {"a_new_card_hard_comes_back_between_the_steps",
     {Grade::Hard},
     CardState::Learning,
     6 * kMinuteMs,
     0},
    {"a_new_card_remembered_comes_back_in_ten_minutes",
     {Grade::Good},
     CardState::Learning,
     10 * kMinuteMs,
     0},
    {"a_new_card_easy_goes_to_days", {Grade::Easy}, CardState::Review, 8 * kDayMs, 0},
    {"remembered_twice_it_goes_to_days",
     {Grade::Good, Grade::Good},
     CardState::Review,
     2 * kDayMs,
     0},
    {"forgotten_then_remembered_it_goes_to_a_day",
     {Grade::Again, Grade::Good},
     CardState::Review,
     kDayMs,
     0},
    {"a_learned_card_forgotten_relearns_in_ten_minutes",
     {Grade::Good, Grade::Good, Grade::Again},
     CardState::Relearning,
     10 * kMinuteMs,
     1},
};

INSTANTIATE_TEST_SUITE_P(Table, LearningStepsTest, ::testing::ValuesIn(kStepRows), RowName());

TEST(FsrsTest, ANewCardGradedGoodHasTheReferenceMemory) {
    // ts-fsrs 5.2.3 gives stability 2.3065 and difficulty 2.11810397, then
    // 2.3065 and 2.11121424 with two days once it is graded Good again.
    const Scheduler scheduler;
    const CardProgress first = scheduler.Next({}, kNow, Grade::Good);
    EXPECT_DOUBLE_EQ(first.stability, 2.3065);
    EXPECT_DOUBLE_EQ(first.difficulty, 2.11810397);
    EXPECT_EQ(first.reps, 1);
    EXPECT_EQ(first.lastReview, kNow);
    const CardProgress second = scheduler.Next(first, first.due, Grade::Good);
    EXPECT_DOUBLE_EQ(second.difficulty, 2.11121424);
    EXPECT_EQ(second.scheduledDays, 2);
}

TEST(FsrsTest, AHigherRetentionGivesShorterIntervals) {
    std::vector<int> intervals;
    for (const double retention : kDesiredRetentions) {
        SchedulerSettings settings;
        settings.desiredRetention = retention;
        const CardProgress card =
            GradeInTurn(Scheduler(settings), {Grade::Good, Grade::Good, Grade::Good, Grade::Good});
        intervals.push_back(card.scheduledDays);
    }
    EXPECT_GT(intervals[0], intervals[1]);
    EXPECT_GT(intervals[1], intervals[2]);
    EXPECT_GT(intervals[2], intervals[3]);
    SchedulerSettings ninety;
    EXPECT_DOUBLE_EQ(Scheduler(ninety).IntervalModifier(), 1.0);
}

// The reference caps each interval, then keeps Good a day past Hard and
// Easy a day past Good: only Hard stays within the maximum.
TEST(FsrsTest, TheMaximumCapsHardsInterval) {
    SchedulerSettings settings;
    settings.maximumIntervalDays = 30;
    const Scheduler scheduler(settings);
    CardProgress card;
    TimeMs now = kNow;
    for (int i = 0; i < 12; ++i) {
        card = scheduler.Next(card, now, i < 6 ? Grade::Easy : Grade::Hard);
        now = card.due;
    }
    EXPECT_EQ(card.scheduledDays, 30);
}

TEST(FsrsTest, TheFuzzStaysWithinItsRangeAndIsTheSameForTheSameReview) {
    SchedulerSettings settings;
    settings.fuzz = true;
    const Scheduler fuzzed(settings);
    const Scheduler plain;
    CardProgress card = GradeInTurn(plain, {Grade::Good, Grade::Good, Grade::Good});
    const TimeMs due = card.due;
    const CardProgress withoutFuzz = plain.Next(card, due, Grade::Good);
    const CardProgress withFuzz = fuzzed.Next(card, due, Grade::Good);
    EXPECT_EQ(withFuzz, fuzzed.Next(card, due, Grade::Good));
    EXPECT_EQ(withFuzz.stability, withoutFuzz.stability);
    // Past 7 days the range is about 15% either way.
    ASSERT_GT(withoutFuzz.scheduledDays, 7);
    EXPECT_LE(std::abs(withFuzz.scheduledDays - withoutFuzz.scheduledDays),
              withoutFuzz.scheduledDays / 5 + 1);
}

TEST(FsrsTest, ElapsedDaysAreCountedBetweenCalendarDaysInUtc) {
    const TimeMs lateEvening = 1'799'193'540'000;  // 2027-01-05 23:59 UTC
    EXPECT_EQ(DaysBetween(lateEvening, lateEvening + 2 * kMinuteMs), 1);
    EXPECT_EQ(DaysBetween(lateEvening - 23 * 60 * kMinuteMs, lateEvening), 0);
    EXPECT_EQ(DaysBetween(-1, 0), 1);  // before the epoch counts down, not towards zero
}

struct NumberRow {
    const char* name;
    double value;
    double rounded;    // toFixed(8) read back
    const char* text;  // String(value)
};

class JavaScriptNumbersTest : public ::testing::TestWithParam<NumberRow> {};

// As Node.js 20 gives them.
TEST_P(JavaScriptNumbersTest, RoundAndWriteAsJavaScriptDoes) {
    const NumberRow& row = GetParam();
    EXPECT_EQ(RoundTo8Decimals(row.value), row.rounded);
    EXPECT_EQ(JavaScriptNumberText(row.value), row.text);
}

const NumberRow kNumberRows[] = {
    // 1/512 lies exactly halfway at the ninth decimal: toFixed rounds it up,
    // where printf would round it to even.
    {"an_exact_tie_rounds_away_from_zero", 0.001953125, 0.00195313, "0.001953125"},
    {"a_negative_tie_too", -0.001953125, -0.00195313, "-0.001953125"},
    {"a_sum_that_binary_cannot_hold", 0.1 + 0.2, 0.3, "0.30000000000000004"},
    {"a_whole_number_has_no_point", 100000, 100000, "100000"},
    {"zero", 0, 0, "0"},
    {"a_small_number_gets_an_exponent", 1.5e-9, 0.0, "1.5e-9"},
    {"a_big_one_too", 1e21, 1e21, "1e+21"},
};

INSTANTIATE_TEST_SUITE_P(Table, JavaScriptNumbersTest, ::testing::ValuesIn(kNumberRows), RowName());

TEST(FsrsTest, HalfRoundsUpAsMathRoundDoes) {
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(-2.5), -2);
    EXPECT_EQ(RoundHalfUp(0.49999999999999994), 0);
}

}  // namespace

}  // namespace larkspan
