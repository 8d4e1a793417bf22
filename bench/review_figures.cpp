// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "bench/review_figures.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sqlite3.h>

#include "progress/progress_store.h"
#include "review/review.h"
#include "study/load_study.h"
#include "testing/null_platform.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

constexpr TimeMs kNow = 1'799'139'600'000;  // 2027-01-05 09:00 UTC

class Clock : public NullPlatform {
public:
    std::int64_t CurrentTimeMs() override { return kNow; }
};

void Exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A grade: one transaction of the review log's row and the card's progress,
// against the bare insert of one row and its commit, both in WAL with every
// commit synced to the disk.
void GradeFigure(const fs::path& work, const ReportFigure& report) {
    const fs::path folder = work / "grade";
    fs::remove_all(folder);
    fs::create_directories(folder / "bare");
    const auto store = ProgressStore::Open(folder, kNow);
    sqlite3* bare = nullptr;
    sqlite3_open((folder / "bare" / "bare.sqlite").c_str(), &bare);
    Exec(bare, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE t(x INTEGER)");
    sqlite3_busy_timeout(bare, 10000);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(bare, "INSERT INTO t VALUES (?)", -1, &insert, nullptr);
    const Scheduler scheduler;
    int card = 0;
    const Comparison c = Alternate(
        201,
        [&] {
            const CardKey key = KeyOfNormalisedText("q card " + std::to_string(card++));
            const CardProgress after = scheduler.Next({}, kNow, Grade::Good);
            const LoggedReview review{key, "bench",        kNow,       Grade::Good,
                                      0,   CardState::New, after.state};
            bool ok = false;
            const double seconds = Time([&] { ok = store->RecordGrade(review, after).empty(); });
            return ok ? seconds : NAN;
        },
        [&] {
            return Time([&] {
                Exec(bare, "BEGIN IMMEDIATE");
                sqlite3_bind_int64(insert, 1, card);
                sqlite3_step(insert);
                sqlite3_reset(insert);
                Exec(bare, "COMMIT");
            });
        });
    sqlite3_finalize(insert);
    sqlite3_close(bare);
    report("grade_ratio", "a grade recorded (one transaction), vs a bare insert and commit",
           c.Ratio(), 2, c.Runs("ms", 1000));
}

// A study of `cards` cards, each a question and an answer of its own;
// with `typos`, every thousandth card's question has a letter changed.
void WriteCards(const fs::path& file, int cards, bool typos) {
    std::ofstream out(file, std::ios::binary);
    out << "THINGS TO KNOW:\r\n";
    for (int i = 0; i < cards; ++i) {
        out << "Q-What is the name of item " << i << " in the list of things"
            << (typos && i % 1000 == 0 ? "?" : "") << "\r\nA-It is called thing " << i << "\r\n";
    }
}

// Review turned on for a study of 100,000 cards that review has seen and
// graded, a hundred of them graded again and a hundred edited since: their
// keys, the matching of the hundred edited ones, the due queue, the study's
// cards noted. Each run starts from a copy of the database as it was
// before, so that each matches the same edits.
void ReviewOnFigure(const fs::path& work, const ReportFigure& report) {
    const fs::path folder = work / "review-on";
    fs::remove_all(folder);
    fs::create_directories(folder);
    constexpr int kCards = 100'000;
    WriteCards(folder / "default.ini", kCards, false);
    {
        Form1State state;
        LoadStudy(state, folder);
        const auto store = ProgressStore::Open(folder, kNow);
        Clock platform;
        ReviewState review;
        StartReview(state, review, *store, platform, "things");
        // Every card graded once, written straight into the tables, the
        // card's progress and the grade in the log: a hundred thousand
        // transactions would take the benchmark minutes.
        sqlite3* db = nullptr;
        sqlite3_open((folder / std::string(kProgressFileName)).c_str(), &db);
        Exec(db, "BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO progress VALUES (?, 2, ?, 10.0, 5.0, 3, 10, 0, 3, 0, ?)",
                           -1, &insert, nullptr);
        sqlite3_stmt* log = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO review_log VALUES (NULL, ?, 'things', ?, 3, 3, 2, 2)",
                           -1, &log, nullptr);
        std::mt19937 random(1);
        std::uniform_int_distribution<TimeMs> due(kNow - 5 * kDayMs, kNow + 30 * kDayMs);
        for (const StudyCard& card : review.cards) {
            sqlite3_bind_blob(insert, 1, card.key.bytes.data(), 16, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, due(random));
            sqlite3_bind_int64(insert, 3, kNow - 10 * kDayMs);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            sqlite3_bind_blob(log, 1, card.key.bytes.data(), 16, SQLITE_TRANSIENT);
            sqlite3_bind_int64(log, 2, kNow - 10 * kDayMs);
            sqlite3_step(log);
            sqlite3_reset(log);
        }
        sqlite3_finalize(insert);
        sqlite3_finalize(log);
        Exec(db, "COMMIT");
        sqlite3_close(db);
        // Review turned on again notes the grades with the study; then a
        // hundred more grades, which the next start reads as changed since.
        StopReview(state, review);
        StartReview(state, review, *store, platform, "things");
        const Scheduler scheduler;
        for (std::size_t i = 500; i < review.cards.size(); i += 1000) {
            const StudyCard& card = review.cards[i];
            const CardProgress before = *store->ProgressOf(card.key);
            const CardProgress after = scheduler.Next(before, kNow, Grade::Good);
            store->RecordGrade({card.key, "things", kNow, Grade::Good, after.elapsedDays,
                                before.state, after.state},
                               after);
        }
    }
    {
        sqlite3* db = nullptr;
        sqlite3_open((folder / std::string(kProgressFileName)).c_str(), &db);
        Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close(db);
    }
    fs::copy_file(folder / std::string(kProgressFileName), folder / "seen.sqlite",
                  fs::copy_options::overwrite_existing);
    WriteCards(folder / "default.ini", kCards, true);

    // Turning review on, each time from a copy of the database as it was
    // before, against loading the study as it is now.
    const auto compare = [&](std::size_t& matched) {
        Form1State loaded;
        LoadStudy(loaded, folder);
        Clock platform;
        return Alternate(
            11,
            [&] {
                fs::remove(folder / (std::string(kProgressFileName) + "-wal"));
                fs::remove(folder / (std::string(kProgressFileName) + "-shm"));
                fs::copy_file(folder / "seen.sqlite", folder / std::string(kProgressFileName),
                              fs::copy_options::overwrite_existing);
                const auto store = ProgressStore::Open(folder, kNow);
                ReviewState review;
                bool on = false;
                const double seconds =
                    Time([&] { on = StartReview(loaded, review, *store, platform, "things"); });
                matched = static_cast<std::size_t>(
                    std::count_if(review.due.begin(), review.due.end(),
                                  [](TimeMs due) { return due != kNoProgress; }));
                return on ? seconds : NAN;
            },
            [&] {
                Form1State state;
                return Time([&] { LoadStudy(state, folder); });
            });
    };
    std::size_t matched = 0;
    const Comparison edited = compare(matched);
    report("review_on_ratio",
           "review turned on for 100,000 cards, 100 edited (keys, matching, due queue), vs "
           "loading the study",
           edited.Ratio(), 1.5,
           edited.Runs("ms", 1000) + ", " + std::to_string(matched) + " cards with progress");
    // The same study as review last saw it, the hundred grades since aside:
    // what opening an unedited study costs.
    WriteCards(folder / "default.ini", kCards, false);
    const Comparison unedited = compare(matched);
    report("review_on_unedited_ratio",
           "review turned on for the same 100,000 cards unedited, vs loading the study",
           unedited.Ratio(), 1.5,
           unedited.Runs("ms", 1000) + ", " + std::to_string(matched) + " cards with progress");
}

