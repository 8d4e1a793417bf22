// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

// When a study comes back with cards that have no progress while cards it
// had before are gone, the new ones are most likely the old ones edited: a
// typo fixed, an answer added. Each new card takes over the progress of the
// most similar card that went, if it is similar enough; a question written
// anew is another card and starts afresh.

// How alike two normalised card texts are: 1 less their edit distance (in
// characters) over the longer one's length. Two empty texts are alike.
double Similarity(std::string_view a, std::string_view b);

// Whether Similarity(a, b) reaches `least`, stopping as soon as it cannot.
bool SimilarEnough(std::string_view a, std::string_view b, double least);

inline constexpr double kLeastSimilarity = 0.80;

// A card by its normalised text and its place among the study's cards.
struct PlacedCard {
    std::string text;
    long position = 0;
};

struct CardMatch {
    std::size_t newCard = 0;   // index into the new cards
    std::size_t goneCard = 0;  // index into the cards that went
    double similarity = 0;
};

// Pairs new cards with cards that went, each with at most one: the most
// similar pairs first, and of equally similar ones the pair whose places
// are nearest. A pair less similar than `least` is no match.
std::vector<CardMatch> MatchEditedCards(const std::vector<PlacedCard>& newCards,
                                        const std::vector<PlacedCard>& goneCards,
                                        double least = kLeastSimilarity);

}  // namespace larkspan
