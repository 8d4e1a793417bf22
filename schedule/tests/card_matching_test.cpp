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

// Similarity is one less the edits over the length of the longer text: "abcde" and "abXde" are one
// edit apart in five characters, so 1 - 1/5 = 0.8. SimilarEnough answers only whether a pair
// reaches a given least, and a pair that lies exactly on it counts as similar.
TEST(CardMatchingTest, SimilarityIsOneLessTheEditDistanceOverTheLongerText) {
    EXPECT_DOUBLE_EQ(Similarity("abcde", "abcde"), 1.0);
    EXPECT_DOUBLE_EQ(Similarity("abcde", "abXde"), 0.8);
    // Two empty texts have no length to divide by, and count as equal.
    EXPECT_DOUBLE_EQ(Similarity("", ""), 1.0);
    EXPECT_DOUBLE_EQ(Similarity("abc", ""), 0.0);
    // Characters, not bytes: one letter of two bytes is one edit.
    EXPECT_DOUBLE_EQ(Similarity("abcdé", "abcde"), 0.8);
    EXPECT_TRUE(SimilarEnough("abcde", "abXde", 0.8));
    // Two edits in five leave 0.6, which is under the least.
    EXPECT_FALSE(SimilarEnough("abcde", "aXXde", 0.8));
    // A least of 1.0 leaves room for no edit at all, so only equal texts reach it.
    EXPECT_TRUE(SimilarEnough("abcde", "abcde", 1.0));
    EXPECT_FALSE(SimilarEnough("abcde", "abcdf", 1.0));
    // No pair can reach a least above 1. The edits it would allow in five characters, 5 * (1 -
    // 1.5), come out below zero, and the answer must still be a plain no.
    EXPECT_FALSE(SimilarEnough("abcde", "vwxyz", 1.5));
}

// Both new water cards are one edit from the one that went, so the place decides: they lie 0 and 3
// places from it. The noble gas card and the last new card share place 5 but hardly any text, and
// stay unmatched: place only settles ties.
TEST(CardMatchingTest, EachCardThatWentGoesToTheMostSimilarNewOneOnly) {
    const std::vector<PlacedCard> gone = {{"q what is water\na h2o", 0},
                                          {"q name a noble gas\na neon", 5}};
    const std::vector<PlacedCard> fresh = {{"q what is watet\na h2o", 0},
                                           {"q what is wated\na h2o", 3},
                                           {"q something else entirely", 5}};
    // The new cards are passed first, then those that went; newCard and goneCard are indices into
    // these two lists, not places in the study.
    const std::vector<CardMatch> matches = MatchEditedCards(fresh, gone);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].goneCard, 0u);
    // Both are one edit away; the one in the same place wins.
    EXPECT_EQ(matches[0].newCard, 0u);
}

// The two cards that went have the same text, so each is one edit from the new one. Their places,
// 1 and 9, are 7 and 1 away from place 8, and the second is taken.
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
    // d[i][j] is the distance between the first i letters of a and the first j of b, so the table
    // needs a row and a column more than there are letters, for the empty beginnings. It counts
    // bytes, which holds for callers whose letters take one byte each.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // From i letters to none takes i removals, and along the first row from none to j letters
    // takes j insertions.
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of a removal, an insertion, and a replacement that costs nothing where
            // the letters agree. All three cells are filled already, as the loops go row by row
            // from the left. For "ab" and "cb" the last cell keeps the 1 of "a" against "c".
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
    }
    return d[a.size()][b.size()];
}

TEST(CardMatchingTest, TheBoundedDistanceIsTheFullOneWhereverItDecides) {
    // A fixed seed, so that a failure comes again on the next run.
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
        // Two empty texts would divide zero by zero, so their similarity is given as 1, as
        // Similarity has it.
        const double plain = longer == 0 ? 1
                                         : 1 - static_cast<double>(PlainEditDistance(a, b)) /
                                                   static_cast<double>(longer);
        ASSERT_DOUBLE_EQ(Similarity(a, b), plain) << a << " " << b;
        for (const double least : {0.5, 0.7, 0.8, 0.9}) {
            // A similarity that equals the least on paper, such as 3 edits in 10 against 0.7, may
            // come out a hair under it in floating point. The margin of 1e-12 absorbs that, and is
            // far smaller than the step between two similarities of texts this short.
            ASSERT_EQ(SimilarEnough(a, b, least), plain >= least - 1e-12)
                << a << " " << b << " " << least;
        }
        // With one card on each side, both in place 0, nothing but the least can keep the pair
        // from matching.
        const std::vector<CardMatch> matches = MatchEditedCards({{a, 0}}, {{b, 0}}, 0.5);
        ASSERT_EQ(matches.size(), plain >= 0.5 - 1e-12 ? 1u : 0u) << a << " " << b;
        if (!matches.empty()) {
            ASSERT_DOUBLE_EQ(matches[0].similarity, plain) << a << " " << b;
        }
    }
}

