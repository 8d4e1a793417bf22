// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstdint>
#include <span>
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
//
// A card holds where it lies and its key, not its lines or its text, which
// ShownLines and NormalisedCardText give when they are wanted: review
// turns on for every card of a study at once, and a vector and a string
// of each of a hundred thousand cards cost more than their keys
// (review_on_ratio).
struct StudyCard {
    long questionLine = 0;  // in List1
    long endLine = 0;       // one past its last answer or picture, in List1
    CardKey key;
};

// The cards of a study in its order. The first walks the list's own
// selection through it and puts it back as it was; the second walks a copy.
std::vector<StudyCard> CardsOf(LineList& lines);
std::vector<StudyCard> CardsOf(const LineList& lines);

// Review notes a study's cards by parts of this many.
inline constexpr std::size_t kCardsPerPart = 128;

// The lines of each run of this many cards have a print, so that a run
// whose lines are as they were has the keys it had without their being
// worked out again.
inline constexpr std::size_t kCardsPerPrint = 16;
static_assert(kCardsPerPart % kCardsPerPrint == 0);

// A hash of the lines of a run of cards as the study holds them, before
// anything is normalised, and of how many cards they make: runs with the
// same print have the same lines, and so the same keys. 128 bits, as a
// key has.
struct LinesPrint {
    std::array<std::uint8_t, 16> bytes{};

    friend bool operator==(const LinesPrint&, const LinesPrint&) = default;
};

// What review noted of a study's cards: their keys in their order, and the
// print of each run of kCardsPerPrint.
struct KnownCards {
    std::span<const CardKey> keys;
    std::span<const LinesPrint> prints;
};

struct StudyCards {
    std::vector<StudyCard> cards;
    std::vector<LinesPrint> prints;  // of each run of kCardsPerPrint cards
};

// The cards of a study as CardsOf gives them, and the prints of their
// runs. A run whose print `known` has in the same place has its keys from
// there; the keys of the others are worked out. It walks the list's own
// selection and puts it back.
StudyCards ReadStudyCards(LineList& lines, const KnownCards& known = {});

// The lines the card shows, in List1: its question, then each answer and
// picture, in order.
std::vector<long> ShownLines(const LineList& lines, const StudyCard& card);

// The card's text as its key reads it: each line with its markers removed,
// its letter case folded and each run of blanks made one, trimmed, and
// marked with its kind, one line after another.
std::string NormalisedCardText(const LineList& lines, const StudyCard& card);

// One line as NormalisedCardText writes it, without its kind.
void AppendNormalisedLine(std::string_view line, std::string& out);

CardKey KeyOfNormalisedText(std::string_view text);

// The key of each of `texts`, as KeyOfNormalisedText gives it, into `keys`
// (as many), four texts side by side: some 1.6 times as quick as one after
// another.
void KeysOfNormalisedTexts(std::span<const std::string_view> texts, std::span<CardKey> keys);

}  // namespace larkspan