// The library's figures over a million logged reviews of 50,000 cards
// through the past year, against one SQL pass over the log.
void StatisticsFigure(const fs::path& work, const ReportFigure& report) {
    const fs::path folder = work / "statistics";
    fs::remove_all(folder);
    fs::create_directories(folder);
    { const auto store = ProgressStore::Open(folder, kNow); }
    sqlite3* db = nullptr;
    sqlite3_open((folder / std::string(kProgressFileName)).c_str(), &db);
    Exec(db, "BEGIN");
    sqlite3_stmt* progress = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO progress VALUES (?, ?, ?, 10.0, 5.0, 3, 10, 0, 3, 0, ?)",
                       -1, &progress, nullptr);
    sqlite3_stmt* roster = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO study_card VALUES ('bench', ?, ?, 'q')", -1, &roster,
                       nullptr);
    sqlite3_stmt* log = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO review_log VALUES (NULL, ?, 'bench', ?, ?, 3, ?, ?)", -1,
                       &log, nullptr);
    std::mt19937 random(2);
    constexpr int kCards = 50'000;
    constexpr int kReviews = 1'000'000;
    std::uniform_int_distribution<TimeMs> due(kNow - 5 * kDayMs, kNow + 60 * kDayMs);
    std::uniform_int_distribution<int> state(0, 9);
    for (int i = 0; i < kCards; ++i) {
        const CardKey key = KeyOfNormalisedText("q card " + std::to_string(i));
        sqlite3_bind_int64(roster, 1, i);
        sqlite3_bind_blob(roster, 2, key.bytes.data(), 16, SQLITE_TRANSIENT);
        sqlite3_step(roster);
        sqlite3_reset(roster);
        if (i % 10 == 0) {
            continue;  // never seen
        }
        sqlite3_bind_blob(progress, 1, key.bytes.data(), 16, SQLITE_TRANSIENT);
        sqlite3_bind_int(progress, 2, state(random) == 0 ? 1 : 2);
        sqlite3_bind_int64(progress, 3, due(random));
        sqlite3_bind_int64(progress, 4, kNow - kDayMs);
        sqlite3_step(progress);
        sqlite3_reset(progress);
    }
    std::uniform_int_distribution<TimeMs> when(kNow - 365 * kDayMs, kNow);
    std::uniform_int_distribution<int> grade(1, 4);
    for (int i = 0; i < kReviews; ++i) {
        const CardKey key = KeyOfNormalisedText("q card " + std::to_string(i % kCards));
        sqlite3_bind_blob(log, 1, key.bytes.data(), 16, SQLITE_TRANSIENT);
        sqlite3_bind_int64(log, 2, when(random));
        sqlite3_bind_int(log, 3, grade(random));
        sqlite3_bind_int(log, 4, i < kCards ? 0 : 2);
        sqlite3_bind_int(log, 5, 2);
        sqlite3_step(log);
        sqlite3_reset(log);
    }
    sqlite3_finalize(progress);
    sqlite3_finalize(roster);
    sqlite3_finalize(log);
    Exec(db, "COMMIT");
    Exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_checkpoint(TRUNCATE)");

    const auto store = ProgressStore::Open(folder, kNow);
    sqlite3_stmt* pass = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*), sum(grade > 1), max(time) FROM review_log", -1, &pass,
                       nullptr);
    long reviews = 0;
    const Comparison c = Alternate(
        11,
        [&] {
            ProgressStatistics figures;
            const double seconds = Time([&] { figures = store->LibraryStatistics(kNow); });
            reviews = figures.retentionReviews;
            return seconds;
        },
        [&] {
            return Time([&] {
                sqlite3_step(pass);
                sqlite3_reset(pass);
            });
        });
    sqlite3_finalize(pass);
    sqlite3_close(db);
    report("statistics_ratio",
           "the library's progress figures over 1,000,000 logged reviews, vs one SQL pass over "
           "them",
           c.Ratio(), 2,
           c.Runs("ms", 1000) + ", " + std::to_string(reviews) +
               " reviews in the last 30 days counted");
}

}  // namespace

void ReviewFigures(const fs::path& work, const ReportFigure& report) {
    GradeFigure(work, report);
    ReviewOnFigure(work, report);
    StatisticsFigure(work, report);
}

}  // namespace larkspan
