// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "progress/progress_store.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "progress/tests/sqlite_tool.h"
#include "testing/child_process.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

constexpr TimeMs kNow = 1'799'139'600'000;  // 2027-01-05 09:00 UTC

CardKey KeyOf(const std::string& text) {
    return KeyOfNormalisedText(text);
}

// Grades the new card `text` Good at `now`; empty when it was recorded.
std::string GradeNewCard(ProgressStore& store, const std::string& text, TimeMs now = kNow) {
    const CardProgress after = Scheduler().Next({}, now, Grade::Good);
    return store.RecordGrade(
        {KeyOf(text), "study", now, Grade::Good, 0, CardState::New, after.state}, after);
}

TEST(ProgressStoreTest, AGradeIsKeptWithItsLogAsSQLiteItselfReadsIt) {
    TempFolder program;
    {
        const auto store = ProgressStore::Open(program.path(), kNow);
        ASSERT_EQ(store->HowItOpened(), ProgressStore::Opening::Ready) << store->WhyNot();
        EXPECT_TRUE(store->Notice().empty());
        ASSERT_EQ(GradeNewCard(*store, "q one"), "");
    }
    const auto store = ProgressStore::Open(program.path(), kNow);
    const std::optional<CardProgress> progress = store->ProgressOf(KeyOf("q one"));
    ASSERT_TRUE(progress);
    EXPECT_EQ(*progress, Scheduler().Next({}, kNow, Grade::Good));
    const std::vector<LoggedReview> log = store->ReviewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].card, KeyOf("q one"));
    EXPECT_EQ(log[0].before, CardState::New);
    EXPECT_EQ(log[0].after, CardState::Learning);

    const fs::path file = program / std::string(kProgressFileName);
    EXPECT_EQ(
        AskSqlite(file,
                  "PRAGMA integrity_check; PRAGMA journal_mode; PRAGMA user_version; "
                  "SELECT study, time, grade, elapsed_days, state_before, state_after, "
                  "hex(card) FROM review_log; SELECT state, due FROM progress;"),
        "ok\nwal\n1\nstudy|" + std::to_string(kNow) + "|3|0|0|1|" +
            [] {
                std::string hex = KeyOf("q one").Hex();
                for (char& c : hex) {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                return hex;
            }() +
            "\n1|" + std::to_string(kNow + 10 * kMinuteMs) + "\n");
}

TEST(ProgressStoreTest, TheCardsOfAStudyAreRememberedWithWhatTheyTookOver) {
    TempFolder program;
    const auto store = ProgressStore::Open(program.path(), kNow);
    ASSERT_EQ(GradeNewCard(*store, "q old"), "");
    const std::vector<RememberedCard> cards = {{0, KeyOf("q new"), "q new"},
                                               {1, KeyOf("q other"), "q other"}};
    ASSERT_EQ(store->RememberCards("study", cards, {{KeyOf("q old"), KeyOf("q new")}}), "");
    const std::vector<RememberedCard> seen = store->CardsLastSeen("study");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].key, KeyOf("q other"));
    EXPECT_EQ(seen[1].text, "q other");
    EXPECT_EQ(store->ProgressOf(KeyOf("q new")), store->ProgressOf(KeyOf("q old")));
    EXPECT_TRUE(store->CardsLastSeen("another").empty());
}

// Only the places whose card changed are written; what the study no longer
// has is no longer noted, and what another copy of the program wrote since
// the cards were read is not taken for what was read.
TEST(ProgressStoreTest, RememberingAgainKeepsExactlyTheStudyAsItIsNow) {
    TempFolder program;
    const auto store = ProgressStore::Open(program.path(), kNow);
    const auto card = [](long position, const std::string& text) {
        return RememberedCard{position, KeyOf(text), text};
    };
    ASSERT_EQ(store->RememberCards("study", {card(0, "q a"), card(1, "q b"), card(2, "q c")}, {}),
              "");
    const std::vector<RememberedCard> before = store->CardKeysLastSeen("study");
    ASSERT_EQ(before.size(), 3u);
    EXPECT_TRUE(before[0].text.empty());
    {
        // Another copy notes the study otherwise meanwhile.
        const auto other = ProgressStore::Open(program.path(), kNow);
        ASSERT_EQ(other->RememberCards("study", {card(0, "q x"), card(1, "q b")}, {}), "");
    }
    ASSERT_EQ(store->RememberCards("study", before, {card(0, "q a"), card(1, "q y")}, {}), "");
    EXPECT_EQ(AskSqlite(program / std::string(kProgressFileName),
                        "SELECT position, text FROM study_card ORDER BY position;"),
              "0|q a\n1|q y\n");

    std::vector<RememberedCard> texts = {{1, {}, {}}, {0, {}, {}}};
    store->ReadTexts("study", texts);
    EXPECT_EQ(texts[0].text, "q y");
    EXPECT_EQ(texts[1].text, "q a");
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
    for (const std::size_t wanted : {std::size_t{2}, std::size_t{40}}) {
        std::vector<CardKey> keys(graded.begin(), graded.begin() + static_cast<long>(wanted));
        keys.push_back(KeyOf("q never graded"));
        auto found = store->ProgressOf(keys);
        ASSERT_EQ(found.size(), wanted);
        std::vector<CardKey> foundKeys;
        for (const auto& [key, progress] : found) {
            foundKeys.push_back(key);
            EXPECT_EQ(progress, Scheduler().Next({}, kNow, Grade::Good));
        }
        std::sort(foundKeys.begin(), foundKeys.end());
        keys.pop_back();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(foundKeys, keys);
    }
}

