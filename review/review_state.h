// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "review/review_settings.h"
#include "schedule/card_index.h"
#include "schedule/due_queue.h"
#include "schedule/fsrs.h"
#include "schedule/study_cards.h"

namespace larkspan {

// Everything review mode knows while it is on, beside Form1State: the
// current study's cards, their progress, which card is shown and how far.
// Off, it is empty and nothing of stepping changes.
struct ReviewState {
    bool on = false;
    std::string study;  // the name its progress is kept under, and that is said
    ReviewSettings settings;
    Scheduler scheduler;

    std::vector<StudyCard> cards;
    // The first card of each key. Two cards with one key share one
    // progress, and the queue holds the first.
    CardIndex firstCards;
    // Of the first card of each key, its due time, or kNoProgress (of
    // another card of a key, what the first had when review turned on):
    // the progress itself is read from the store when the card is graded.
    std::vector<TimeMs> due;
    // Of cards that took over the progress of the ones they were edited
    // from while the store could not note it, the keys they took it from.
    std::unordered_map<CardKey, CardKey, CardKeyHash> tookOverFrom;
    DueQueue queue;
    TimeMs dayEnds = 0;  // when the day's allowance of new cards starts again

    std::optional<std::size_t> card;  // the card being shown, none while nothing is due
    std::vector<long> shownLines;     // of that card, as ShownLines gives them
    std::size_t linesShown = 0;       // of them, the question first

    // What a screen reader should say after this event besides the step
    // itself: the due count as review starts, the grade prompt, what a
    // grade did. Each operation sets it afresh; the window announces it.
    std::string announcement;

    // All of the card's lines are shown and it waits for its grade.
    bool AwaitingGrade() const { return card && linesShown >= shownLines.size(); }

    // Whether a card of this key has progress.
    bool HasProgress(const CardKey& key) const {
        const std::optional<std::size_t> first = firstCards.Find(cards, key);
        return first && due[*first] != kNoProgress;
    }
};

}  // namespace larkspan
