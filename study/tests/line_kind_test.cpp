// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/line_kind.h"

#include <gtest/gtest.h>

#include "testing/row_name.h"

namespace larkspan {

namespace {

struct KindCase {
    const char* name;
    const char* line;
    LineKind kind;
};

class ClassifyLineTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ClassifyLineTest, FirstTwoCharactersDecideExactly) {
    EXPECT_EQ(ClassifyLine(GetParam().line), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyLineTest,
    ::testing::Values(KindCase{"question", "Q-How much is 1 + 1", LineKind::Question},
                      KindCase{"question_with_no_text", "Q-", LineKind::Question},
                      KindCase{"answer", "A-1+1 = 2", LineKind::Answer},
                      KindCase{"picture", "P-/home/me/pic1.jpg", LineKind::Picture},
                      KindCase{"title", "MATHEMATICS:", LineKind::Other},
                      KindCase{"blank_line", "", LineKind::Other},
                      KindCase{"one_letter", "Q", LineKind::Other},
                      KindCase{"lower_case_prefix", "q-lower case", LineKind::Other},
                      KindCase{"leading_blank", " Q-leading blank", LineKind::Other},
                      KindCase{"colon_for_hyphen", "Q:colon", LineKind::Other}),
    RowName());

}  // namespace

}  // namespace larkspan
