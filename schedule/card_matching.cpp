// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/card_matching.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include <unicode/utf8.h>

namespace larkspan {

namespace {

std::u32string CodePoints(std::string_view text) {
    std::u32string points;
    points.reserve(text.size());
    for (std::int32_t i = 0, length = static_cast<std::int32_t>(text.size()); i < length;) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, length, c);
        points.push_back(static_cast<char32_t>(c < 0 ? 0xfffd : c));
    }
    return points;
}

// The edit distance of a and b, or anything above `most` once it is sure
// to exceed it. Only the diagonal band of cells within `most` of the
// corner can hold a distance of `most` or less, so only those are worked
// out: turning review on for a study with many edited cards is what the
// benchmark's review_on_ratio measures, and it compares every new card
// with every card that went. `rows` is room the caller lends, kept
// between calls.
std::size_t BoundedEditDistance(const std::u32string& a, const std::u32string& b, std::size_t most,
                                std::vector<std::size_t>& rows) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    if ((n > m ? n - m : m - n) > most) {
        return most + 1;
    }
    const std::size_t beyond = most + 1;  // any value above most stands for all of them
    rows.assign(2 * (m + 1), beyond);
    std::size_t* previous = rows.data();
    std::size_t* current = rows.data() + m + 1;
    for (std::size_t j = 0; j <= std::min(m, most); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t first = i > most ? i - most : 1;
        const std::size_t last = std::min(m, i + most);
        current[first - 1] = first == 1 && i <= most ? i : beyond;
        std::size_t rowLeast = current[first - 1];
        for (std::size_t j = first; j <= last; ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            const std::size_t cell =
                std::min({previous[j] + 1, current[j - 1] + 1, substitution, beyond});
            current[j] = cell;
            rowLeast = std::min(rowLeast, cell);
        }
        if (last < m) {
            current[last + 1] = beyond;
        }
        if (rowLeast > most) {
            return beyond;
        }
        std::swap(previous, current);
    }
    return previous[m];
}

// The distance, in whole characters, that Similarity may reach `least`
// within: 1 - d / longer >= least, so d <= (1 - least) * longer, with a
// hair of slack for the fraction that 0.8 cannot be exactly. Nothing when
// not even two equal texts would do.
std::optional<std::size_t> MostDistance(std::size_t longer, double least) {
    const double slack = (1 - least) * static_cast<double>(longer) + 1e-9;
    if (slack < 0) {
        return std::nullopt;  // more alike than alike can be
    }
    return static_cast<std::size_t>(std::floor(slack));
}

// How many of each character a text has, for a bound of its edit distance
// to another: one edit takes at most one character away and puts at most
// one in, so it takes at least as many edits as the characters one text
// has beyond the other. The characters are counted by their code point
// modulo 128, which counts ASCII apart and lets others share, and each
// count stops at 255, so that a pair is compared in a few instructions;
// both only lower the bound.
class CharacterCounts {
public:
    explicit CharacterCounts(const std::u32string& text) : size_(text.size()) {
        for (const char32_t c : text) {
            std::uint8_t& count = counts_[c % counts_.size()];
            count = static_cast<std::uint8_t>(count + (count < 255));
        }
    }

    std::size_t LeastDistance(const CharacterCounts& other) const {
        unsigned apart = 0;
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            apart += static_cast<unsigned>(
                std::abs(static_cast<int>(counts_[i]) - static_cast<int>(other.counts_[i])));
        }
        // `apart` is what one has beyond the other plus the other way
        // round; their difference is the difference of the sizes.
        const std::size_t sizes = size_ > other.size_ ? size_ - other.size_ : other.size_ - size_;
        return (apart + sizes) / 2;
    }

private:
    std::array<std::uint8_t, 128> counts_{};
    std::size_t size_;
};

}  // namespace

double Similarity(std::string_view a, std::string_view b) {
    const std::u32string x = CodePoints(a);
    const std::u32string y = CodePoints(b);
    const std::size_t longer = std::max(x.size(), y.size());
    if (longer == 0) {
        return 1;
    }
    std::vector<std::size_t> rows;
    const std::size_t distance = BoundedEditDistance(x, y, longer, rows);
    return 1 - static_cast<double>(distance) / static_cast<double>(longer);
}

bool SimilarEnough(std::string_view a, std::string_view b, double least) {
    const std::u32string x = CodePoints(a);
    const std::u32string y = CodePoints(b);
    const std::size_t longer = std::max(x.size(), y.size());
    if (longer == 0) {
        return true;
    }
    const std::optional<std::size_t> most = MostDistance(longer, least);
    std::vector<std::size_t> rows;
    return most && BoundedEditDistance(x, y, *most, rows) <= *most;
}

