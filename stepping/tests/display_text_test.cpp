// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/display_text.h"

#include <gtest/gtest.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>

#include "testing/row_name.h"

namespace larkspan {

namespace {

// A text and what the display makes of it.
struct ShownCase {
    const char* name;
    const char* text;
    const char* shown;
};

class RemovePrefixesTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(RemovePrefixesTest, RemovesEveryPairInTurn) {
    EXPECT_EQ(RemovePrefixes(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RemovePrefixesTest,
    ::testing::Values(ShownCase{"question", "Q-How much is 1 + 1", "How much is 1 + 1"},
                      ShownCase{"prefix_alone", "Q-", ""},
                      ShownCase{"answer", "A-1+1 = 2", "1+1 = 2"},
                      ShownCase{"pairs_further_on_go_too", "Q-What is an A-grade or P-value?",
                                "What is an grade or value?"},
                      ShownCase{"picture_path_loses_its_pairs", "P-/home/me/Q-A-pics/a.jpg",
                                "/home/me/pics/a.jpg"},
                      ShownCase{"lower_case_pairs_stay", "q-lower a-case p-", "q-lower a-case p-"},
                      // Pairs are removed in one pass each, Q- first: what a Q- removal
                      // joins into an A- is removed by the A- pass, but not the reverse.
                      ShownCase{"a_q_removal_leaves_a_q_pair", "QQ--", "Q-"},
                      ShownCase{"a_q_removal_joins_an_a_pair", "AQ--", ""},
                      ShownCase{"an_a_removal_joins_a_q_pair_too_late", "QA--", "Q-"},
                      ShownCase{"pairs_one_after_another", "Q-Q-Q-", ""}),
    RowName());

class UpperCaseTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(UpperCaseTest, FullUnicodeMapping) {
    EXPECT_EQ(UpperCase(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpperCaseTest,
    ::testing::Values(ShownCase{"ascii", "how much is 1 + 1?", "HOW MUCH IS 1 + 1?"},
                      ShownCase{"sharp_s_becomes_two_letters",
                                "stra\xC3\x9F"
                                "e",
                                "STRASSE"},
                      ShownCase{"accented_letters", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
                      ShownCase{"greek", "\xCE\xB1\xCE\xB2\xCE\xB3", "\xCE\x91\xCE\x92\xCE\x93"},
                      ShownCase{"nothing_to_change", "5+5=10\xE2\x80\xA6.", "5+5=10\xE2\x80\xA6."},
                      ShownCase{"empty", "", ""}),
    RowName());

// Text of ASCII alone takes a shortcut of its own past ICU: it must give what
// ICU gives, for every character.
TEST(UpperCaseAsciiTest, GivesWhatIcuGives) {
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
    }
    std::string icu;
    icu::StringByteSink<std::string> sink(&icu);
    UErrorCode error = U_ZERO_ERROR;
    icu::CaseMap::utf8ToUpper("", 0, icu::StringPiece(ascii.data(), int32_t(ascii.size())), sink,
                              nullptr, error);
    ASSERT_TRUE(U_SUCCESS(error));
    EXPECT_EQ(UpperCase(ascii), icu);
    EXPECT_EQ(UpperCase("\xC3\xA9" + ascii), "\xC3\x89" + icu);  // the same text through ICU
}

TEST(UpperCaseLocaleTest, DoesNotDependOnTheMachinesLocale) {
    UErrorCode error = U_ZERO_ERROR;
    const icu::Locale saved = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("tr"), error);
    const std::string ascii = UpperCase("istanbul");
    const std::string mixed = UpperCase("istanbul \xC3\xA9");
    icu::Locale::setDefault(saved, error);
    EXPECT_EQ(ascii, "ISTANBUL");
    EXPECT_EQ(mixed, "ISTANBUL \xC3\x89");  // no dotted capital I
}

}  // namespace

}  // namespace larkspan
