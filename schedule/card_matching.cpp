// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/card_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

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
// to exceed it.
std::size_t BoundedEditDistance(const std::u32string& a, const std::u32string& b,
                                std::size_t most) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    if ((n > m ? n - m : m - n) > most) {
        return most + 1;
    }
    std::vector<std::size_t> previous(m + 1);
    std::vector<std::size_t> current(m + 1);
    for (std::size_t j = 0; j <= m; ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = i;
        std::size_t rowLeast = current[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
            rowLeast = std::min(rowLeast, current[j]);
        }
        if (rowLeast > most) {
            return most + 1;
        }
        std::swap(previous, current);
    }
    return previous[m];
}

}  // namespace

double Similarity(std::string_view a, std::string_view b) {
    const std::u32string x = CodePoints(a);
    const std::u32string y = CodePoints(b);
    const std::size_t longer = std::max(x.size(), y.size());
    if (longer == 0) {
        return 1;
    }
    const std::size_t distance = BoundedEditDistance(x, y, longer);
    return 1 - static_cast<double>(distance) / static_cast<double>(longer);
}

bool SimilarEnough(std::string_view a, std::string_view b, double least) {
    const std::u32string x = CodePoints(a);
    const std::u32string y = CodePoints(b);
    const std::size_t longer = std::max(x.size(), y.size());
    if (longer == 0) {
        return true;
    }
    // 1 - d / longer >= least, so d <= (1 - least) * longer; a hair of slack
    // for the fraction that 0.8 cannot be exactly.
    const double slack = (1 - least) * static_cast<double>(longer) + 1e-9;
    if (slack < 0) {
        return false;  // more alike than alike can be
    }
    const auto most = static_cast<std::size_t>(std::floor(slack));
    return BoundedEditDistance(x, y, most) <= most;
}

std::vector<CardMatch> MatchEditedCards(const std::vector<PlacedCard>& newCards,
                                        const std::vector<PlacedCard>& goneCards, double least) {
    struct Candidate {
        CardMatch match;
        long apart = 0;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < newCards.size(); ++i) {
        for (std::size_t j = 0; j < goneCards.size(); ++j) {
            if (!SimilarEnough(newCards[i].text, goneCards[j].text, least)) {
                continue;
            }
            candidates.push_back({{i, j, Similarity(newCards[i].text, goneCards[j].text)},
                                  std::abs(newCards[i].position - goneCards[j].position)});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.match.similarity != b.match.similarity) {
            return a.match.similarity > b.match.similarity;
        }
        if (a.apart != b.apart) {
            return a.apart < b.apart;
        }
        return std::pair(a.match.newCard, a.match.goneCard) <
               std::pair(b.match.newCard, b.match.goneCard);
    });
    std::vector<bool> newTaken(newCards.size());
    std::vector<bool> goneTaken(goneCards.size());
    std::vector<CardMatch> matches;
    for (const Candidate& candidate : candidates) {
        if (newTaken[candidate.match.newCard] || goneTaken[candidate.match.goneCard]) {
            continue;
        }
        newTaken[candidate.match.newCard] = true;
        goneTaken[candidate.match.goneCard] = true;
        matches.push_back(candidate.match);
    }
    return matches;
}

}  // namespace larkspan
