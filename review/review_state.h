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
    // The progress of each key that has any. Two cards with one key share it.
    std::unordered_map<CardKey, CardProgress, CardKeyHash> progress;
    // Of two cards with one key, the first is the one the queue holds.
    std::unordered_map<CardKey, std::size_t, CardKeyHash> firstCardOf;
    DueQueue queue;
    TimeMs dayEnds = 0;  // when the day's allowance of new cards starts again

    std::optional<std::size_t> card;  // the card being shown, none while nothing is due
    std::size_t linesShown = 0;       // of the card's shown lines, the question first

    // What a screen reader should say after this event besides the step
    // itself: the due count as review starts, the grade prompt, what a
    // grade did. Each operation sets it afresh; the window announces it.
    std::string announcement;

    // All of the card's lines are shown and it waits for its grade.
    bool AwaitingGrade() const { return card && linesShown >= cards[*card].shownLines.size(); }
};

}  // namespace larkspan
