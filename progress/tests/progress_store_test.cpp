// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "progress/progress_store.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "progress/tests/schema_version_1.h"
#include "progress/tests/sqlite_tool.h"
#include "testing/child_process.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Drives a ProgressStore on a temporary program folder, then looks at the result twice: through
// the store's own reads and through the sqlite3 tool, which knows nothing of the store's code.
// GradeNewCard writes a grade with its log, and Note reads a study's notes and writes new ones on
// top of them, so the tests can mix the two and see what was graded between two notings. Where a
// test needs to see what reached the file, an inner block ends the first store before the file is
// opened again, damaged or migrated. The damage and migration cases come from tables of rows, and
// the cases that need lost rights or a file size limit run in a child process. Times are fixed
// numbers passed in, so expected due times and file names can be worked out beforehand.
constexpr TimeMs kNow = 1'799'139'600'000;  // 2027-01-05 09:00 UTC

CardKey KeyOf(const std::string& text) {
    return KeyOfNormalisedText(text);
}

// Grades the new card `text` Good at `now`; empty when it was recorded.
std::string GradeNewCard(ProgressStore& store, const std::string& text, TimeMs now = kNow) {
    // The empty progress stands for a card never graded, which is why the log line below says 0
    // elapsed days and CardState::New. Tests repeat this same call to get the progress they expect
    // to read back.
    const CardProgress after = Scheduler().Next({}, now, Grade::Good);
    return store.RecordGrade(
        {KeyOf(text), "study", now, Grade::Good, 0, CardState::New, after.state}, after);
}

TEST(ProgressStoreTest, AGradeIsKeptWithItsLogAsSQLiteItselfReadsIt) {
    TempFolder program;
    {
        // This store lives in a block of its own, so it is closed before the second one opens and
        // the grade below has to come back from the file, not from memory.
        const auto store = ProgressStore::Open(program.path(), kNow);
        ASSERT_EQ(store->HowItOpened(), ProgressStore::Opening::Ready) << store->WhyNot();
        EXPECT_TRUE(store->Notice().empty());
        ASSERT_EQ(GradeNewCard(*store, "q one"), "");
    }
    const auto store = ProgressStore::Open(program.path(), kNow);
    const std::optional<CardProgress> progress = store->ProgressOf(KeyOf("q one"));
    ASSERT_TRUE(progress);
    // CardProgress is compared whole, so a column that was not written or was read into the wrong
    // field fails here.
    EXPECT_EQ(*progress, Scheduler().Next({}, kNow, Grade::Good));
    const std::vector<LoggedReview> log = store->ReviewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].card, KeyOf("q one"));
    EXPECT_EQ(log[0].before, CardState::New);
    EXPECT_EQ(log[0].after, CardState::Learning);

    const fs::path file = program / std::string(kProgressFileName);
    // The expected row spells out the stored numbers: grade 3 for Good, 0 elapsed days, state 0
    // (New) before and 1 (Learning) after. Changing the value of one of these enumerators would
    // change the meaning of files already written, and this test would fail. The due time is ten
    // minutes after the grade.
    EXPECT_EQ(
        AskSqlite(file,
                  "PRAGMA integrity_check; PRAGMA journal_mode; PRAGMA user_version; "
                  "SELECT study, time, grade, elapsed_days, state_before, state_after, "
                  "hex(card) FROM review_log; SELECT state, due FROM progress;"),
        "ok\nwal\n" + std::to_string(kProgressSchemaVersion) + "\nstudy|" + std::to_string(kNow) +
            "|3|0|0|1|" +
            [] {
                // SQLite's hex() writes capital letters, so the key's digits are raised to
                // capitals before the two are compared.
                std::string hex = KeyOf("q one").Hex();
                for (char& c : hex) {
                    // The cast to unsigned char is needed because toupper is undefined for
                    // negative values, which a plain char may hold.
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                return hex;
            }() +
            "\n1|" + std::to_string(kNow + 10 * kMinuteMs) + "\n");
}

