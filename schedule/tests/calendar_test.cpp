// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/calendar.h"

#include <ctime>

#include <gtest/gtest.h>

#include "testing/environment_variable.h"

namespace larkspan {

namespace {

// The learner's midnight, not UTC's, ends their day, summer time included.
TEST(CalendarTest, DaysEndAtTheLearnersMidnight) {
    EnvironmentVariable zone("TZ", "America/New_York");
    ::tzset();
    const TimeMs noonUtc = 1'799'150'400'000;  // 2027-01-05 12:00 UTC, 07:00 in New York
    const LocalDays days(noonUtc, 2);
    EXPECT_EQ(days.StartOf(0), 1'799'125'200'000);            // 05:00 UTC
    EXPECT_EQ(days.DayOf(noonUtc + 16 * 60 * kMinuteMs), 0);  // 23:00 in New York
    EXPECT_EQ(days.DayOf(noonUtc + 18 * 60 * kMinuteMs), 1);
    EXPECT_EQ(days.DayOf(days.StartOf(0) - 1), -1);
    EXPECT_EQ(IsoDate(noonUtc + 18 * 60 * kMinuteMs), "2027-01-06");
    // 2027-03-14 has 23 hours there.
    const LocalDays spring(1'805'025'600'000, 1);  // 2027-03-14 12:00 UTC
    EXPECT_EQ(spring.StartOf(1) - spring.StartOf(0), 23 * 60 * kMinuteMs);
    ::tzset();
}

TEST(CalendarTest, TheShortDateIsTheLocalesOwn) {
    EnvironmentVariable zone("TZ", "UTC");
    ::tzset();
    const TimeMs day = 1'799'150'400'000;
    EXPECT_EQ(ShortDate(day, "en_US"), "1/5/27");
    EXPECT_EQ(ShortDate(day, "de_DE"), "05.01.27");
    EXPECT_EQ(ShortDate(day, "en_GB"), "05/01/2027");
    ::tzset();
}

}  // namespace

}  // namespace larkspan
