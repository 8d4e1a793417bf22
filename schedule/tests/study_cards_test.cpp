// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/study_cards.h"

#include <algorithm>
#include <map>
#include <random>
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

// Builds small studies line by line and checks how they are cut into cards, normalised and keyed.
// CardsOf or ReadStudyCards turns a LineList into cards, and each study begins with a title line,
// which opens no card. Many expected keys come from KeyOfNormalisedText, fed with text that
// PlainNormalisedLine worked out through ICU; others come from a second reading of the same lines.
// The later tests hand ReadStudyCards the keys and prints of an earlier reading and check that no
// stale key comes back.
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
        // The lambda returns a value, so ASSERT_EQ, which returns nothing, cannot stand here; the
        // check for an empty list keeps cards[0] from being read when no card was found.
        EXPECT_EQ(cards.size(), 1u);
        return cards.empty() ? CardKey{} : cards[0].key;
    };
    EXPECT_EQ(keyOf(row.first) == keyOf(row.second), row.same);
}

// Equal keys need equal normalised text: full case folding makes both "Straße" and "STRASSE" into
// "strasse", while the line breaks and marker letters kept in the text tell "q ab\na c" from "q
// a\na bc".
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
    // The markers go first, while they are still capitals: once folded, "Q-" would be "q-" and no
    // longer found.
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
            // A blank is only noted here and written before the next character, so blanks at the
            // end are dropped, and those at the start too since out is still empty: " a \t b "
            // gives "a b".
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
        // The character stands inside a word, before a capital, after a blank and twice running.
        // For a tab the line is x, Y and z with blanks between, normalised to "x y z".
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

// A study's line as a learner might write it: words of letters, some of
// them capitals or accented, digits and dashes, joined by one blank or by
// runs of spaces and tabs, with blanks at either end now and then.
std::string RandomLine(std::mt19937& random) {
    static const std::vector<std::string> kPieces = {
        "what",
        "Is",
        "THE",
        "a",
        "x",
        "12",
        "-",
        "re-do",
        "Straße",
        "ÉTÉ",
        "café",
        "Q-",
        "A-",
        "P-",
        "πόλη",
        "\u00a0",
        "naïve",
        "z",
        "longerwordthanmost",
        "ß",
        "i̇",
        "?",
        "",
    };
    static const std::vector<std::string> kBlanks = {" ", " ", " ", "  ", "\t", " \t ", "\v"};
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::uniform_int_distribution<std::size_t> blank(0, kBlanks.size() - 1);
    std::uniform_int_distribution<int> words(0, 9);
    std::uniform_int_distribution<int> ends(0, 7);
    std::string line;
    if (ends(random) == 0) {
        line += kBlanks[blank(random)];
    }
    // Counting down to 0 gives one piece more than the number drawn, so one to ten, with a blank
    // after each but the last.
    for (int i = words(random); i >= 0; --i) {
        line += kPieces[piece(random)];
        if (i > 0) {
            line += kBlanks[blank(random)];
        }
    }
    if (ends(random) == 0) {
        line += kBlanks[blank(random)];
    }
    return line;
}

// Each line normalised the careful way, through ICU: what the quick way
// for plain ASCII lines, and the keys worked out four at a time, must give.
TEST(StudyCardsTest, EveryCardsKeyIsTheKeyOfItsTextNormalisedThroughIcu) {
    std::mt19937 random(27);
    std::uniform_int_distribution<int> kind(0, 5);
    LineList study;
    study.Append("TITLE");
    std::vector<std::string> expected;
    for (int line = 0; line < 3000; ++line) {
        // The first line must be a question: an answer before any question belongs to no card, and
        // expected.back() needs an entry. After that 0 and 1 make a question, 2 and 3 an answer, 4
        // a picture and 5 a note.
        const int k = expected.empty() ? 0 : kind(random);
        const std::string text = RandomLine(random);
        if (k == 5) {
            study.Append("note " + text);  // no card's
            continue;
        }
        const char* marker = k <= 1 ? "Q-" : k <= 3 ? "A-" : "P-";
        study.Append(marker + text);
        const std::string normalised = PlainNormalisedLine(marker + text);
        if (k <= 1) {
            expected.push_back("q " + normalised);
        } else {
            expected.back() += (k <= 3 ? "\na " : "\np ") + normalised;
        }
    }
    const std::vector<StudyCard> cards = CardsOf(study);
    ASSERT_EQ(cards.size(), expected.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        ASSERT_EQ(NormalisedCardText(study, cards[i]), expected[i]) << "card " << i;
        ASSERT_EQ(cards[i].key, KeyOfNormalisedText(expected[i])) << "card " << i;
    }
}