// A database that is not one, or whose pages are damaged: moved aside under
// a name that says when, and a fresh one made in its place.
struct DamageRow {
    const char* name;
    void (*damage)(const fs::path& file);
};

class DamagedDatabaseTest : public ::testing::TestWithParam<DamageRow> {};

TEST_P(DamagedDatabaseTest, IsMovedAsideAndAFreshOneMade) {
    TempFolder program;
    const fs::path file = program / std::string(kProgressFileName);
    {
        const auto store = ProgressStore::Open(program.path(), kNow);
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(GradeNewCard(*store, "q card " + std::to_string(i) + std::string(200, 'x')),
                      "");
        }
    }
    ASSERT_EQ(AskSqlite(file, "PRAGMA wal_checkpoint(TRUNCATE);").substr(0, 1), "0");
    GetParam().damage(file);
    const std::string damaged = ReadFile(file);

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
    EXPECT_EQ(GradeNewCard(*store, "q after"), "");
    EXPECT_EQ(AskSqlite(file, "PRAGMA integrity_check; SELECT count(*) FROM review_log;"),
              "ok\n1\n");
}

const DamageRow kDamageRows[] = {
    {"a_file_that_is_no_database",
     [](const fs::path& file) { WriteFile(file, std::string(8192, '\x5a')); }},
    {"a_database_with_a_damaged_page",
     [](const fs::path& file) {
         std::string bytes = ReadFile(file);
         // Past the first page, which says what the file is: the tables' pages.
         for (std::size_t i = 4096 + 100; i < std::min(bytes.size(), std::size_t{40000}); i += 7) {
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
    const std::string before = ReadFile(file);
    const auto store = ProgressStore::Open(program.path(), kNow);
    EXPECT_EQ(store->HowItOpened(), ProgressStore::Opening::NewerVersion);
    EXPECT_FALSE(store->CanRecord());
    EXPECT_FALSE(store->Notice().empty());
    EXPECT_NE(GradeNewCard(*store, "q two"), "");
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(AskSqlite(file, "PRAGMA user_version; SELECT count(*) FROM review_log;"), "7\n1\n");
}

TEST(ProgressStoreTest, AnEmptyDatabaseIsBroughtToTheCurrentSchema) {
    TempFolder program;
    const fs::path file = program / std::string(kProgressFileName);
    const TempFolder home;
    ASSERT_EQ(RunProgram(SQLITE3, {file.string(), "CREATE TABLE other(x); DROP TABLE other;"},
                         home.path(), home.path())
                  .status,
              0);
    const auto store = ProgressStore::Open(program.path(), kNow);
    ASSERT_EQ(store->HowItOpened(), ProgressStore::Opening::Ready) << store->WhyNot();
    EXPECT_EQ(AskSqlite(file, "PRAGMA user_version;"), "1\n");
}

TEST(ProgressStoreTest, AReadOnlyProgramFolderTurnsReviewOffAndSaysWhy) {
    TempFolder program;
    OpenToEveryone(program.path());
    ASSERT_EQ(::chmod(program.path().c_str(), 0555), 0);
    const std::string failed = RunUnprivileged([&](ChildChecks& checks) {
        const auto store = ProgressStore::Open(program.path(), kNow);
        checks.Expect(store->HowItOpened() == ProgressStore::Opening::ReadOnly, "it is read-only");
        checks.Expect(!store->CanRecord(), "it cannot record");
        checks.Expect(store->WhyNot().find(program.path().string()) != std::string::npos,
                      "the reason names the folder");
    });
    ::chmod(program.path().c_str(), 0700);
    EXPECT_EQ(failed, "");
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
    const std::string failed = RunInChild([&](ChildChecks& checks) {
        const auto store = ProgressStore::Open(program.path(), kNow);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = 64 * 1024;
        const rlimit small{limit, limit};
        checks.Expect(::setrlimit(RLIMIT_FSIZE, &small) == 0, "the file size limit is set");
        int recorded = 0;
        std::string why;
        for (int i = 0; i < 1000 && why.empty(); ++i) {
            why = GradeNewCard(*store, "q card " + std::to_string(i) + std::string(300, 'x'));
            recorded += why.empty();
        }
        checks.Expect(recorded > 0, "some grades were recorded first");
        checks.Expect(why.find("could not be written to the disk") != std::string::npos,
                      "the refusal says why: " + why);
        checks.Expect(store->ReviewLog().size() == static_cast<std::size_t>(recorded) + 1,
                      "every grade recorded before is there, and the refused one is not");
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(AskSqlite(file,
                        "PRAGMA integrity_check; SELECT (SELECT count(*) FROM review_log) = "
                        "(SELECT count(*) FROM progress);"),
              "ok\n1\n");
    const auto store = ProgressStore::Open(program.path(), kNow);
    EXPECT_EQ(GradeNewCard(*store, "q after"), "");
}

}  // namespace

}  // namespace larkspan
