// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "schedule/study_cards.h"

namespace larkspan {

// Where in a list of cards (or of keys) the first card of a key is, found
// at once. It holds places, not keys: each lookup is given the list it was
// made of, unchanged since. A hash table of its own, one array of places,
// because a standard map of a hundred thousand keys costs a hundred
// thousand allocations, more than turning review on may take
// (review_on_ratio).
class CardIndex {
public:
    CardIndex() = default;
    explicit CardIndex(std::span<const StudyCard> cards);
    explicit CardIndex(std::span<const CardKey> keys);

    std::optional<std::size_t> Find(std::span<const StudyCard> cards, const CardKey& key) const;
    std::optional<std::size_t> Find(std::span<const CardKey> keys, const CardKey& key) const;

    // Whether the card at `place` is the first of its key in the list.
    bool IsFirst(std::size_t place) const { return first_[place] != 0; }

    std::size_t Size() const { return first_.size(); }

private:
    template <typename KeyAt>
    void Build(std::size_t count, KeyAt keyAt);
    template <typename KeyAt>
    std::optional<std::size_t> Look(const CardKey& key, KeyAt keyAt) const;

    std::vector<std::uint32_t> slots_;  // a place + 1, or 0 for none
    std::vector<std::uint8_t> first_;
};

}  // namespace larkspan