// Plain lines are normalised eight bytes at a time: a run of blanks, a
// capital or a character beyond ASCII is to be found at any place in a word
// and across two.
TEST(StudyCardsTest, EachPlaceOfALineIsNormalisedAlike) {
    for (const std::string odd : {"  ", "   ", " \t", "X", "\u00e9", "-", "\x01"}) {
        // Twenty places in a row cover each offset within eight bytes at least twice, wherever in
        // the line the groups of eight start.
        for (std::size_t at = 0; at < 20; ++at) {
            std::string body;
            for (std::size_t i = 0; i < 24; ++i) {
                // Gives "abcd fghi klmn pqrs uvwx": 24 characters, so each place up to 19 lies
                // inside it, and small letters only, so that no inserted dash makes a marker.
                body.push_back(i % 5 == 4 ? ' ' : static_cast<char>('a' + i));
            }
            body.insert(at, odd);
            LineList study;
            study.Append("TITLE");
            study.Append("Q-" + body);
            const std::vector<StudyCard> cards = CardsOf(study);
            ASSERT_EQ(cards.size(), 1u);
            const std::string expected = "q " + PlainNormalisedLine("Q-" + body);
            EXPECT_EQ(cards[0].key, KeyOfNormalisedText(expected)) << "\"" << body << "\"";
        }
    }
}

TEST(StudyCardsTest, KeysWorkedOutTogetherAreEachAsItsOwn) {
    std::vector<std::string> texts;
    for (std::size_t length = 0; length < 70; ++length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            // The first letter changes with the length, so texts of neighbouring lengths differ
            // from the start and a key taken from the wrong one would show.
            text.push_back(static_cast<char>('a' + (i * 7 + length) % 26));
        }
        texts.push_back(text);
    }
    // The shortest of four anywhere among them.
    std::shuffle(texts.begin(), texts.end(), std::mt19937(5));
    // Views point into the strings, so they are taken after the shuffle, and texts must not change
    // while they are in use.
    std::vector<std::string_view> views(texts.begin(), texts.end());
    std::vector<CardKey> keys(views.size());
    KeysOfNormalisedTexts(views, keys);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(keys[i], KeyOfNormalisedText(texts[i])) << "length " << texts[i].size();
    }
}

// A study of many cards, read once for what review notes of it, then
// edited: a card whose lines changed must have its key worked out again,
// and every other card keeps the key it had. Either way each key is the
// one reading the edited study afresh gives.
struct NotedEditRow {
    const char* name;
    void (*edit)(std::vector<std::string>& lines);
};

class NotedEditTest : public ::testing::TestWithParam<NotedEditRow> {};

TEST_P(NotedEditTest, EveryKeyIsTheKeyTheCardHasNow) {
    std::vector<std::string> lines = {"MANY CARDS:"};
    for (int i = 0; i < 300; ++i) {
        lines.push_back("Q-What is number " + std::to_string(i));
        lines.push_back("A-It is " + std::to_string(i));
        if (i % 7 == 0) {
            lines.push_back("P-picture" + std::to_string(i) + ".jpg");
        }
    }
    const auto listOf = [](const std::vector<std::string>& text) {
        LineList list;
        for (const std::string& line : text) {
            list.Append(line);
        }
        return list;
    };
    LineList noted = listOf(lines);
    const StudyCards before = ReadStudyCards(noted);
    std::vector<CardKey> keys;
    for (const StudyCard& card : before.cards) {
        keys.push_back(card.key);
    }
    GetParam().edit(lines);
    LineList edited = listOf(lines);
    edited.SetListIndex(5);
    const StudyCards read = ReadStudyCards(edited, {keys, before.prints});
    EXPECT_EQ(edited.ListIndex(), 5);
    const std::vector<StudyCard> fresh = CardsOf(listOf(lines));
    ASSERT_EQ(read.cards.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        ASSERT_EQ(read.cards[i].key, fresh[i].key) << "card " << i;
        // A card that keeps its old key may still have moved, so its line must be the new one.
        ASSERT_EQ(read.cards[i].questionLine, fresh[i].questionLine) << "card " << i;
    }
    EXPECT_EQ(read.prints, ReadStudyCards(edited).prints);
}

