// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/card_index.h"

#include <bit>
#include <cstring>

namespace larkspan {

namespace {

// A key is a hash already: any eight of its bytes spread as well as any.
std::size_t SlotOf(const CardKey& key, std::size_t mask) {
    // Copied out because the key's bytes need not be aligned for a 64-bit read. The mask has to be
    // a power of two less one, so that it keeps the low bits as a slot number.
    std::uint64_t word;
    std::memcpy(&word, key.bytes.data(), sizeof word);
    return static_cast<std::size_t>(word) & mask;
}

}  // namespace

// Open addressing with linear probing. A slot holds a place plus one, which leaves 0 to mean
// empty; three cards get bit_ceil(8) = 8 slots and a mask of 7. Keys are not copied in, so a later
// Find has to be given the same sequence in the same order.
template <typename KeyAt>
void CardIndex::Build(std::size_t count, KeyAt keyAt) {
    // At most half full, so that a miss ends after a slot or two.
    slots_.assign(std::bit_ceil(2 * count + 2), 0);
    first_.assign(count, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t place = 0; place < count; ++place) {
        const CardKey& key = keyAt(place);
        std::size_t slot = SlotOf(key, mask);
        for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
            // A repeated key stops at the slot already taken: the earlier place stays the one
            // found, and first_ stays 0 for the repeat.
            if (keyAt(slots_[slot] - 1) == key) {
                break;
            }
        }
        if (slots_[slot] == 0) {
            // Places are kept in 32 bits, so the count has to stay below 2^32.
            slots_[slot] = static_cast<std::uint32_t>(place + 1);
            first_[place] = 1;
        }
    }
}

template <typename KeyAt>
std::optional<std::size_t> CardIndex::Look(const CardKey& key, KeyAt keyAt) const {
    // Without slots the mask would wrap round to all ones and the probe would read outside the
    // table.
    if (slots_.empty()) {
        return std::nullopt;
    }
    const std::size_t mask = slots_.size() - 1;
    // Ends at the first empty slot, which Build guarantees by making more than twice as many slots
    // as cards.
    for (std::size_t slot = SlotOf(key, mask); slots_[slot] != 0; slot = (slot + 1) & mask) {
        if (keyAt(slots_[slot] - 1) == key) {
            return slots_[slot] - 1;
        }
    }
    return std::nullopt;
}

CardIndex::CardIndex(std::span<const StudyCard> cards) {
    Build(cards.size(), [&](std::size_t place) -> const CardKey& { return cards[place].key; });
}

CardIndex::CardIndex(std::span<const CardKey> keys) {
    Build(keys.size(), [&](std::size_t place) -> const CardKey& { return keys[place]; });
}

std::optional<std::size_t> CardIndex::Find(std::span<const StudyCard> cards,
                                           const CardKey& key) const {
    return Look(key, [&](std::size_t place) -> const CardKey& { return cards[place].key; });
}

std::optional<std::size_t> CardIndex::Find(std::span<const CardKey> keys,
                                           const CardKey& key) const {
    return Look(key, [&](std::size_t place) -> const CardKey& { return keys[place]; });
}

}  // namespace larkspan
