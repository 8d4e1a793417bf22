// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/card_index.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace larkspan {

namespace {

// Many keys, some of them twice or more, and some that are not there: each
// is found at its first place, a duplicate is no first, and an absent key
// is not found. Keys that fall in one slot follow one another, so the
// table is made of as many keys as it has room for at its fullest.
TEST(CardIndexTest, FindsTheFirstPlaceOfEachKeyAndNothingElse) {
    std::vector<CardKey> keys;
    for (int i = 0; i < 5000; ++i) {
        keys.push_back(KeyOfNormalisedText("q " + std::to_string(i % 3000)));
    }
    // Keys that share their first eight bytes, where the slot is read from.
    CardKey near = keys[7];
    near.bytes[15] ^= 1;
    keys.push_back(near);
    const CardIndex index(keys);
    ASSERT_EQ(index.Size(), keys.size());
    for (std::size_t place = 0; place < keys.size(); ++place) {
        const std::size_t first = place < 5000 ? place % 3000 : place;
        EXPECT_EQ(index.Find(keys, keys[place]), first) << "place " << place;
        EXPECT_EQ(index.IsFirst(place), place == first) << "place " << place;
    }
    for (int i = 3000; i < 3100; ++i) {
        EXPECT_FALSE(index.Find(keys, KeyOfNormalisedText("q " + std::to_string(i))));
    }
    EXPECT_FALSE(CardIndex().Find(keys, keys[0]));
}

}  // namespace

}  // namespace larkspan
