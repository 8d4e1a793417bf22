// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/imported_cards.h"

#include <algorithm>

namespace larkspan {

// Keeps tallies by reason and judges whether a card can be written. A tally is a short list
// searched from the front, so reasons keep the order in which they were first met. Adding 0 for a
// new reason stores nothing, which keeps Empty() true and the reason out of the summary.
void Tally::Add(std::string_view what, long count) {
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [&](const auto& item) { return item.first == what; });
    if (found != items_.end()) {
        found->second += count;
    } else if (count != 0) {
        items_.emplace_back(std::string(what), count);
    }
}

void Tally::AddAll(const Tally& other) {
    for (const auto& [what, count] : other.items_) {
        Add(what, count);
    }
}

long Tally::Total() const {
    long total = 0;
    for (const auto& item : items_) {
        total += item.second;
    }
    return total;
}

long Tally::Count(std::string_view what) const {
    for (const auto& item : items_) {
        if (item.first == what) {
            return item.second;
        }
    }
    return 0;
}

ImportedCard TextCard(std::string question, std::vector<std::string> answers) {
    ImportedCard card;
    card.question.push_back(std::move(question));
    card.answers = std::move(answers);
    return card;
}

namespace {

bool HasText(const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find_first_not_of(" \t") != std::string::npos;
    });
}

}  // namespace

bool CardIsComplete(const ImportedCard& card, std::string& why) {
    // Spaces and tabs alone do not count as a question, but a picture without text does. `why` is
    // left untouched when the card passes.
    if (!HasText(card.question) && card.questionPictures.empty()) {
        why = "nothing to ask";
        return false;
    }
    return true;
}

}  // namespace larkspan
