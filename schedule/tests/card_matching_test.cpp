// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/card_matching.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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

// The edit distance worked out in full, cell by cell, to hold the banded one
// that the matching uses to: texts of a few letters, so that edits of every
// kind and length fall on either side of the bound.
std::size_t PlainEditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
    }
    return d[a.size()][b.size()];
}

TEST(CardMatchingTest, TheBoundedDistanceIsTheFullOneWhereverItDecides) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 14);
    std::uniform_int_distribution<int> letter(0, 2);
    const auto text = [&] {
        std::string made(static_cast<std::size_t>(length(random)), 'a');
        for (char& c : made) {
            c = static_cast<char>('a' + letter(random));
        }
        return made;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = text();
        const std::string b = text();
        const std::size_t longer = std::max(a.size(), b.size());
        const double plain = longer == 0 ? 1
                                         : 1 - static_cast<double>(PlainEditDistance(a, b)) /
                                                   static_cast<double>(longer);
        ASSERT_DOUBLE_EQ(Similarity(a, b), plain) << a << " " << b;
        for (const double least : {0.5, 0.7, 0.8, 0.9}) {
            ASSERT_EQ(SimilarEnough(a, b, least), plain >= least - 1e-12)
                << a << " " << b << " " << least;
        }
        const std::vector<CardMatch> matches = MatchEditedCards({{a, 0}}, {{b, 0}}, 0.5);
        ASSERT_EQ(matches.size(), plain >= 0.5 - 1e-12 ? 1u : 0u) << a << " " << b;
        if (!matches.empty()) {
            ASSERT_DOUBLE_EQ(matches[0].similarity, plain) << a << " " << b;
        }
    }
}

}  // namespace

}  // namespace larkspan