// The study's cards of `texts`, with their keys.
std::vector<StudyCard> CardsOfTexts(const std::vector<std::string>& texts) {
    std::vector<StudyCard> cards;
    for (const std::string& text : texts) {
        // The place of a text in `texts` becomes the card's position in the study, so the order
        // given here is the order the tests later read back.
        cards.push_back({0, 0, KeyOf(text)});
    }
    return cards;
}

// Notes the cards of `texts` as the study's, with `dues` (none for any
// not given), after reading what was noted before.
std::string Note(ProgressStore& store, const std::string& study,
                 const std::vector<std::string>& texts, std::vector<TimeMs> dues = {},
                 const std::vector<std::pair<CardKey, CardKey>>& takeOvers = {}) {
    const std::vector<StudyCard> cards = CardsOfTexts(texts);
    // Pads the dues to one for each card; with three texts and no dues it makes three times
    // kNoProgress. A longer list would be cut to the number of cards.
    dues.resize(cards.size(), kNoProgress);
    // Read directly before writing, so that the store compares with what the file holds now. A
    // test that needs an outdated reading calls RememberCards itself.
    const SeenStudy before = store.ReadSeenStudy(study);
    // `before.changes` says up to which change the dues given here are known, and the closing
    // `true` says that the dues count as well as the keys. A later ReadSeenStudy then lists as
    // changed what was graded after that point.
    return store.RememberCards(
        study, before,
        {cards, {}, dues, before.changes, [&](std::size_t i) { return texts[i]; }, true},
        takeOvers);
}

TEST(ProgressStoreTest, TheCardsOfAStudyAreRememberedWithWhatTheyTookOver) {
    TempFolder program;
    const auto store = ProgressStore::Open(program.path(), kNow);
    ASSERT_EQ(GradeNewCard(*store, "q old"), "");
    // The pair reads from old to new: "q new" takes over the progress of "q old", which is not a
    // card of the study but was graded above.
    ASSERT_EQ(Note(*store, "study", {"q new", "q other"}, {}, {{KeyOf("q old"), KeyOf("q new")}}),
              "");
    const std::vector<RememberedCard> seen = store->CardsLastSeen("study");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].key, KeyOf("q other"));
    EXPECT_EQ(seen[1].text, "q other");
    // The old card keeps its progress too: it is copied to the new key, not moved.
    EXPECT_EQ(store->ProgressOf(KeyOf("q new")), store->ProgressOf(KeyOf("q old")));
    EXPECT_TRUE(store->CardsLastSeen("another").empty());
    // Asked last, after both a grade and a noting, so that a noting which left the store no longer
    // waiting for the disk would show.
    EXPECT_TRUE(store->GradesWaitForTheDisk());
}

// Only the places whose card changed are written; what the study no longer
// has is no longer noted, and what another copy of the program wrote since
// the cards were read is not taken for what was read.
TEST(ProgressStoreTest, RememberingAgainKeepsExactlyTheStudyAsItIsNow) {
    TempFolder program;
    const auto store = ProgressStore::Open(program.path(), kNow);
    ASSERT_EQ(Note(*store, "study", {"q a", "q b", "q c"}), "");
    // This reading is kept while the other copy writes, so by the time it is used it no longer
    // matches the file.
    const SeenStudy before = store->ReadSeenStudy("study");
    ASSERT_TRUE(before.whole);
    ASSERT_EQ(before.keys.size(), 3u);
    {
        // Another copy notes the study otherwise meanwhile.
        const auto other = ProgressStore::Open(program.path(), kNow);
        // Position 0 now holds "q x" and position 2 is gone, while `before` still says "q a", "q
        // b", "q c".
        ASSERT_EQ(Note(*other, "study", {"q x", "q b"}), "");
    }
    const std::vector<std::string> texts = {"q a", "q y"};
    const std::vector<StudyCard> cards = CardsOfTexts(texts);
    const std::vector<TimeMs> dues(2, kNoProgress);
    // Compared with `before` alone, position 0 would seem unchanged, "q a" then and now, and the
    // other copy's "q x" would stay. The store has to notice that the file moved on since the
    // reading.
    ASSERT_EQ(store->RememberCards(
                  "study", before,
                  {cards, {}, dues, before.changes, [&](std::size_t i) { return texts[i]; }}, {}),
              "");
    EXPECT_EQ(AskSqlite(program / std::string(kProgressFileName),
                        "SELECT position, text FROM study_card ORDER BY position;"),
              "0|q a\n1|q y\n");
    const SeenStudy after = store->ReadSeenStudy("study");
    EXPECT_TRUE(after.whole);
    EXPECT_EQ(after.keys, (std::vector<CardKey>{KeyOf("q a"), KeyOf("q y")}));

    // The positions are asked for in reverse, 1 before 0, to show that a text is matched by its
    // position and not by its place in the list.
    std::vector<RememberedCard> read = {{1, {}, {}}, {0, {}, {}}};
    store->ReadTexts("study", read);
    EXPECT_EQ(read[0].text, "q y");
    EXPECT_EQ(read[1].text, "q a");
}

