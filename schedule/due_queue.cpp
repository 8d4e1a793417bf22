// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/due_queue.h"

#include <algorithm>
#include <functional>

#include "schedule/calendar.h"

namespace larkspan {

// Hands out cards in order of need and keeps count of the day's new ones. Seen cards lie in two
// vectors: seen_, a heap with the soonest on top, and later_, unordered but for laterFirst_, the
// place of its soonest. First compares the two, Next falls back on newCards_ when nothing seen is
// due, and Graded takes the card out and puts it back under its new time. Whatever changes later_
// must leave it empty or laterFirst_ right, since First trusts that index.
DueQueue::DueQueue(int newCardsPerDay, int newToday)
    : newCardsPerDay_(newCardsPerDay), newToday_(newToday) {}

void DueQueue::AddSeen(std::size_t card, TimeMs due) {
    // Taking the card out first keeps one entry for each card, so adding it again just moves its
    // due time.
    TakeSeen(card);
    seen_.emplace_back(due, card);
    // The standard heap has its greatest on top; std::greater turns that round. Of cards due at
    // the same time, the lower index comes first.
    std::push_heap(seen_.begin(), seen_.end(), std::greater<>());
}

void DueQueue::AddSeen(std::vector<Entry> cards, TimeMs soon) {
    // What was put off before is put in order now: one list of later cards
    // keeps its first. The later ones stay where they are, in `cards`.
    OrderLater();
    // The later cards go to the front, so cutting off the tail leaves them in place and the vector
    // can be moved into later_ whole.
    const auto soonOnes = std::partition(cards.begin(), cards.end(),
                                         [&](const Entry& entry) { return entry.first >= soon; });
    seen_.insert(seen_.end(), soonOnes, cards.end());
    cards.erase(soonOnes, cards.end());
    later_ = std::move(cards);
    // With no later cards this is 0, which First does not read while later_ is empty.
    laterFirst_ =
        static_cast<std::size_t>(std::min_element(later_.begin(), later_.end()) - later_.begin());
    std::make_heap(seen_.begin(), seen_.end(), std::greater<>());
}

// Leaves laterFirst_ stale, which does no harm once later_ is empty.
void DueQueue::OrderLater() {
    if (!later_.empty()) {
        seen_.insert(seen_.end(), later_.begin(), later_.end());
        later_.clear();
        std::make_heap(seen_.begin(), seen_.end(), std::greater<>());
    }
}

std::optional<DueQueue::Entry> DueQueue::First() const {
    if (later_.empty()) {
        return seen_.empty() ? std::nullopt : std::optional(seen_.front());
    }
    return seen_.empty() ? later_[laterFirst_] : std::min(seen_.front(), later_[laterFirst_]);
}

bool DueQueue::TakeSeen(std::size_t card) {
    const std::optional<Entry> first = First();
    // The comparison with the top tells whether the first card came from the heap; if it came from
    // later_, the search below finds it.
    if (first && first->second == card && !seen_.empty() && seen_.front() == *first) {
        std::pop_heap(seen_.begin(), seen_.end(), std::greater<>());
        seen_.pop_back();
        return true;
    }
    const auto isCard = [&](const Entry& entry) { return entry.second == card; };
    if (const auto at = std::find_if(later_.begin(), later_.end(), isCard); at != later_.end()) {
        later_.erase(at);
        // The erased card may have been the first, or have stood before it, so laterFirst_ no
        // longer holds. Moving the rest into the heap does away with the need for it.
        OrderLater();
        return true;
    }
    // Out of turn: looked for.
    if (const auto at = std::find_if(seen_.begin(), seen_.end(), isCard); at != seen_.end()) {
        seen_.erase(at);
        // Erasing from the middle shifts the entries behind it and breaks the heap order.
        std::make_heap(seen_.begin(), seen_.end(), std::greater<>());
        return true;
    }
    return false;
}

void DueQueue::AddNew(std::size_t card) {
    newCards_.push_back(card);
}

namespace {

// The cards of `seen` that are due before `end`.
std::size_t DueBefore(const std::vector<std::pair<TimeMs, std::size_t>>& seen, TimeMs end) {
    // A heap is not sorted, so every entry is looked at.
    return static_cast<std::size_t>(std::count_if(
        seen.begin(), seen.end(), [&](const auto& entry) { return entry.first < end; }));
}

}  // namespace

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
    // This comes first so that a card seen before uses up none of the allowance.
    if (TakeSeen(card)) {
        // Seen before: it goes in again below.
    } else if (nextNew_ < newCards_.size() && newCards_[nextNew_] == card) {
        // Cards already begun stay in front of nextNew_; moving the index spares shifting the
        // rest.
        ++nextNew_;
        ++newToday_;
    } else {
        // A new card out of turn: it leaves the new cards wherever it is.
        const auto at = std::find(newCards_.begin() + static_cast<std::ptrdiff_t>(nextNew_),
                                  newCards_.end(), card);
        if (at != newCards_.end()) {
            // The card lies behind nextNew_, so the index still names the same next card.
            newCards_.erase(at);
            ++newToday_;
        }
    }
    seen_.emplace_back(due, card);
    std::push_heap(seen_.begin(), seen_.end(), std::greater<>());
}

std::size_t DueQueue::DueCount(TimeMs now) const {
    // DueBefore leaves out its end, so now + 1 counts a card due exactly now, as Next does.
    const std::size_t seenDue = DueBefore(seen_, now + 1) + DueBefore(later_, now + 1);
    // The allowance may be lowered below what was begun today: 10 less 20 counts as 0, not as a
    // huge unsigned number.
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
        // An overdue card counts as due now, so the day named is not in the past.
        when = std::max(first->first, now);
        // A card due in three days gives way to tomorrow's new cards.
        if (newTomorrow && when >= days.StartOf(2)) {
            when = days.StartOf(1);
        }
    }
    const TimeMs end = LocalDays(when, 1).StartOf(1);
    std::size_t count = DueBefore(seen_, end) + DueBefore(later_, end);
    if (newTomorrow && days.DayOf(when) == 1) {
        // Tomorrow has the whole allowance, whatever was begun today.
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