// The matching as it reads: every pair's similarity worked out in full,
// all of them sorted, and taken in turn while both cards are free.
std::vector<CardMatch> PlainMatching(const std::vector<PlacedCard>& fresh,
                                     const std::vector<PlacedCard>& gone, double least) {
    // A candidate match, and how many places lie between its cards, which orders pairs of equal
    // similarity.
    struct Pair {
        CardMatch match;
        long apart;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        for (std::size_t j = 0; j < gone.size(); ++j) {
            const double similarity = Similarity(fresh[i].text, gone[j].text);
            if (similarity >= least - 1e-12) {
                pairs.push_back(
                    {{i, j, similarity}, std::abs(fresh[i].position - gone[j].position)});
            }
        }
    }
    // The most similar first, then the nearest, then the lower new card, then the lower card that
    // went. No two pairs have the same two indices, so the order is complete and does not hang on
    // how std::sort treats equals.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        if (a.match.similarity != b.match.similarity) {
            return a.match.similarity > b.match.similarity;
        }
        if (a.apart != b.apart) {
            return a.apart < b.apart;
        }
        return std::pair(a.match.newCard, a.match.goneCard) <
               std::pair(b.match.newCard, b.match.goneCard);
    });
    std::vector<bool> freshTaken(fresh.size());
    std::vector<bool> goneTaken(gone.size());
    std::vector<CardMatch> matches;
    // A pair is passed over once either of its cards is taken. If two new cards are 0.9 and 0.8
    // like the same card that went, the first gets it, and the second must do with a later pair or
    // go without.
    for (const Pair& pair : pairs) {
        if (!freshTaken[pair.match.newCard] && !goneTaken[pair.match.goneCard]) {
            freshTaken[pair.match.newCard] = true;
            goneTaken[pair.match.goneCard] = true;
            matches.push_back(pair.match);
        }
    }
    return matches;
}

// Many cards alike, in few letters, many of them in the same places: the
// bounds and the rows must take the pairs in the plain order, ties and all.
TEST(CardMatchingTest, MatchesAsEveryPairWorkedOutInFullWould) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> letter(0, 2);
    // Up to nine cards a side in seven places, so that some must often share a place or lie
    // equally far apart. Either side may also be empty.
    std::uniform_int_distribution<int> count(0, 9);
    std::uniform_int_distribution<long> place(0, 6);
    const auto text = [&] {
        static const char* const kLetters[] = {"a", "b", "\u00e9"};
        std::string made;
        for (int i = length(random); i > 0; --i) {
            made += kLetters[letter(random)];
        }
        return made;
    };
    for (int round = 0; round < 2000; ++round) {
        std::vector<PlacedCard> fresh(static_cast<std::size_t>(count(random)));
        std::vector<PlacedCard> gone(static_cast<std::size_t>(count(random)));
        for (PlacedCard& card : fresh) {
            card = {text(), place(random)};
        }
        for (PlacedCard& card : gone) {
            card = {text(), place(random)};
        }
        for (const double least : {0.5, 0.8}) {
            const std::vector<CardMatch> matches = MatchEditedCards(fresh, gone, least);
            const std::vector<CardMatch> plain = PlainMatching(fresh, gone, least);
            // The sizes are compared first, since the loop below reads both lists by the same
            // index.
            ASSERT_EQ(matches.size(), plain.size()) << "round " << round;
            for (std::size_t i = 0; i < plain.size(); ++i) {
                // The matches must also come in the order in which the plain matching takes them,
                // not merely be the same set.
                ASSERT_EQ(matches[i].newCard, plain[i].newCard) << "round " << round;
                ASSERT_EQ(matches[i].goneCard, plain[i].goneCard) << "round " << round;
                ASSERT_DOUBLE_EQ(matches[i].similarity, plain[i].similarity) << "round " << round;
            }
        }
    }
}

}  // namespace

}  // namespace larkspan