// A study's keys and dues come back in one piece as they were noted, over
// parts of many cards each, whichever places changed between two notings;
// with them comes each card graded since, of this study or another.
TEST(ProgressStoreTest, AStudysNotesComeBackAsNotedWithWhatWasGradedSince) {
    TempFolder program;
    const auto store = ProgressStore::Open(program.path(), kNow);
    std::vector<std::string> texts;
    std::vector<TimeMs> dues;
    for (int i = 0; i < 300; ++i) {
        texts.push_back("q card " + std::to_string(i));
        // Every third card has no progress and the others have dues a minute apart per place, so a
        // due read back at the wrong place does not match.
        dues.push_back(i % 3 == 0 ? kNoProgress : kNow + i * kMinuteMs);
    }
    ASSERT_EQ(Note(*store, "study", texts, dues), "");
    // One card changed in the first part, one due in the second, and the
    // last part shorter by one.
    texts[5] = "q card five";
    // Place 140 lies in the part that begins at 128, whose keys stay the same, so this part has to
    // be written for its due alone.
    dues[140] = kNow - kDayMs;
    texts.pop_back();
    dues.pop_back();
    ASSERT_EQ(Note(*store, "study", texts, dues), "");
    // Card 7 is in the study and was noted as due at kNow plus 7 minutes; "q elsewhere" is not
    // among the study's texts. Both must be listed as changed.
    ASSERT_EQ(GradeNewCard(*store, "q card 7"), "");
    ASSERT_EQ(GradeNewCard(*store, "q elsewhere"), "");

    const SeenStudy seen = store->ReadSeenStudy("study");
    ASSERT_TRUE(seen.whole);
    ASSERT_EQ(seen.keys.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(seen.keys[i], KeyOf(texts[i])) << "card " << i;
        // This holds for card 7 as well: grading does not touch the notes, which keep the old due,
        // and the new one comes through `changedSince`.
        ASSERT_EQ(seen.dues[i], dues[i]) << "card " << i;
    }
    // A new card graded Good is due ten minutes later, and both were graded at kNow.
    const TimeMs graded = kNow + 10 * kMinuteMs;
    std::vector<std::pair<CardKey, TimeMs>> changed = seen.changedSince;
    std::vector<std::pair<CardKey, TimeMs>> expected = {{KeyOf("q card 7"), graded},
                                                        {KeyOf("q elsewhere"), graded}};
    // Both lists are sorted because the order of the changed cards is not part of what is
    // promised.
    std::sort(changed.begin(), changed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed, expected);
    // The lengths follow from 128 cards a part, 16 bytes a key and 8 bytes a due: 128 cards take
    // 2048 and 1024 bytes, and the last part, with 299 - 256 = 43 cards, takes 688 and 344.
    EXPECT_EQ(AskSqlite(program / std::string(kProgressFileName),
                        "SELECT cards FROM study_seen; SELECT first, length(keys), length(dues) "
                        "FROM study_seen_part ORDER BY first; SELECT count(*) FROM study_card;"),
              "299\n0|2048|1024\n128|2048|1024\n256|688|344\n299\n");

    // Noted again, nothing graded since is new any more.
    ASSERT_EQ(Note(*store, "study", texts, dues), "");
    EXPECT_TRUE(store->ReadSeenStudy("study").changedSince.empty());
}

