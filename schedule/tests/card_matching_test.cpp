// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/card_matching.h"

#include <gtest/gtest.h>

namespace larkspan {

namespace {

TEST(CardMatchingTest, SimilarityIsOneLessTheEditDistanceOverTheLongerText) {
    EXPECT_DOUBLE_EQ(Similarity("abcde", "abcde"), 1.0);
    EXPECT_DOUBLE_EQ(Similarity("abcde", "abXde"), 0.8);
    EXPECT_DOUBLE_EQ(Similarity("", ""), 1.0);
    EXPECT_DOUBLE_EQ(Similarity("abc", ""), 0.0);
    // Characters, not bytes: one letter of two bytes is one edit.
    EXPECT_DOUBLE_EQ(Similarity("abcdé", "abcde"), 0.8);
    EXPECT_TRUE(SimilarEnough("abcde", "abXde", 0.8));
    EXPECT_FALSE(SimilarEnough("abcde", "aXXde", 0.8));
    EXPECT_TRUE(SimilarEnough("abcde", "abcde", 1.0));
    EXPECT_FALSE(SimilarEnough("abcde", "abcdf", 1.0));
    EXPECT_FALSE(SimilarEnough("abcde", "vwxyz", 1.5));
}

TEST(CardMatchingTest, EachCardThatWentGoesToTheMostSimilarNewOneOnly) {
    const std::vector<PlacedCard> gone = {{"q what is water\na h2o", 0},
                                          {"q name a noble gas\na neon", 5}};
    const std::vector<PlacedCard> fresh = {{"q what is watet\na h2o", 0},
                                           {"q what is wated\na h2o", 3},
                                           {"q something else entirely", 5}};
    const std::vector<CardMatch> matches = MatchEditedCards(fresh, gone);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].goneCard, 0u);
    // Both are one edit away; the one in the same place wins.
    EXPECT_EQ(matches[0].newCard, 0u);
}

TEST(CardMatchingTest, OfEquallySimilarCardsTheNearestPlaceWins) {
    const std::vector<PlacedCard> gone = {{"q card\na one", 1}, {"q card\na one", 9}};
    const std::vector<PlacedCard> fresh = {{"q card\na onE", 8}};
    const std::vector<CardMatch> matches = MatchEditedCards(fresh, gone);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].goneCard, 1u);
}

}  // namespace

}  // namespace larkspan
