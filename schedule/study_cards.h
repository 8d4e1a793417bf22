// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "study/line_list.h"

namespace larkspan {

// A card's key: a hash of its normalised text, so that its progress follows
// the card wherever it moves, within its study or to another. Two cards
// with the same text have the same key and so share one progress: what is
// learned of one is learned of the other.
//
// The key is kept in the progress database, so the normalisation and the
// hash are part of its format: a change to either makes every card new.
// A test pins the key of a known card.
struct CardKey {
    std::array<std::uint8_t, 16> bytes{};

    friend bool operator==(const CardKey&, const CardKey&) = default;
    friend auto operator<=>(const CardKey&, const CardKey&) = default;

    std::string Hex() const;
};

struct CardKeyHash {
    std::size_t operator()(const CardKey& key) const {
        std::size_t value = 0;
        for (int i = 0; i < 8; ++i) {
            value = (value << 8) | key.bytes[static_cast<std::size_t>(i)];
        }
        return value;
    }
};

// A question with the answers and pictures that follow it, up to the next
// question. The title and whatever comes before the first question belong
// to no card; a blank or unmarked line inside a card shows nothing and is
// no part of it.
struct StudyCard {
    long questionLine = 0;         // in List1
    std::vector<long> shownLines;  // the question, then each answer and picture, in order
    std::string text;              // normalised, as NormalisedCardText gives it
    CardKey key;
};

// The cards of a study in its order.
std::vector<StudyCard> CardsOf(const LineList& lines);

// The card's text as its key reads it: each line with its markers removed,
// its letter case folded and each run of blanks made one, trimmed, and
// marked with its kind, one line after another.
std::string NormalisedCardText(const LineList& lines, const StudyCard& card);

// One line as NormalisedCardText writes it, without its kind.
void AppendNormalisedLine(std::string_view line, std::string& out);

CardKey KeyOfNormalisedText(std::string_view text);

}  // namespace larkspan
