// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/due_queue.h"

#include <ctime>

#include <gtest/gtest.h>

#include "schedule/calendar.h"
#include "testing/environment_variable.h"

namespace larkspan {

namespace {

constexpr TimeMs kNow = 1'799'139'600'000;  // 2027-01-05 09:00 UTC

class DueQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ::tzset(); }
    void TearDown() override { ::tzset(); }
    EnvironmentVariable zone_{"TZ", "UTC"};
};

TEST_F(DueQueueTest, TheMostOverdueCardComesFirstThenNewCardsInOrder) {
    DueQueue queue(2);
    queue.AddNew(0);
    queue.AddSeen(1, kNow - kMinuteMs);
    queue.AddSeen(2, kNow - 3 * kDayMs);
    queue.AddSeen(3, kNow + kMinuteMs);
    queue.AddNew(4);
    queue.AddNew(5);
    EXPECT_EQ(queue.DueCount(kNow), 4u);  // two seen, two new within the allowance
    std::vector<std::size_t> order;
    while (const auto next = queue.Next(kNow)) {
        order.push_back(*next);
        queue.Graded(*next, kNow + kDayMs);
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{2, 1, 0, 4}));
    EXPECT_EQ(queue.NewToday(), 2);
    EXPECT_EQ(queue.Next(kNow + kMinuteMs), std::optional<std::size_t>(3));
}

TEST_F(DueQueueTest, TheAllowanceOfNewCardsCountsWhatWasBegunTodayAndStartsAgainTomorrow) {
    DueQueue queue(3, 2);
    queue.AddNew(0);
    queue.AddNew(1);
    EXPECT_EQ(queue.Next(kNow), std::optional<std::size_t>(0));
    queue.Graded(0, kNow + 10 * kMinuteMs);
    EXPECT_EQ(queue.Next(kNow), std::nullopt);
    queue.StartDay();
    EXPECT_EQ(queue.Next(kNow), std::optional<std::size_t>(1));
}

TEST_F(DueQueueTest, NothingDueSaysHowManyComeOnTheNextDayThatHasAny) {
    DueQueue queue(20);
    queue.AddSeen(0, kNow + 3 * kDayMs);
    queue.AddSeen(1, kNow + 3 * kDayMs + 60 * kMinuteMs);
    queue.AddSeen(2, kNow + 9 * kDayMs);
    EXPECT_EQ(queue.Next(kNow), std::nullopt);
    EXPECT_EQ(NothingDueText("anatomy", queue.NextDueDay(kNow), "en_US"),
              "No cards are due in anatomy. The next 2 are due on 1/8/27.");
    EXPECT_EQ(NothingDueText("anatomy", queue.NextDueDay(kNow), "de_DE"),
              "No cards are due in anatomy. The next 2 are due on 08.01.27.");
}

TEST_F(DueQueueTest, NewCardsLeftOverAreDueTomorrow) {
    DueQueue queue(1, 1);
    queue.AddNew(0);
    queue.AddNew(1);
    queue.AddSeen(2, kNow + 10 * kDayMs);
    queue.AddSeen(3, kNow + kDayMs);  // 2027-01-06 09:00, also tomorrow
    const auto next = queue.NextDueDay(kNow);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->count, 2u);  // the seen card, and one new card
    EXPECT_EQ(IsoDate(next->day), "2027-01-06");
}

TEST_F(DueQueueTest, ACardDueLaterTodayIsTheNextDue) {
    DueQueue queue(20);
    queue.AddSeen(0, kNow + 10 * kMinuteMs);
    const auto next = queue.NextDueDay(kNow);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->count, 1u);
    EXPECT_EQ(IsoDate(next->day), "2027-01-05");
}

TEST_F(DueQueueTest, AStudyWithNothingLeftHasNoNextDay) {
    DueQueue queue(20);
    EXPECT_EQ(queue.NextDueDay(kNow), std::nullopt);
    EXPECT_EQ(NothingDueText("empty", std::nullopt), "No cards are due in empty.");
}

}  // namespace

}  // namespace larkspan
