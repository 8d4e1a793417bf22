// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/display_text.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace {

TEST(RemovePrefixesTest, RemovesEveryPairInTurn) {
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"Q-How much is 1 + 1", "How much is 1 + 1"},
        {"Q-", ""},
        {"A-1+1 = 2", "1+1 = 2"},
        {"Q-What is an A-grade or P-value?", "What is an grade or value?"},
        {"P-/home/me/Q-A-pics/a.jpg", "/home/me/pics/a.jpg"},
        {"q-lower a-case p-", "q-lower a-case p-"},
        // Pairs are removed in one pass each, Q- first: what a Q- removal
        // joins into an A- is removed by the A- pass, but not the reverse.
        {"QQ--", "Q-"},
        {"AQ--", ""},
        {"QA--", "Q-"},
        {"Q-Q-Q-", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemovePrefixes(c.line), c.shown) << c.line;
    }
}

TEST(UpperCaseTest, FullUnicodeMapping) {
    const struct {
        const char* text;
        const char* upper;
    } cases[] = {
        {"how much is 1 + 1?", "HOW MUCH IS 1 + 1?"},
        {"stra\xC3\x9F"
         "e",
         "STRASSE"},                                               // ß becomes two letters
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},                // été
        {"\xCE\xB1\xCE\xB2\xCE\xB3", "\xCE\x91\xCE\x92\xCE\x93"},  // Greek
        {"5+5=10\xE2\x80\xA6.", "5+5=10\xE2\x80\xA6."},            // nothing to change
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperCase(c.text), c.upper) << c.text;
    }
}

TEST(UpperCaseTest, DoesNotDependOnTheMachinesLocale) {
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
