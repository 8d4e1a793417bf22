// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/study_cards.h"

#include <string>

#include <gtest/gtest.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "stepping/display_text.h"
#include "testing/row_name.h"

namespace larkspan {

namespace {

LineList ListOf(std::initializer_list<std::string_view> lines) {
    LineList list;
    for (const std::string_view line : lines) {
        list.Append(line);
    }
    return list;
}

TEST(StudyCardsTest, ACardIsAQuestionWithTheAnswersAndPicturesAfterIt) {
    const LineList study =
        ListOf({"Q-a title that looks like a question", "A-before any question", "Q-one", "A-1", "",
                "P-one.jpg", "not marked", "Q-two", "Q-three", "A-3"});
    const std::vector<StudyCard> cards = CardsOf(study);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].questionLine, 2);
    EXPECT_EQ(ShownLines(study, cards[0]), (std::vector<long>{2, 3, 5}));
    EXPECT_EQ(NormalisedCardText(study, cards[0]), "q one\na 1\np one.jpg");
    EXPECT_EQ(ShownLines(study, cards[1]), (std::vector<long>{7}));
    EXPECT_EQ(ShownLines(study, cards[2]), (std::vector<long>{8, 9}));
}

struct SameKeyRow {
    const char* name;
    std::vector<std::string_view> first;
    std::vector<std::string_view> second;
    bool same;
};

class CardKeyTest : public ::testing::TestWithParam<SameKeyRow> {};

TEST_P(CardKeyTest, TheKeyReadsTheTextNotItsSpelling) {
    const SameKeyRow& row = GetParam();
    const auto keyOf = [](const std::vector<std::string_view>& lines) {
        LineList list;
        list.Append("TITLE");
        for (const std::string_view line : lines) {
            list.Append(line);
        }
        const std::vector<StudyCard> cards = CardsOf(list);
        EXPECT_EQ(cards.size(), 1u);
        return cards.empty() ? CardKey{} : cards[0].key;
    };
    EXPECT_EQ(keyOf(row.first) == keyOf(row.second), row.same);
}

const SameKeyRow kSameKeyRows[] = {
    {"letter_case_does_not_count",
     {"Q-What is water", "A-H2O"},
     {"Q-WHAT IS WATER", "A-h2o"},
     true},
    {"case_folds_beyond_ascii", {"Q-Straße"}, {"Q-STRASSE"}, true},
    {"runs_of_blanks_are_one",
     {"Q-what  is\twater ", "A- h2o"},
     {"Q-what is water", "A-h2o"},
     true},
    {"blanks_beyond_ascii_too", {"Q-what\u00a0is water"}, {"Q-what is water"}, true},
    {"markers_inside_the_line_are_removed", {"Q-x A-y"}, {"Q-x y"}, true},
    {"blank_lines_inside_a_card_do_not_count", {"Q-q", "", "A-a"}, {"Q-q", "A-a"}, true},
    {"a_word_changed_is_another_card", {"Q-what is water"}, {"Q-what is ice"}, false},
    {"an_answer_added_is_another_card", {"Q-q", "A-a"}, {"Q-q", "A-a", "A-b"}, false},
    {"answers_in_another_order_are_another_card",
     {"Q-q", "A-a", "A-b"},
     {"Q-q", "A-b", "A-a"},
     false},
    {"an_answer_is_not_a_picture", {"Q-q", "A-x.jpg"}, {"Q-q", "P-x.jpg"}, false},
    {"text_does_not_slide_between_lines", {"Q-ab", "A-c"}, {"Q-a", "A-bc"}, false},
};

INSTANTIATE_TEST_SUITE_P(Table, CardKeyTest, ::testing::ValuesIn(kSameKeyRows), RowName());

// The progress database holds keys: a new version of the program that
// keyed a card otherwise would lose every learner's progress.
TEST(StudyCardsTest, TheKeyOfAKnownCardNeverChanges) {
    const LineList study = ListOf({"MATHEMATICS:", "Q-How much is 1 + 1", "A-1+1 = 2"});
    const std::vector<StudyCard> cards = CardsOf(study);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(NormalisedCardText(study, cards[0]), "q how much is 1 + 1\na 1+1 = 2");
    EXPECT_EQ(cards[0].key.Hex(), "00bd41fd165ea97d00d99afdb79ec05d");
}

TEST(StudyCardsTest, TwoIdenticalCardsShareOneKey) {
    const LineList study = ListOf({"T", "Q-same", "A-a", "Q-other", "Q-same", "A-a"});
    const std::vector<StudyCard> cards = CardsOf(study);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].key, cards[2].key);
    EXPECT_NE(cards[0].key, cards[1].key);
}

// A line normalised the plain way, through ICU for every character: the
// folding and the blanks that the quick way for ASCII must give too.
std::string PlainNormalisedLine(std::string_view line) {
    const std::string text = RemovePrefixes(line);
    std::string folded;
    icu::StringByteSink<std::string> sink(&folded);
    UErrorCode error = U_ZERO_ERROR;
    icu::CaseMap::utf8Fold(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                           sink, nullptr, error);
    std::string out;
    bool blankPending = false;
    for (std::int32_t i = 0, length = static_cast<std::int32_t>(folded.size()); i < length;) {
        const std::int32_t begin = i;
        UChar32 c = 0;
        U8_NEXT(folded.data(), i, length, c);
        if (u_isUWhiteSpace(c)) {
            blankPending = !out.empty();
            continue;
        }
        if (blankPending) {
            out.push_back(' ');
            blankPending = false;
        }
        out.append(folded, static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin));
    }
    return out;
}

TEST(StudyCardsTest, EveryAsciiCharacterIsNormalisedAsIcuNormalisesIt) {
    LineList study;
    study.Append("TITLE");
    std::string expected;
    for (int c = 1; c < 0x80; ++c) {
        const std::string line = std::string("Q-x") + static_cast<char>(c) + "Y " +
                                 static_cast<char>(c) + static_cast<char>(c) + "z";
        study.Append(line);
        study.Append("A- " + line.substr(2) + " ");
        study.Append("P-" + line.substr(2));
        const std::string plain = PlainNormalisedLine(line);
        expected = "q " + plain + "\na " + plain + "\np " + plain;
        const std::vector<StudyCard> cards = CardsOf(study);
        ASSERT_EQ(NormalisedCardText(study, cards.back()), expected) << "character " << c;
        ASSERT_EQ(cards.back().key, KeyOfNormalisedText(expected)) << "character " << c;
    }
}

}  // namespace

}  // namespace larkspan