// A study's progress is read in one pass when it is much of the table, and
// card by card when it is little of it; both find the same.
TEST(ProgressStoreTest, ProgressIsFoundForFewCardsAndForMany) {
    TempFolder program;
    const auto store = ProgressStore::Open(program.path(), kNow);
    std::vector<CardKey> graded;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(GradeNewCard(*store, "q " + std::to_string(i)), "");
        graded.push_back(KeyOf("q " + std::to_string(i)));
    }
    // With 2 wanted, 3 keys are asked of a table of 40 rows; with 40 wanted, 41 keys are, more
    // than the table has. The two sizes are meant to fall on either side of the choice between the
    // two ways of reading.
    for (const std::size_t wanted : {std::size_t{2}, std::size_t{40}}) {
        std::vector<CardKey> keys(graded.begin(), graded.begin() + static_cast<long>(wanted));
        // A card without progress must be left out of the result, not returned with an empty
        // progress, so the size expected stays `wanted`.
        keys.push_back(KeyOf("q never graded"));
        auto found = store->ProgressOf(keys);
        ASSERT_EQ(found.size(), wanted);
        std::vector<CardKey> foundKeys;
        for (const auto& [key, progress] : found) {
            foundKeys.push_back(key);
            EXPECT_EQ(progress, Scheduler().Next({}, kNow, Grade::Good));
        }
        std::sort(foundKeys.begin(), foundKeys.end());
        // Takes off the key never graded, which was added last; this has to happen before the sort
        // moves it elsewhere.
        keys.pop_back();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(foundKeys, keys);
    }
}

// A database that is not one, or whose pages are damaged: moved aside under
// a name that says when, and a fresh one made in its place.
struct DamageRow {
    const char* name;
    // Called when no store has the file open and its write-ahead log has been emptied into it.
    void (*damage)(const fs::path& file);
};

class DamagedDatabaseTest : public ::testing::TestWithParam<DamageRow> {};

TEST_P(DamagedDatabaseTest, IsMovedAsideAndAFreshOneMade) {
    TempFolder program;
    const fs::path file = program / std::string(kProgressFileName);
    {
        const auto store = ProgressStore::Open(program.path(), kNow);
        // Three hundred grades make the tables fill pages beyond the first, so that the row which
        // damages later pages has something to hit.
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(GradeNewCard(*store, "q card " + std::to_string(i) + std::string(200, 'x')),
                      "");
        }
    }
    // The first column of the answer is 0 when the checkpoint was not blocked. Pages still in the
    // write-ahead log would be read in place of those in the main file and could hide the damage.
    ASSERT_EQ(AskSqlite(file, "PRAGMA wal_checkpoint(TRUNCATE);").substr(0, 1), "0");
    GetParam().damage(file);
    // Read after the damage, to check below that the file set aside is the damaged one byte for
    // byte, with no attempt at repair.
    const std::string damaged = ReadFile(file);

    // An hour after the grades, so the name of the file set aside must come from the time of this
    // opening and not from that of the first.
    const TimeMs later = kNow + 3600 * 1000;
    const auto store = ProgressStore::Open(program.path(), later);
    EXPECT_EQ(store->HowItOpened(), ProgressStore::Opening::MovedAsideDamaged) << store->WhyNot();
    ASSERT_TRUE(store->CanRecord());
    const fs::path aside = program / DamagedFileName(later);
    EXPECT_NE(store->Notice().find(aside.filename().string()), std::string::npos)
        << store->Notice();
    EXPECT_TRUE(aside.filename().string().starts_with("progress.sqlite.damaged-2027-01-05-"));
    EXPECT_EQ(ReadFile(aside), damaged);
    EXPECT_TRUE(store->ReviewLog().empty());
    // The fresh database has to be usable at once, in the same store that moved the damaged one
    // aside; the count of 1 below is this grade alone.
    EXPECT_EQ(GradeNewCard(*store, "q after"), "");
    EXPECT_EQ(AskSqlite(file, "PRAGMA integrity_check; SELECT count(*) FROM review_log;"),
              "ok\n1\n");
}

