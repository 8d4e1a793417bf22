// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/line_kind.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassifyLineTest, FirstTwoCharactersDecideExactly) {
    const struct {
        const char* line;
        LineKind kind;
    } cases[] = {
        {"Q-How much is 1 + 1", LineKind::Question},
        {"Q-", LineKind::Question},
        {"A-1+1 = 2", LineKind::Answer},
        {"P-/home/me/pic1.jpg", LineKind::Picture},
        {"MATHEMATICS:", LineKind::Other},
        {"", LineKind::Other},
        {"Q", LineKind::Other},
        {"q-lower case", LineKind::Other},
        {" Q-leading blank", LineKind::Other},
        {"Q:colon", LineKind::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyLine(c.line), c.kind) << c.line;
    }
}

}  // namespace
