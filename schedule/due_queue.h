// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "schedule/fsrs.h"

namespace larkspan {

inline constexpr int kDefaultNewCardsPerDay = 20;

// Which card comes next: of the cards seen before, the one due longest ago;
// when none is due, a card never seen, in the study's order, as long as the
// day's allowance of new cards lasts. Cards are named by their index in the
// study; the caller puts in each card once (of two cards with one key, the
// first: they are learned as one).
class DueQueue {
public:
    // `newToday`: new cards already begun today.
    explicit DueQueue(int newCardsPerDay = kDefaultNewCardsPerDay, int newToday = 0);

    void AddSeen(std::size_t card, TimeMs due);
    // Many at once, each (due, card), as AddSeen of each would put them in:
    // each card once. Those due at `soon` or later are put in order only
    // once one of them comes first: most of a big study's cards are due on
    // later days, and ordering all of them took as long as the rest of
    // turning review on (review_on_ratio).
    void AddSeen(std::vector<std::pair<TimeMs, std::size_t>> cards,
                 TimeMs soon = std::numeric_limits<TimeMs>::max());
    void AddNew(std::size_t card);

    // The card to show at `now`, if any is due.
    std::optional<std::size_t> Next(TimeMs now) const;

    // The card was graded and is next due at `due`. A new card counts
    // against the day's allowance from now on.
    void Graded(std::size_t card, TimeMs due);

    void SetNewCardsPerDay(int count) { newCardsPerDay_ = count; }

    // A new day: the allowance starts again.
    void StartDay() { newToday_ = 0; }

    std::size_t DueCount(TimeMs now) const;
    int NewToday() const { return newToday_; }
    int NewCardsPerDay() const { return newCardsPerDay_; }
    std::size_t NewLeft() const { return newCards_.size() - nextNew_; }

    // When nothing is due: the first later local day on which something is,
    // and how many cards are due on it (counting the new cards that the
    // next day's allowance lets in). Nothing when the study has no card
    // left to learn.
    struct Upcoming {
        TimeMs day = 0;  // a time within that day
        std::size_t count = 0;
    };
    std::optional<Upcoming> NextDueDay(TimeMs now) const;

private:
    using Entry = std::pair<TimeMs, std::size_t>;  // (due, card)

    bool NewAllowed() const;
    // Of the cards seen, the one due first.
    std::optional<Entry> First() const;
    // Takes the card out of the cards seen; false when it is none of them.
    bool TakeSeen(std::size_t card);
    // Puts the later cards in the heap.
    void OrderLater();

    int newCardsPerDay_;
    int newToday_;
    // The cards seen before, each (due, card): a heap of them, soonest due
    // on top, and cards due later in no order but the first. A study's
    // cards all go in when review turns on: a heap is made in one pass,
    // where a sorted set would allocate and place each, and most cards
    // are due on later days, which are put in order only once one of them
    // comes first (review_on_ratio). The card graded is the first, and
    // comes off the top.
    std::vector<Entry> seen_;
    std::vector<Entry> later_;
    std::size_t laterFirst_ = 0;  // in later_, when it has any
    std::vector<std::size_t> newCards_;
    std::size_t nextNew_ = 0;
};

// What review says when nothing is due: "No cards are due in STUDY. The next
// N are due on DATE.", the date in the locale's short form (empty: the
// user's own). Without anything left to learn, only the first sentence.
std::string NothingDueText(const std::string& study, const std::optional<DueQueue::Upcoming>& next,
                           const std::string& locale = {});

}  // namespace larkspan
