// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/due_queue.h"

#include <ctime>
#include <random>

#include <gtest/gtest.h>

#include "schedule/calendar.h"
#include "testing/environment_variable.h"

namespace larkspan {

namespace {

constexpr TimeMs kNow = 1'799'139'600'000;  // 2027-01-05 09:00 UTC

// zone_ is a member, so it is built before SetUp runs, and the tzset there makes the C library
// take up UTC. The dates these tests expect are days in that zone.
class DueQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ::tzset(); }
    void TearDown() override { ::tzset(); }
    EnvironmentVariable zone_{"TZ", "UTC"};
};

TEST_F(DueQueueTest, TheMostOverdueCardComesFirstThenNewCardsInOrder) {
    // Two new cards a day. The four due are cards 1 and 2, already overdue, and new cards 0 and 4;
    // card 3 is due a minute later and card 5 is past the allowance.
    DueQueue queue(2);
    queue.AddNew(0);
    queue.AddSeen(1, kNow - kMinuteMs);
    queue.AddSeen(2, kNow - 3 * kDayMs);
    queue.AddSeen(3, kNow + kMinuteMs);
    queue.AddNew(4);
    queue.AddNew(5);
    EXPECT_EQ(queue.DueCount(kNow), 4u);  // two seen, two new within the allowance
    std::vector<std::size_t> order;
    // Each card is graded to a day ahead, so it is no longer due at kNow and the loop comes to an
    // end.
    while (const auto next = queue.Next(kNow)) {
        order.push_back(*next);
        queue.Graded(*next, kNow + kDayMs);
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{2, 1, 0, 4}));
    EXPECT_EQ(queue.NewToday(), 2);
    // A card is due from its very due time on. Card 5 still waits, as the allowance is spent.
    EXPECT_EQ(queue.Next(kNow + kMinuteMs), std::optional<std::size_t>(3));
}

TEST_F(DueQueueTest, TheAllowanceOfNewCardsCountsWhatWasBegunTodayAndStartsAgainTomorrow) {
    // Three new cards a day, two of them begun before the queue was made, which leaves one.
    DueQueue queue(3, 2);
    queue.AddNew(0);
    queue.AddNew(1);
    EXPECT_EQ(queue.Next(kNow), std::optional<std::size_t>(0));
    queue.Graded(0, kNow + 10 * kMinuteMs);
    EXPECT_EQ(queue.Next(kNow), std::nullopt);
    // The time asked about stays the same: it is StartDay that renews the allowance, not the
    // clock. Card 0 is still ten minutes off, so card 1 comes.
    queue.StartDay();
    EXPECT_EQ(queue.Next(kNow), std::optional<std::size_t>(1));
}

TEST_F(DueQueueTest, NothingDueSaysHowManyComeOnTheNextDayThatHasAny) {
    DueQueue queue(20);
    // The first two fall on January 8, at 09:00 and 10:00, and are counted together; the third, on
    // the 14th, is not.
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
    // The one new card of today is already begun, so both new cards wait, and tomorrow's allowance
    // lets in just one of them.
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
    // The next day that has any may be today itself, if a card comes due later in it.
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

// Cards due later are put in order only once one of them comes first; the
// queue must give the cards in the order it gives with all of them in
// order at once, as days pass and cards are graded, in turn and out of it.
TEST_F(DueQueueTest, CardsDueLaterComeInTheirOrderAsIfOrderedAtOnce) {
    std::mt19937 random(3);
    std::uniform_int_distribution<TimeMs> due(kNow - 2 * kDayMs, kNow + 6 * kDayMs);
    std::vector<std::pair<TimeMs, std::size_t>> cards;
    for (std::size_t card = 0; card < 400; ++card) {
        cards.emplace_back(due(random), card);
    }
    DueQueue ordered(5);
    DueQueue put(5);
    ordered.AddSeen(cards);
    // The time given is 21:00 of the first day, while the due times run from two days before kNow
    // to six after, so many cards fall on either side of it.
    put.AddSeen(cards, kNow + kDayMs / 2);
    for (std::size_t card = 400; card < 420; ++card) {
        ordered.AddNew(card);
        put.AddNew(card);
    }
    // At least a day, so a graded card is not due again at the same moment and the due cards run
    // out.
    std::uniform_int_distribution<TimeMs> interval(kDayMs, 5 * kDayMs);
    TimeMs now = kNow;
    for (int step = 0; step < 1500; ++step) {
        ASSERT_EQ(put.Next(now), ordered.Next(now)) << "step " << step;
        ASSERT_EQ(put.DueCount(now), ordered.DueCount(now)) << "step " << step;
        const auto nextDay = ordered.NextDueDay(now);
        ASSERT_EQ(put.NextDueDay(now).has_value(), nextDay.has_value()) << "step " << step;
        if (nextDay) {
            ASSERT_EQ(put.NextDueDay(now)->day, nextDay->day) << "step " << step;
            ASSERT_EQ(put.NextDueDay(now)->count, nextDay->count) << "step " << step;
        }
        const std::optional<std::size_t> next = ordered.Next(now);
        // With nothing due, time moves on eight hours. Both queues start a day each time, at
        // midnight or not, so their allowances stay equal.
        if (!next) {
            now += kDayMs / 3;
            ordered.StartDay();
            put.StartDay();
            continue;
        }
        // Now and then a card out of turn.
        const std::size_t card = step % 200 == 199 ? static_cast<std::size_t>(step % 400) : *next;
        // Drawn once and given to both queues, which must hear the same grades to stay comparable.
        // The cards out of turn are 199 and 399, whether due or not.
        const TimeMs again = now + interval(random);
        ordered.Graded(card, again);
        put.Graded(card, again);
    }
}

}  // namespace

}  // namespace larkspan