std::vector<CardMatch> MatchEditedCards(const std::vector<PlacedCard>& newCards,
                                        const std::vector<PlacedCard>& goneCards, double least) {
    // The pairs are taken most similar first. Working out the edit
    // distance of every pair is most of what turning review on costs once
    // many cards were edited (review_on_ratio), and most pairs are never
    // needed: a card's own edited self takes it first. So each pair starts
    // with a bound of its similarity that costs little, and comes up in
    // the order of its bound; only a pair that comes up first is worked out
    // exactly, and goes back in at its true place. A pair that comes up
    // exactly is as similar as any left can be, which is the order a full
    // sort of the exact similarities gives. The pairs of each new card are
    // kept in a row of their own, best first, and only the best of each
    // row competes: a row that has matched goes whole.
    struct Candidate {
        double similarity = 0;
        long apart = 0;
        std::size_t goneCard = 0;
        std::size_t bound = 0;  // the least distance it can have
        std::size_t most = 0;   // the most it may have and still match
        bool exact = false;
    };
    // Within a row, whether `a` ranks above `b`.
    const auto above = [](const Candidate& a, const Candidate& b) {
        if (a.similarity != b.similarity) {
            return a.similarity > b.similarity;
        }
        if (a.apart != b.apart) {
            return a.apart < b.apart;
        }
        return a.goneCard < b.goneCard;
    };
    std::vector<std::u32string> goneTexts;
    std::vector<CharacterCounts> goneCounts;
    goneTexts.reserve(goneCards.size());
    goneCounts.reserve(goneCards.size());
    for (const PlacedCard& card : goneCards) {
        goneTexts.push_back(CodePoints(card.text));
        goneCounts.emplace_back(goneTexts.back());
    }
    std::vector<std::u32string> newTexts;
    newTexts.reserve(newCards.size());
    std::vector<std::vector<Candidate>> rows(newCards.size());
    for (std::size_t i = 0; i < newCards.size(); ++i) {
        newTexts.push_back(CodePoints(newCards[i].text));
        const CharacterCounts counts(newTexts.back());
        for (std::size_t j = 0; j < goneCards.size(); ++j) {
            const std::size_t longer = std::max(newTexts[i].size(), goneTexts[j].size());
            const long apart = std::abs(newCards[i].position - goneCards[j].position);
            if (longer == 0) {
                rows[i].push_back({1.0, apart, j, 0, 0, true});
                continue;
            }
            const std::optional<std::size_t> most = MostDistance(longer, least);
            if (!most) {
                continue;
            }
            const std::size_t bound = counts.LeastDistance(goneCounts[j]);
            if (bound > *most) {
                continue;
            }
            rows[i].push_back({1 - static_cast<double>(bound) / static_cast<double>(longer), apart,
                               j, bound, *most, false});
        }
        std::sort(rows[i].begin(), rows[i].end(), above);
    }
    // The rows by their best, and of equal ones the first new card.
    std::vector<std::size_t> heads(newCards.size());
    const auto rowBelow = [&](std::size_t a, std::size_t b) {
        const Candidate& x = rows[a][heads[a]];
        const Candidate& y = rows[b][heads[b]];
        if (x.similarity != y.similarity || x.apart != y.apart) {
            return above(y, x);
        }
        return a != b ? a > b : x.goneCard > y.goneCard;
    };
    std::vector<std::size_t> queue;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].empty()) {
            queue.push_back(i);
        }
    }
    std::make_heap(queue.begin(), queue.end(), rowBelow);
    std::vector<bool> goneTaken(goneCards.size());
    std::vector<CardMatch> matches;
    std::vector<std::size_t> distances;
    while (!queue.empty()) {
        std::pop_heap(queue.begin(), queue.end(), rowBelow);
        const std::size_t i = queue.back();
        queue.pop_back();
        std::vector<Candidate>& row = rows[i];
        Candidate& best = row[heads[i]];
        if (best.exact && !goneTaken[best.goneCard]) {
            goneTaken[best.goneCard] = true;
            matches.push_back({i, best.goneCard, best.similarity});
            continue;
        }
        if (goneTaken[best.goneCard]) {
            ++heads[i];
        } else {
            const std::u32string& a = newTexts[i];
            const std::u32string& b = goneTexts[best.goneCard];
            // Most often the bound is the distance, which the band of the
            // bound alone finds, a few cells a row.
            std::size_t distance = BoundedEditDistance(a, b, best.bound, distances);
            if (distance > best.bound) {
                distance = BoundedEditDistance(a, b, best.most, distances);
            }
            if (distance > best.most) {
                ++heads[i];
            } else {
                best.similarity = 1 - static_cast<double>(distance) /
                                          static_cast<double>(std::max(a.size(), b.size()));
                best.exact = true;
                // Down the row to its place among the bounds below it.
                for (std::size_t k = heads[i]; k + 1 < row.size() && above(row[k + 1], row[k]);
                     ++k) {
                    std::swap(row[k], row[k + 1]);
                }
            }
        }
        if (heads[i] < row.size()) {
            queue.push_back(i);
            std::push_heap(queue.begin(), queue.end(), rowBelow);
        }
    }
    return matches;
}

}  // namespace larkspan
