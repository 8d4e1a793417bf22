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

void DueQueue::AddSeen(std::vector<Entry> cards, TimeMs soon) {
    std::size_t last = 0;
    for (const Entry& entry : cards) {
        last = std::max(last, entry.second);
    }
    if (!cards.empty() && dueOf_.size() <= last) {
        dueOf_.resize(last + 1, kNotSeen);
    }
    for (const auto& [due, card] : cards) {
        dueOf_[card] = due;
    }
    // What was put off before is put in order now: one list of later cards
    // keeps its first.
    seen_.insert(seen_.end(), later_.begin(), later_.end());
    later_.clear();
    for (const Entry& entry : cards) {
        if (entry.first < soon) {
            seen_.push_back(entry);
        } else {
            if (later_.empty() || entry < laterFirst_) {
                laterFirst_ = entry;
            }
            later_.push_back(entry);
        }
    }
    std::make_heap(seen_.begin(), seen_.end(), std::greater<>());
    DropStale();
}

std::optional<DueQueue::Entry> DueQueue::First() const {
    if (seen_.empty()) {
        return later_.empty() ? std::nullopt : std::optional(laterFirst_);
    }
    return later_.empty() ? seen_.front() : std::min(seen_.front(), laterFirst_);
}

void DueQueue::DropStale() {
    if (!later_.empty() && !Current(laterFirst_)) {
        seen_.insert(seen_.end(), later_.begin(), later_.end());
        later_.clear();
        std::make_heap(seen_.begin(), seen_.end(), std::greater<>());
    }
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
    if (const std::optional<Entry> first = First(); first && first->first <= now) {
        return first->second;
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
    if (const std::optional<Entry> first = First(); !first) {
        if (!newTomorrow) {
            return std::nullopt;
        }
        when = days.StartOf(1);
    } else {
        when = std::max(first->first, now);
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