const NotedEditRow kNotedEditRows[] = {
    {"nothing_changed", [](std::vector<std::string>&) {}},
    {"a_letter_changed_in_one_card", [](std::vector<std::string>& lines) { lines[200][5] = 'X'; }},
    {"a_letter_changed_that_the_key_does_not_see",
     [](std::vector<std::string>& lines) { lines[1][2] = 'w'; }},
    {"a_letter_moved_from_an_answer_to_its_question",
     [](std::vector<std::string>& lines) {
         // Gives "Q-What is number 0I" and "A-t is 0": the same number of bytes in the card, but a
         // different key.
         lines[1] += "I";
         lines[2].erase(2, 1);
     }},
    {"two_answers_of_a_card_swapped",
     [](std::vector<std::string>& lines) { std::swap(lines[2], lines[3]); }},
    {"a_line_inserted_at_the_top",
     [](std::vector<std::string>& lines) { lines.insert(lines.begin() + 1, "learn these"); }},
    {"a_card_inserted_in_the_middle",
     [](std::vector<std::string>& lines) {
         lines.insert(lines.begin() + 301, {"Q-A new one", "A-New"});
     }},
    {"the_last_card_deleted",
     [](std::vector<std::string>& lines) { lines.resize(lines.size() - 2); }},
    {"an_answer_added_to_the_last_card",
     [](std::vector<std::string>& lines) { lines.push_back("A-and more"); }},
    {"an_unmarked_line_inside_a_card",
     [](std::vector<std::string>& lines) {
         lines.insert(lines.begin() + 100, "a note to myself");
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, NotedEditTest, ::testing::ValuesIn(kNotedEditRows), RowName());

// A print is what tells a run of cards unchanged, so any change of its
// lines must change it: each byte of each line changed, taken out, or
// given a neighbour, and text moved from one line to the next.
TEST(StudyCardsTest, APrintChangesWithAnyChangeOfItsLines) {
    const std::vector<std::string> lines = {"Q-What is the capital of France", "A-Paris",
                                            "P-paris.jpg", "Q-Which river", "A-The Seine"};
    const auto printOf = [](const std::vector<std::string>& text) {
        LineList list;
        list.Append("TITLE");
        for (const std::string& line : text) {
            list.Append(line);
        }
        const StudyCards read = ReadStudyCards(list);
        // Only the first print is compared, so both cards must fall in the run it covers for a
        // change in the second to show.
        return read.prints.empty() ? LinesPrint{} : read.prints[0];
    };
    // Keyed by the lines themselves, so that two edits with the same outcome count once: an 'e'
    // put before or after the 'e' of "The" gives "Thee" both times, and its equal prints would
    // otherwise look like a clash.
    std::map<std::vector<std::string>, LinesPrint> prints = {{lines, printOf(lines)}};
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // Starts after the marker, so that each line keeps its kind, and goes one past the last
        // byte to try an addition at the end.
        for (std::size_t at = 2; at <= lines[l].size(); ++at) {
            std::vector<std::vector<std::string>> edits(3, lines);
            edits[0][l].insert(at, 1, 'e');
            if (at < lines[l].size()) {
                // Flips the lowest bit, so the byte always changes and the length does not.
                edits[1][l][at] = static_cast<char>(edits[1][l][at] ^ 1);
                edits[2][l].erase(at, 1);
            }
            // At the end of a line the last two copies are still unedited; the map holds those
            // lines already and ignores them.
            for (const auto& edit : edits) {
                prints.emplace(edit, printOf(edit));
            }
        }
        // No text is taken from the next card's question, so each move stays within one card:
        // "A-Paris" and "P-paris.jpg" become "A-Parisp" and "P-aris.jpg".
        if (l + 1 < lines.size() && lines[l + 1][0] != 'Q') {
            std::vector<std::string> moved = lines;
            moved[l].push_back(moved[l + 1][2]);
            moved[l + 1].erase(2, 1);
            prints.emplace(moved, printOf(moved));
        }
    }
    std::vector<LinesPrint> seen;
    for (const auto& [edit, print] : prints) {
        seen.push_back(print);
    }
    // Too few prints would let the check below pass without showing anything.
    ASSERT_GT(seen.size(), 150u);
    std::sort(seen.begin(), seen.end(),
              [](const LinesPrint& a, const LinesPrint& b) { return a.bytes < b.bytes; });
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end())
        << "two different runs of lines have one print";
}

}  // namespace

}  // namespace larkspan
