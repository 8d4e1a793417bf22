// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "lettering/qt_text.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/row_name.h"

namespace larkspan {

namespace {

// Text cut to what a control shows: at most `most` UTF-16 units, then "…".
struct CutCase {
    const char* name;
    std::string text;
    qsizetype most;
    QString shown;
};

class ToDisplayTextTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(ToDisplayTextTest, CutsToWhatIsShown) {
    EXPECT_EQ(ToDisplayText(GetParam().text, GetParam().most), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToDisplayTextTest,
    ::testing::Values(
        CutCase{"short_text_is_whole", "T\r\nQ", 10, QStringLiteral("T\nQ")},
        CutCase{"long_text_ends_in_an_ellipsis", "abcdef", 3, QStringLiteral("abc\u2026")},
        CutCase{"exactly_as_long_is_whole", "abc", 3, QStringLiteral("abc")},
        // U+1F600 is two units: the cut goes before it, not through it.
        CutCase{"a_character_beyond_ffff_is_not_split", "ab\xF0\x9F\x98\x80", 3,
                QStringLiteral("ab\u2026")},
        // The decoder drops a byte order mark at the start: it takes no unit.
        CutCase{"a_leading_byte_order_mark_takes_no_unit",
                "\xEF\xBB\xBF\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3,
                QString::fromUtf8("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC")},
        CutCase{"three_byte_letters_are_counted_as_one",
                "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3,
                QString::fromUtf8("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x80\xA6")}),
    RowName());

}  // namespace

}  // namespace larkspan
