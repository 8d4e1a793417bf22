// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/due_queue.h"

#include <algorithm>
#include <functional>

#include "schedule/calendar.h"

namespace larkspan {

namespace {

constexpr TimeMs kNotSeen = INT64_MIN;

// The cards seen that are due before `end`: one pass over them all, which
// is asked for when review turns on and when nothing is due.
std::size_t SeenDueBefore(const std::vector<TimeMs>& dueOf, TimeMs end) {
    return static_cast<std::size_t>(std::count_if(
        dueOf.begin(), dueOf.end(), [&](TimeMs due) { return due != kNotSeen && due < end; }));
}

}  // namespace

DueQueue::DueQueue(int newCardsPerDay, int newToday)
    : newCardsPerDay_(newCardsPerDay), newToday_(newToday) {}

void DueQueue::AddSeen(std::size_t card, TimeMs due) {
    if (dueOf_.size() <= card) {
        dueOf_.resize(card + 1, kNotSeen);
    }
    dueOf_[card] = due;
    seen_.emplace_back(due, card);
    std::push_heap(seen_.begin(), seen_.end(), std::greater<>());
    DropStale();
}

void DueQueue::AddSeen(std::vector<std::pair<TimeMs, std::size_t>> cards) {
    for (const auto& [due, card] : cards) {
        if (dueOf_.size() <= card) {
            dueOf_.resize(card + 1, kNotSeen);
        }
        dueOf_[card] = due;
    }
    if (seen_.empty()) {
        seen_ = std::move(cards);
    } else {
        seen_.insert(seen_.end(), cards.begin(), cards.end());
    }
    std::make_heap(seen_.begin(), seen_.end(), std::greater<>());
    DropStale();
}

void DueQueue::DropStale() {
    while (!seen_.empty() && !Current(seen_.front())) {
        std::pop_heap(seen_.begin(), seen_.end(), std::greater<>());
        seen_.pop_back();
    }
}

void DueQueue::AddNew(std::size_t card) {
    newCards_.push_back(card);
}

bool DueQueue::NewAllowed() const {
    return newToday_ < newCardsPerDay_ && nextNew_ < newCards_.size();
}

std::optional<std::size_t> DueQueue::Next(TimeMs now) const {
    if (!seen_.empty() && seen_.front().first <= now) {
        return seen_.front().second;
    }
    if (NewAllowed()) {
        return newCards_[nextNew_];
    }
    return std::nullopt;
}

void DueQueue::Graded(std::size_t card, TimeMs due) {
    // A card seen before goes in anew below, and its old entry goes stale.
    const bool seen = card < dueOf_.size() && dueOf_[card] != kNotSeen;
    if (!seen && nextNew_ < newCards_.size() && newCards_[nextNew_] == card) {
        ++nextNew_;
        ++newToday_;
    } else if (!seen) {
        // A new card out of turn: it leaves the new cards wherever it is.
        const auto at = std::find(newCards_.begin() + static_cast<std::ptrdiff_t>(nextNew_),
                                  newCards_.end(), card);
        if (at != newCards_.end()) {
            newCards_.erase(at);
            ++newToday_;
        }
    }
    AddSeen(card, due);
}

std::size_t DueQueue::DueCount(TimeMs now) const {
    const std::size_t seenDue = SeenDueBefore(dueOf_, now + 1);
    const std::size_t newDue =
        std::min(NewLeft(), static_cast<std::size_t>(std::max(0, newCardsPerDay_ - newToday_)));
    return seenDue + newDue;
}

std::optional<DueQueue::Upcoming> DueQueue::NextDueDay(TimeMs now) const {
    // New cards left over are due tomorrow: today's allowance is spent, or
    // one of them would be due now.
    const bool newTomorrow = NewLeft() > 0 && newCardsPerDay_ > 0;
    const LocalDays days(now, 2);
    TimeMs when = 0;
    if (seen_.empty()) {
        if (!newTomorrow) {
            return std::nullopt;
        }
        when = days.StartOf(1);
    } else {
        when = std::max(seen_.front().first, now);
        if (newTomorrow && when >= days.StartOf(2)) {
            when = days.StartOf(1);
        }
    }
    const TimeMs end = LocalDays(when, 1).StartOf(1);
    std::size_t count = SeenDueBefore(dueOf_, end);
    if (newTomorrow && days.DayOf(when) == 1) {
        count += std::min(NewLeft(), static_cast<std::size_t>(newCardsPerDay_));
    }
    return Upcoming{when, count};
}

std::string NothingDueText(const std::string& study, const std::optional<DueQueue::Upcoming>& next,
                           const std::string& locale) {
    std::string text = "No cards are due in " + study + ".";
    if (next) {
        text += " The next " + std::to_string(next->count) + " are due on " +
                ShortDate(next->day, locale) + ".";
    }
    return text;
}

}  // namespace larkspan
