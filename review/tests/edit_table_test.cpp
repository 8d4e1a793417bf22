// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// What a card's progress survives: each row grades every card of a study,
// then edits the study as a learner would and turns review on again, and
// says which cards of the edited study kept their progress.

#include <ctime>

#include <gtest/gtest.h>

#include "review/tests/review_fixture.h"
#include "testing/environment_variable.h"
#include "testing/row_name.h"

namespace larkspan {

namespace {

// One state of the study as the learner has it: the name passed to StartReview, and the lines
// loaded before it. A row can change either without the other, as the renamed study does.
struct Version {
    std::string study;
    std::vector<std::string> lines;
};

struct EditRow {
    // GoogleTest takes only letters, digits and underscores in the name of a parameterised test,
    // and no name twice in a suite.
    const char* name;
    std::vector<Version> versions;  // the first is graded; review then opens each of the others
    std::vector<bool> keeps;        // for each card of the last, whether it has progress
};

class EditTableTest : public ::testing::TestWithParam<EditRow> {};

TEST_P(EditTableTest, EachEditKeepsWhatItShould) {
    const EditRow& row = GetParam();
    // LocalDays works in local time, so the zone is fixed to keep the ends of days the same on
    // each machine. The variable has to be set before tzset, which reads it.
    EnvironmentVariable zone("TZ", "UTC");
    ::tzset();
    ReviewFixture f;
    f.Load(row.versions[0].lines);
    ASSERT_TRUE(f.Start(row.versions[0].study));
    // Each recorded grade puts the next card due in review.card, or empties it when none is due,
    // which ends the loop.
    while (f.review.card) {
        // This has to be an ASSERT: a grade not recorded leaves the same card in place, and the
        // loop would go round without end.
        ASSERT_EQ(f.StepAndGrade(Grade::Easy), GradeOutcome::Recorded);
    }
    for (std::size_t v = 1; v < row.versions.size(); ++v) {
        // Stopping clears the cards, their due times and tookOverFrom, so what the next start
        // knows of progress comes from the store. Versions between the first and the last are
        // opened but not graded; opening one is enough to have its cards noted.
        StopReview(f.state, f.review);
        f.Load(row.versions[v].lines);
        ASSERT_TRUE(f.Start(row.versions[v].study));
    }
    // The store keeps what was taken over, not the record alone.
    const auto reopened = ProgressStore::Open(f.program.path(), 0);
    // The loop below indexes both by the same i, so a differing count has to end the test here.
    ASSERT_EQ(f.review.cards.size(), row.keeps.size());
    for (std::size_t i = 0; i < row.keeps.size(); ++i) {
        const CardKey& key = f.review.cards[i].key;
        // Asks the due times that StartReview worked out for this last version.
        EXPECT_EQ(f.review.HasProgress(key), row.keeps[i]) << "card " << i + 1;
        // Asks a second store, opened on the same folder, under the card's present key. A
        // take-over held only in tookOverFrom would pass the check above and fail here.
        EXPECT_EQ(reopened->ProgressOf(key).has_value(), row.keeps[i]) << "card " << i + 1;
    }
    ::tzset();
}

// Two cards, the capital first and the river second; a row's keeps follow the order of its last
// version, not this one.
const std::vector<std::string> kFrance = {"GEOGRAPHY:", "Q-What is the capital of France",
                                          "A-Paris", "Q-Which river flows through Paris",
                                          "A-The Seine"};
// The first card has two answers, so that one can be added or taken away while most of the card's
// text stays. The sodium card is left alone by the rows that use this study, and shows that a
// neighbour's edit does not cost it its progress.
const std::vector<std::string> kGases = {"CHEMISTRY:",
                                         "Q-Name the noble gases of the first three periods",
                                         "A-Helium",
                                         "A-Neon",
                                         "Q-What is the symbol of sodium",
                                         "A-Na"};

// Progress is found again in two ways. A card whose key is unchanged is looked up by it: in the
// moved row both keys are in the notes at each other's places, and in the restored row the middle
// version noted one card, so the river's due time is asked of the store. A card whose key changed
// depends on MatchEditedCards, which pairs new cards with ones that went, by text and position;
// the split, the rewritten question and the answer added to a short card show where it finds no
// pair.
const EditRow kEditRows[] = {
    {"a_typo_fixed_keeps_its_progress",
     {{"geo", {"GEOGRAPHY:", "Q-What is the capital of Frnace", "A-Paris"}},
      {"geo", {"GEOGRAPHY:", "Q-What is the capital of France", "A-Paris"}}},
     {true}},
    {"an_answer_added_keeps_its_progress",
     {{"chem", kGases},
      {"chem",
       {"CHEMISTRY:", "Q-Name the noble gases of the first three periods", "A-Helium", "A-Neon",
        "A-Argon", "Q-What is the symbol of sodium", "A-Na"}}},
     {true, true}},
    {"an_answer_removed_keeps_its_progress",
     {{"chem", kGases},
      {"chem",
       {"CHEMISTRY:", "Q-Name the noble gases of the first three periods", "A-Helium",
        "Q-What is the symbol of sodium", "A-Na"}}},
     {true, true}},
    {"an_answer_added_to_a_short_card_is_too_much_and_starts_afresh",
     {{"geo", {"GEOGRAPHY:", "Q-Capital of Peru", "A-Lima"}},
      {"geo", {"GEOGRAPHY:", "Q-Capital of Peru", "A-Lima", "A-since 1535"}}},
     {false}},
    {"a_card_moved_keeps_its_progress",
     {{"geo", kFrance},
      {"geo",
       {"GEOGRAPHY:", "Q-Which river flows through Paris", "A-The Seine",
        "Q-What is the capital of France", "A-Paris"}}},
     {true, true}},
    {"a_card_split_in_two_starts_both_afresh",
     {{"geo", {"GEOGRAPHY:", "Q-Name the capital of France and its river", "A-Paris", "A-Seine"}},
      {"geo",
       {"GEOGRAPHY:", "Q-Name the capital of France", "A-Paris", "Q-Name the river of Paris",
        "A-Seine"}}},
     {false, false}},
    {"two_cards_merged_keep_the_progress_of_the_one_they_mostly_are",
     {{"colour",
       {"COLOUR:", "Q-Name the three primary colours of light", "A-Red, green and blue", "Q-RGB",
        "A-yes"}},
      {"colour",
       {"COLOUR:", "Q-Name the three primary colours of light", "A-Red, green and blue", "A-yes"}}},
     {true}},
    {"a_card_deleted_and_later_restored_has_its_progress_back",
     {{"geo", kFrance},
      {"geo", {"GEOGRAPHY:", "Q-What is the capital of France", "A-Paris"}},
      {"geo", kFrance}},
     {true, true}},
    {"a_study_renamed_keeps_every_card", {{"geo", kFrance}, {"geography", kFrance}}, {true, true}},
    {"a_card_moved_to_another_study_keeps_its_progress",
     {{"geo", kFrance},
      {"rivers",
       {"RIVERS:", "Q-Which river flows through Paris", "A-The Seine", "Q-Nile", "A-Egypt"}}},
     {true, false}},
    {"a_line_inserted_at_the_top_keeps_every_card",
     {{"geo", kFrance},
      {"geo",
       {"GEOGRAPHY OF FRANCE:", "learn these by Friday", "Q-What is the capital of France",
        "A-Paris", "Q-Which river flows through Paris", "A-The Seine"}}},
     {true, true}},
    {"a_question_rewritten_whole_starts_afresh",
     {{"geo", kFrance},
      {"geo",
       {"GEOGRAPHY:", "Q-Which city hosts the Louvre", "A-Paris",
        "Q-Which river flows through Paris", "A-The Seine"}}},
     {false, true}},
    {"an_edited_card_beside_a_new_one_keeps_its_progress_and_the_new_one_starts",
     {{"geo", kFrance},
      {"geo",
       {"GEOGRAPHY:", "Q-What is the capital of France?", "A-Paris", "Q-Capital of Spain",
        "A-Madrid", "Q-Which river flows through Paris", "A-The Seine"}}},
     {true, false, true}},
};

// Makes a test of each row, and each builds its own ReviewFixture in its body.
INSTANTIATE_TEST_SUITE_P(Table, EditTableTest, ::testing::ValuesIn(kEditRows), RowName());

}  // namespace

}  // namespace larkspan