const DamageRow kDamageRows[] = {
    {"a_file_that_is_no_database",
     [](const fs::path& file) { WriteFile(file, std::string(8192, '\x5a')); }},
    {"a_database_with_a_damaged_page",
     [](const fs::path& file) {
         // The first page is left whole, so the file still passes for a database when opened and
         // the damage is found only by looking at its other pages.
         std::string bytes = ReadFile(file);
         // Past the first page, which says what the file is: the tables' pages.
         for (std::size_t i = 4096 + 100; i < std::min(bytes.size(), std::size_t{40000}); i += 7) {
             // An exclusive or with a value that is not zero changes each byte it touches,
             // whatever the byte was, so no step of the loop is without effect.
             bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
         }
         WriteFile(file, bytes);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedDatabaseTest, ::testing::ValuesIn(kDamageRows), RowName());

TEST(ProgressStoreTest, ADatabaseOfANewerVersionIsNotWritten) {
    TempFolder program;
    const fs::path file = program / std::string(kProgressFileName);
    {
        const auto store = ProgressStore::Open(program.path(), kNow);
        ASSERT_EQ(GradeNewCard(*store, "q one"), "");
    }
    const TempFolder home;
    ASSERT_EQ(
        RunProgram(SQLITE3, {file.string(), "PRAGMA user_version = 7;"}, home.path(), home.path())
            .status,
        0);
    // Taken after the version was raised and before the store opens the file, so the comparison
    // below covers both the opening and the refused grade.
    const std::string before = ReadFile(file);
    const auto store = ProgressStore::Open(program.path(), kNow);
    EXPECT_EQ(store->HowItOpened(), ProgressStore::Opening::NewerVersion);
    EXPECT_FALSE(store->CanRecord());
    EXPECT_FALSE(store->Notice().empty());
    // A text that is not empty means the grade was refused; the count of 1 below confirms that
    // only "q one" is in the log.
    EXPECT_NE(GradeNewCard(*store, "q two"), "");
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(AskSqlite(file, "PRAGMA user_version; SELECT count(*) FROM review_log;"), "7\n1\n");
}

// Writes the key as an SQL blob literal, X'...', since the card columns hold the key's bytes and
// not its digits.
std::string HexOf(const std::string& text) {
    return "X'" + KeyOf(text).Hex() + "'";
}

// A file that an older program, or something else, left: made with
// sqlite3, then opened; `check` is asked of it then, with sqlite3 too.
struct MigrationRow {
    const char* name;
    // Gives the SQL that makes the old file. It is a function because the keys in it are worked
    // out from texts when the test runs.
    std::string (*made)();
    // Has to be a query that both the old and the new schema can answer, because it is asked
    // before and after the migration.
    const char* check;
    std::string (*expected)();
};

class MigrationTest : public ::testing::TestWithParam<MigrationRow> {};

TEST_P(MigrationTest, IsBroughtToTheCurrentSchemaKeepingWhatItHeld) {
    const MigrationRow& row = GetParam();
    TempFolder program;
    const fs::path file = program / std::string(kProgressFileName);
    const TempFolder home;
    const ProgramRun made =
        RunProgram(SQLITE3, {file.string(), row.made()}, home.path(), home.path());
    ASSERT_EQ(made.status, 0) << made.err;
    // Asked before the store has touched the file, as the measure of what must be kept.
    const std::string before = AskSqlite(file, row.check);
    {
        const auto store = ProgressStore::Open(program.path(), kNow);
        ASSERT_EQ(store->HowItOpened(), ProgressStore::Opening::Ready) << store->WhyNot();
    }
    EXPECT_EQ(AskSqlite(file, "PRAGMA integrity_check; PRAGMA user_version;"),
              "ok\n" + std::to_string(kProgressSchemaVersion) + "\n");
    const std::string after = AskSqlite(file, row.check);
    // Comparing with `before` alone would pass if the query found nothing both times; the expected
    // text rules that out.
    EXPECT_EQ(after, row.expected());
    EXPECT_EQ(after, before);

    // And it goes on recording.
    const auto store = ProgressStore::Open(program.path(), kNow);
    // The file is opened a second time here, now at the current version, so this also shows that a
    // migrated file needs no further treatment.
    EXPECT_EQ(GradeNewCard(*store, "q after"), "");
    EXPECT_TRUE(store->ProgressOf(KeyOf("q after")));
}

// In the first row, creating and dropping a table makes sqlite3 write a real database file that
// has no tables and still has user_version 0, unlike a file that does not exist.
const MigrationRow kMigrationRows[] = {
    {"an_empty_database", [] { return std::string("CREATE TABLE other(x); DROP TABLE other;"); },
     "SELECT count(*) FROM sqlite_master WHERE name = 'other';", [] { return std::string("0\n"); }},
    {"version_1_keeps_every_cards_progress_the_log_and_the_cards_of_each_study",
     [] {
         // The whole-number columns of "q one" from elapsed_days to lapses hold 3, 12, 0, 4 and 1,
         // all different, so a migration that swaps two of them is noticed. "q three" is in the
         // study but has no progress, and must not gain any.
         return std::string(kSchemaVersion1) + "INSERT INTO progress VALUES (" + HexOf("q one") +
                ", 2, 1800000000000, 12.5, 4.25, 3, 12, 0, 4, 1, 1799000000000), (" +
                HexOf("q two") + ", 1, 1799139660000, 2.3065, 2.11810397, 0, 0, 1, 1, 0, " +
                "1799139600000);" + "INSERT INTO study_card VALUES ('maths', 0, " + HexOf("q one") +
                ", 'q one'), ('maths', 1, " + HexOf("q two") + ", 'q two'), ('maths', 2, " +
                HexOf("q three") + ", 'q three');" + "INSERT INTO review_log VALUES (1, " +
                HexOf("q one") + ", 'maths', 1798000000000, 3, 0, 0, 1), (2, " + HexOf("q one") +
                ", 'maths', 1799000000000, 3, 12, 1, 2), (3, " + HexOf("q two") +
                ", 'maths', 1799139600000, 3, 0, 0, 1);";
     },
     "SELECT hex(card), state, due, stability, difficulty, elapsed_days, scheduled_days, "
     "learning_steps, reps, lapses, last_review FROM progress ORDER BY card; "
     "SELECT study, position, hex(card), text FROM study_card ORDER BY study, position; "
     "SELECT id, hex(card), study, time, grade, elapsed_days, state_before, state_after FROM "
     "review_log ORDER BY id;",
     [] {
         const auto hex = [](const std::string& text) {
             std::string digits = KeyOf(text).Hex();
             for (char& c : digits) {
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             }
             return digits;
         };
         // The query orders by key, and which of the two keys is smaller cannot be told from the
         // texts, so the lines are sorted as well.
         std::vector<std::string> progress = {
             hex("q one") + "|2|1800000000000|12.5|4.25|3|12|0|4|1|1799000000000\n",
             hex("q two") + "|1|1799139660000|2.3065|2.11810397|0|0|1|1|0|1799139600000\n"};
         // Sorting the text gives the same order as SQLite's sorting of the bytes, because the
         // keys have equal length and capital hex digits sort by value.
         std::sort(progress.begin(), progress.end());
         return progress[0] + progress[1] + "maths|0|" + hex("q one") + "|q one\nmaths|1|" +
                hex("q two") + "|q two\nmaths|2|" + hex("q three") + "|q three\n1|" + hex("q one") +
                "|maths|1798000000000|3|0|0|1\n2|" + hex("q one") +
                "|maths|1799000000000|3|12|1|2\n3|" + hex("q two") +
                "|maths|1799139600000|3|0|0|1\n";
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, MigrationTest, ::testing::ValuesIn(kMigrationRows), RowName());

// Noted for the keys alone, a part keeps the dues it is given, and the
// notes say how far they take the progress no further than the parts not
// written: what was graded since is read again.
TEST(ProgressStoreTest, NotesOfTheKeysAloneLeaveWhatWasGradedSinceToBeReadAgain) {
    TempFolder program;
    const auto store = ProgressStore::Open(program.path(), kNow);
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) {
        texts.push_back("q card " + std::to_string(i));
    }
    ASSERT_EQ(Note(*store, "study", texts), "");
    // Card 7 lies in the first part, which the noting below does not write, so its noted due stays
    // at kNoProgress.
    ASSERT_EQ(GradeNewCard(*store, "q card 7"), "");
    // Place 200 is in the part of places 128 to 255, the one part whose keys change.
    texts[200] = "q card two hundred";
    const std::vector<StudyCard> cards = CardsOfTexts(texts);
    std::vector<TimeMs> dues(cards.size(), kNoProgress);
    dues[201] = kNow;
    const SeenStudy before = store->ReadSeenStudy("study");
    ASSERT_EQ(before.changedSince.size(), 1u);
    // The closing `false` says the noting is for the keys. The notes may then not claim to know
    // the progress up to `before.changes`: the first part was not written, and the grade of card 7
    // would be missed from then on.
    ASSERT_EQ(
        store->RememberCards(
            "study", before,
            {cards, {}, dues, before.changes, [&](std::size_t i) { return texts[i]; }, false}, {}),
        "");
    const SeenStudy after = store->ReadSeenStudy("study");
    ASSERT_TRUE(after.whole);
    EXPECT_EQ(after.keys[200], KeyOf("q card two hundred"));
    EXPECT_EQ(after.dues[201], kNow);  // written with its part's keys
    // The same grade is listed before and after the noting, so a reader still learns of it.
    ASSERT_EQ(after.changedSince.size(), 1u);
    EXPECT_EQ(after.changedSince[0].first, KeyOf("q card 7"));
}

// What the first schema held is read as it was: each card's progress, and
// a study's cards from their rows, whose notes are then made whole.
TEST(ProgressStoreTest, AStudyNotedByTheFirstSchemaIsReadFromItsRowsUntilNotedAgain) {
    TempFolder program;
    const fs::path file = program / std::string(kProgressFileName);
    const TempFolder home;
    // Only the tables of the first schema are filled, so after the migration the study has card
    // rows but no notes in parts. The last review is NULL, to check that it comes back as no value
    // and not as time 0.
    ASSERT_EQ(RunProgram(SQLITE3,
                         {file.string(), std::string(kSchemaVersion1) +
                                             "INSERT INTO progress VALUES (" + HexOf("q one") +
                                             ", 2, 1800000000000, 12.5, 4.25, 3, 12, 0, 4, 1, "
                                             "NULL); INSERT INTO study_card VALUES ('maths', 0, " +
                                             HexOf("q one") + ", 'q one'), ('maths', 1, " +
                                             HexOf("q two") + ", 'q two');"},
                         home.path(), home.path())
                  .status,
              0);
    const auto store = ProgressStore::Open(program.path(), kNow);
    const std::optional<CardProgress> progress = store->ProgressOf(KeyOf("q one"));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->due, 1800000000000);
    EXPECT_EQ(progress->stability, 12.5);
    EXPECT_FALSE(progress->lastReview);
    const SeenStudy seen = store->ReadSeenStudy("maths");
    // Not whole means that the keys were gathered from the rows, in order of position, and that
    // there are no dues to rely on.
    EXPECT_FALSE(seen.whole);
    EXPECT_EQ(seen.keys, (std::vector<CardKey>{KeyOf("q one"), KeyOf("q two")}));
    EXPECT_TRUE(seen.dues.empty());
    // Note passes on this reading that is not whole, and although no key has changed the notes
    // must still be written in full.
    ASSERT_EQ(Note(*store, "maths", {"q one", "q two"}, {1800000000000, kNoProgress}), "");
    const SeenStudy noted = store->ReadSeenStudy("maths");
    EXPECT_TRUE(noted.whole);
    EXPECT_EQ(noted.dues, (std::vector<TimeMs>{1800000000000, kNoProgress}));
}

TEST(ProgressStoreTest, AReadOnlyProgramFolderTurnsReviewOffAndSaysWhy) {
    TempFolder program;
    OpenToEveryone(program.path());
    // Mode 0555 lets the folder be listed and entered but no file be made in it.
    ASSERT_EQ(::chmod(program.path().c_str(), 0555), 0);
    // Run without privileges because root may write whatever the mode says. The checks are
    // gathered in the child and come back as text, empty when they all held.
    const std::string failed = RunUnprivileged([&](ChildChecks& checks) {
        const auto store = ProgressStore::Open(program.path(), kNow);
        checks.Expect(store->HowItOpened() == ProgressStore::Opening::ReadOnly, "it is read-only");
        checks.Expect(!store->CanRecord(), "it cannot record");
        checks.Expect(store->WhyNot().find(program.path().string()) != std::string::npos,
                      "the reason names the folder");
    });
    ::chmod(program.path().c_str(), 0700);
    EXPECT_EQ(failed, "");
    // The failed opening must not leave an empty database file behind.
    EXPECT_FALSE(fs::exists(program / std::string(kProgressFileName)));
}

// The next write beyond `limit` bytes fails, as on a full disk.
TEST(ProgressStoreTest, AFullDiskRefusesTheGradeAndLosesNothingElse) {
    TempFolder program;
    const fs::path file = program / std::string(kProgressFileName);
    {
        const auto store = ProgressStore::Open(program.path(), kNow);
        ASSERT_EQ(GradeNewCard(*store, "q before"), "");
    }
    // The limit holds for the whole process, and once the hard limit is lowered an ordinary
    // process cannot raise it again, so it is set in a child and the parent goes on without it.
    const std::string failed = RunInChild([&](ChildChecks& checks) {
        // Opened before the limit is set, so that it is a grade that meets the limit and not the
        // opening.
        const auto store = ProgressStore::Open(program.path(), kNow);
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit counts for each file by itself, and the write-ahead log, which grows with each
        // grade, can reach it. SIGXFSZ is ignored because by default it ends the process; ignored,
        // the write fails with an error the store can report.
        const rlim_t limit = 64 * 1024;
        const rlimit small{limit, limit};
        checks.Expect(::setrlimit(RLIMIT_FSIZE, &small) == 0, "the file size limit is set");
        int recorded = 0;
        std::string why;
        // Stops at the first refusal. The bound of 1000 keeps the loop finite if none comes, and
        // then the check of `why` fails because it is empty.
        for (int i = 0; i < 1000 && why.empty(); ++i) {
            why = GradeNewCard(*store, "q card " + std::to_string(i) + std::string(300, 'x'));
            recorded += why.empty();
        }
        checks.Expect(recorded > 0, "some grades were recorded first");
        checks.Expect(why.find("could not be written to the disk") != std::string::npos,
                      "the refusal says why: " + why);
        // One more than the loop counted, for "q before". The same store answers, so it must have
        // undone the refused grade and still be able to read.
        checks.Expect(store->ReviewLog().size() == static_cast<std::size_t>(recorded) + 1,
                      "every grade recorded before is there, and the refused one is not");
    });
    EXPECT_EQ(failed, "");
    // Each card here is graded once, so the log and the progress have equally many rows unless a
    // grade was kept in half; the comparison prints 1 when they agree.
    EXPECT_EQ(AskSqlite(file,
                        "PRAGMA integrity_check; SELECT (SELECT count(*) FROM review_log) = "
                        "(SELECT count(*) FROM progress);"),
              "ok\n1\n");
    // The parent has no limit, so this shows that the file left by the refused write takes grades
    // again.
    const auto store = ProgressStore::Open(program.path(), kNow);
    EXPECT_EQ(GradeNewCard(*store, "q after"), "");
}

}  // namespace

}  // namespace larkspan
