// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "progress/progress_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>
#include <unordered_set>

#include "study/folder_names.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Long enough for another running copy to finish its grade, which takes
// milliseconds; short enough that a copy stuck for good is reported.
constexpr int kBusyTimeoutMs = 10000;

// Each step takes the tables from one version to the next; step i makes
// version i + 1.
constexpr const char* kMigrations[] = {
    R"(CREATE TABLE progress(
           card BLOB PRIMARY KEY,
           state INTEGER NOT NULL,
           due INTEGER NOT NULL,
           stability REAL NOT NULL,
           difficulty REAL NOT NULL,
           elapsed_days INTEGER NOT NULL,
           scheduled_days INTEGER NOT NULL,
           learning_steps INTEGER NOT NULL,
           reps INTEGER NOT NULL,
           lapses INTEGER NOT NULL,
           last_review INTEGER) WITHOUT ROWID;
       CREATE TABLE study_card(
           study TEXT NOT NULL,
           position INTEGER NOT NULL,
           card BLOB NOT NULL,
           text TEXT NOT NULL,
           PRIMARY KEY(study, position)) WITHOUT ROWID;
       CREATE TABLE review_log(
           id INTEGER PRIMARY KEY,
           card BLOB NOT NULL,
           study TEXT NOT NULL,
           time INTEGER NOT NULL,
           grade INTEGER NOT NULL,
           elapsed_days INTEGER NOT NULL,
           state_before INTEGER NOT NULL,
           state_after INTEGER NOT NULL);
       CREATE INDEX review_log_by_study ON review_log(study, time);
       CREATE INDEX review_log_by_time ON review_log(time);)",
    // Each study's card keys and dues in parts of kCardsPerPart cards, as
    // of the reviews and the progress taken over until then: a progress
    // changes only through a grade, which the log keeps, or a card that
    // takes over another's, which progress_taken_over keeps, and what
    // changed since the notes is found by their ids.
    R"(CREATE TABLE progress_taken_over(
           id INTEGER PRIMARY KEY,
           card BLOB NOT NULL);
       CREATE TABLE study_seen(
           study TEXT PRIMARY KEY,
           cards INTEGER NOT NULL,
           reviews INTEGER NOT NULL,
           take_overs INTEGER NOT NULL);
       CREATE TABLE study_seen_part(
           study TEXT NOT NULL,
           first INTEGER NOT NULL,
           keys BLOB NOT NULL,
           dues BLOB NOT NULL,
           prints BLOB NOT NULL,
           PRIMARY KEY(study, first));)",
};
static_assert(std::size(kMigrations) == kProgressSchemaVersion);

// A part of a study's notes, of kCardsPerPart cards: their keys, 16 bytes
// each, their dues, 8 bytes each, little endian, and the prints of their
// runs of kCardsPerPrint. A row of a few kilobytes fits a page: a study of
// a hundred thousand cards is read in under a thousand rows, and a card
// edited rewrites one.
constexpr std::size_t kKeyBytes = sizeof(CardKey::bytes);
static_assert(sizeof(CardKey) == kKeyBytes);
constexpr std::size_t kPrintBytes = sizeof(LinesPrint::bytes);
static_assert(sizeof(LinesPrint) == kPrintBytes);
constexpr std::size_t kPrintsPerPart = kCardsPerPart / kCardsPerPrint;

// How many runs `cards` cards make.
std::size_t RunsOf(std::size_t cards) {
    return (cards + kCardsPerPrint - 1) / kCardsPerPrint;
}
constexpr std::size_t kDueBytes = 8;
constexpr std::size_t kMostCardsReserved = std::size_t{1} << 22;

void PutDue(TimeMs due, std::uint8_t* bytes) {
    const auto value = static_cast<std::uint64_t>(due);
    for (std::size_t i = 0; i < kDueBytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

TimeMs GetDue(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < kDueBytes; ++i) {
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    return static_cast<TimeMs>(value);
}

// A prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) {
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(statement_); }

    bool Valid() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void Bind(int index, double value) { sqlite3_bind_double(statement_, index, value); }
    void Bind(int index, std::string_view text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void Bind(int index, const CardKey& key) {
        sqlite3_bind_blob(statement_, index, key.bytes.data(), static_cast<int>(key.bytes.size()),
                          SQLITE_TRANSIENT);
    }
    // Bound as it is, which must outlast the statement's next step.
    void BindBytes(int index, std::span<const std::uint8_t> bytes) {
        sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC);
    }

    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return statement_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    void Reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    double Real(int column) const { return sqlite3_column_double(statement_, column); }
    bool Null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        const auto* text = sqlite3_column_text(statement_, column);
        return text
                   ? std::string(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string();
    }
    std::span<const std::uint8_t> Bytes(int column) const {
        const auto* blob =
            static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
        return {blob,
                blob ? static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)) : 0};
    }
    CardKey Key(int column) const {
        CardKey key;
        const void* blob = sqlite3_column_blob(statement_, column);
        if (blob &&
            sqlite3_column_bytes(statement_, column) == static_cast<int>(key.bytes.size())) {
            std::memcpy(key.bytes.data(), blob, key.bytes.size());
        }
        return key;
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Ends a transaction that did not commit, also when SQLite ended it already.
void RollBack(sqlite3* db) {
    if (!sqlite3_get_autocommit(db)) {
        Execute(db, "ROLLBACK");
    }
}

// A study's notes are committed without waiting for the disk, which for a
// study edited here and there took longer than all else that turning
// review on does (review_on_ratio). Nothing is lost by it: WAL keeps the
// file whole through a power cut, which can take only the last commits,
// and notes taken so are made again, the same, from the study and the
// notes before them when review next turns on. The next grade, which does
// wait, takes them to the disk with it, since the log is synced to its
// end; a killed program loses nothing it handed the system.
class Unsynced {
public:
    explicit Unsynced(sqlite3* db) : db_(db) { Execute(db_, "PRAGMA synchronous = NORMAL"); }
    Unsynced(const Unsynced&) = delete;
    Unsynced& operator=(const Unsynced&) = delete;
    ~Unsynced() { Execute(db_, "PRAGMA synchronous = FULL"); }

private:
    sqlite3* db_;
};

ProgressChanges Earlier(const ProgressChanges& a, const ProgressChanges& b) {
    return {std::min(a.reviews, b.reviews), std::min(a.takeOvers, b.takeOvers)};
}

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A full disk, or a file that reached the size the system lets it have:
// SQLite says SQLITE_FULL when a write was cut short, and a write error
// when none of it could be written.
bool IsFull(int code) {
    return (code & 0xff) == SQLITE_FULL || code == SQLITE_IOERR_WRITE;
}

std::string WhyItFailed(sqlite3* db, int code) {
    if (IsFull(code)) {
        return "The grade was not recorded, because it could not be written to the disk, "
               "which may be full. Nothing else is lost: make room on the disk and grade the "
               "card again.";
    }
    return std::string("The grade was not recorded: ") + sqlite3_errmsg(db) + ".";
}

constexpr const char* kProgressColumns =
    "state, due, stability, difficulty, elapsed_days, scheduled_days, learning_steps, reps, "
    "lapses, last_review";

CardProgress ReadProgress(const Statement& row, int first) {
    CardProgress progress;
    progress.state = static_cast<CardState>(row.Int(first));
    progress.due = row.Int(first + 1);
    progress.stability = row.Real(first + 2);
    progress.difficulty = row.Real(first + 3);
    progress.elapsedDays = static_cast<int>(row.Int(first + 4));
    progress.scheduledDays = static_cast<int>(row.Int(first + 5));
    progress.learningSteps = static_cast<int>(row.Int(first + 6));
    progress.reps = static_cast<int>(row.Int(first + 7));
    progress.lapses = static_cast<int>(row.Int(first + 8));
    if (!row.Null(first + 9)) {
        progress.lastReview = row.Int(first + 9);
    }
    return progress;
}

// The schema as it should be, made or migrated in one transaction, so
// that two copies starting at once make it once.
int Migrate(sqlite3* db, int& version) {
    if (int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        code != SQLITE_OK) {
        return code;
    }
    Statement read(db, "PRAGMA user_version");
    int code = read.Step();
    version = code == SQLITE_ROW ? static_cast<int>(read.Int(0)) : 0;
    read.Reset();
    if (code != SQLITE_ROW) {
        RollBack(db);
        return code;
    }
    for (int step = version; step < kProgressSchemaVersion; ++step) {
        code = sqlite3_exec(db, kMigrations[step], nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            RollBack(db);
            return code;
        }
    }
    if (version < kProgressSchemaVersion) {
        const std::string set = "PRAGMA user_version = " + std::to_string(kProgressSchemaVersion);
        code = sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            RollBack(db);
            return code;
        }
    }
    code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        RollBack(db);
    }
    return code;
}

// Reads the version and checks the whole file: SQLITE_OK when it is
// sound, SQLITE_CORRUPT when it is not, another code when it could not be
// read at all.
int CheckIntegrity(sqlite3* db, int& version) {
    Statement read(db, "PRAGMA user_version");
    int code = read.Step();
    if (code != SQLITE_ROW) {
        return code == SQLITE_DONE ? SQLITE_CORRUPT : sqlite3_extended_errcode(db);
    }
    version = static_cast<int>(read.Int(0));
    Statement check(db, "PRAGMA integrity_check");
    code = check.Step();
    if (code != SQLITE_ROW) {
        return sqlite3_extended_errcode(db);
    }
    return check.Text(0) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
}

bool FolderWritable(const fs::path& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

std::string DamagedFileName(TimeMs now) {
    const std::time_t seconds = static_cast<std::time_t>(now / 1000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char name[96];
    std::snprintf(name, sizeof name, "%.*s.damaged-%04d-%02d-%02d-%02d%02d%02d",
                  static_cast<int>(kProgressFileName.size()), kProgressFileName.data(),
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return name;
}

std::unique_ptr<ProgressStore> ProgressStore::Open(const fs::path& programFolder, TimeMs now) {
    std::unique_ptr<ProgressStore> store(new ProgressStore);
    store->file_ = programFolder / kProgressFileName;
    const auto readOnly = [&] {
        store->opening_ = Opening::ReadOnly;
        store->whyNot_ = "Review is off: the program folder \"" + programFolder.string() +
                         "\" cannot be written, and progress is kept there.";
        return std::move(store);
    };
    if (!FolderWritable(programFolder)) {
        return readOnly();
    }

    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        int code = sqlite3_open_v2(store->file_.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        if (code != SQLITE_OK) {
            sqlite3_close(db);
            if ((code & 0xff) == SQLITE_READONLY || (code & 0xff) == SQLITE_CANTOPEN) {
                return readOnly();
            }
            store->whyNot_ = std::string(
                                 "Review is off: the progress database could not be "
                                 "opened: ") +
                             sqlite3_errstr(code) + ".";
            return store;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // The check at open reads every page of the file, and turning review
        // on then reads a study's notes and the pages of its edited cards
        // again: in a cache of 32 MB rather than SQLite's 2 MB they are read
        // from the file once (review_on_ratio). It takes the memory only as
        // it reads.
        Execute(db, "PRAGMA cache_size = -32768");
        int version = 0;
        code = CheckIntegrity(db, version);
        if (code == SQLITE_OK && version > kProgressSchemaVersion) {
            sqlite3_close(db);
            store->opening_ = Opening::NewerVersion;
            store->whyNot_ =
                "Review is off: the progress database was written by a newer version of "
                "Larkspan, and this one leaves it as it is. Review with the newer version.";
            store->notice_ = store->whyNot_;
            return store;
        }
        if (IsDamage(code) && attempt == 0) {
            sqlite3_close(db);
            const fs::path aside = programFolder / DamagedFileName(now);
            std::error_code error;
            fs::rename(store->file_, aside, error);
            if (error) {
                store->whyNot_ =
                    "Review is off: the progress database is damaged and could "
                    "not be moved aside: " +
                    error.message() + ".";
                return store;
            }
            // What the log held belongs to the file that went.
            for (const char* suffix : {"-wal", "-shm"}) {
                fs::path companion = store->file_;
                companion += suffix;
                fs::path companionAside = aside;
                companionAside += suffix;
                fs::rename(companion, companionAside, error);
            }
            store->opening_ = Opening::MovedAsideDamaged;
            store->notice_ = "The progress database was damaged. It has been moved aside as \"" +
                             aside.filename().string() + "\", and a fresh one has been started.";
            continue;
        }
        if (code == SQLITE_OK) {
            code = Execute(db, "PRAGMA journal_mode = WAL") ? SQLITE_OK : sqlite3_errcode(db);
        }
        // Every grade reaches the disk before it is reported recorded.
        if (code == SQLITE_OK) {
            code = Execute(db, "PRAGMA synchronous = FULL") ? SQLITE_OK : sqlite3_errcode(db);
        }
        if (code == SQLITE_OK) {
            code = Migrate(db, version);
        }
        if (code != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_close(db);
            if ((code & 0xff) == SQLITE_READONLY || (code & 0xff) == SQLITE_CANTOPEN) {
                return readOnly();
            }
            store->whyNot_ =
                "Review is off: the progress database could not be prepared: " + message + ".";
            return store;
        }
        store->db_ = db;
        if (store->opening_ != Opening::MovedAsideDamaged) {
            store->opening_ = Opening::Ready;
        }
        return store;
    }
    store->whyNot_ = "Review is off: a fresh progress database could not be made.";
    return store;
}

ProgressStore::~ProgressStore() {
    sqlite3_close(db_);
}

std::vector<std::pair<CardKey, CardProgress>> ProgressStore::ProgressOf(
    const std::vector<CardKey>& keys) {
    std::vector<std::pair<CardKey, CardProgress>> found;
    if (!db_ || keys.empty()) {
        return found;
    }
    Execute(db_, "BEGIN");
    // A big study's cards are read fastest in one pass over the whole table,
    // a few of them one by one: a study review has never seen, or a
    // database that kept no notes, reads all of a study's, for a study of
    // 100,000 cards in a tenth of the time that as many lookups take. The
    // table is counted only then: counting is itself a pass over it.
    constexpr std::size_t kFewKeys = 256;
    std::int64_t rows = -1;
    if (keys.size() > kFewKeys) {
        Statement count(db_, "SELECT count(*) FROM progress");
        rows = count.Step() == SQLITE_ROW ? count.Int(0) : 0;
    }
    if (rows >= 0 && rows <= 4 * static_cast<std::int64_t>(keys.size())) {
        const std::unordered_set<CardKey, CardKeyHash> wanted(keys.begin(), keys.end());
        found.reserve(std::min(keys.size(), static_cast<std::size_t>(rows)));
        Statement select(db_, std::string("SELECT card, ") + kProgressColumns + " FROM progress");
        while (select.Step() == SQLITE_ROW) {
            const CardKey key = select.Key(0);
            if (wanted.contains(key)) {
                found.emplace_back(key, ReadProgress(select, 1));
            }
        }
    } else {
        Statement select(
            db_, std::string("SELECT ") + kProgressColumns + " FROM progress WHERE card = ?");
        // In the table's order, each lookup goes down the tree next to the
        // one before, through pages already read.
        std::vector<CardKey> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        for (const CardKey& key : sorted) {
            select.Bind(1, key);
            if (select.Step() == SQLITE_ROW) {
                found.emplace_back(key, ReadProgress(select, 0));
            }
            select.Reset();
        }
    }
    Execute(db_, "COMMIT");
    return found;
}

std::optional<CardProgress> ProgressStore::ProgressOf(const CardKey& key) {
    auto found = ProgressOf(std::vector<CardKey>{key});
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front().second;
}

std::vector<RememberedCard> ProgressStore::CardsLastSeen(std::string_view study) {
    std::vector<RememberedCard> cards;
    if (!db_) {
        return cards;
    }
    Statement select(
        db_, "SELECT position, card, text FROM study_card WHERE study = ? ORDER BY position");
    select.Bind(1, study);
    while (select.Step() == SQLITE_ROW) {
        cards.push_back({static_cast<long>(select.Int(0)), select.Key(1), select.Text(2)});
    }
    return cards;
}

SeenStudy ProgressStore::ReadSeen(std::string_view study) {
    SeenStudy seen;
    Statement latest(db_,
                     "SELECT (SELECT ifnull(max(id), 0) FROM review_log), (SELECT "
                     "ifnull(max(id), 0) FROM progress_taken_over)");
    if (latest.Step() == SQLITE_ROW) {
        seen.changes = {latest.Int(0), latest.Int(1)};
    }

    Statement header(db_, "SELECT cards, reviews, take_overs FROM study_seen WHERE study = ?");
    header.Bind(1, study);
    if (header.Step() == SQLITE_ROW) {
        const auto cards = static_cast<std::size_t>(std::max<std::int64_t>(0, header.Int(0)));
        seen.notedChanges = {header.Int(1), header.Int(2)};
        // Room as the header says, within reason: the parts must bear it out.
        seen.keys.reserve(std::min<std::size_t>(cards, kMostCardsReserved));
        seen.dues.reserve(std::min<std::size_t>(cards, kMostCardsReserved));
        Statement parts(db_,
                        "SELECT first, keys, dues, prints FROM study_seen_part WHERE study = ? "
                        "ORDER BY first");
        parts.Bind(1, study);
        std::size_t filled = 0;
        bool sound = true;
        while (sound && parts.Step() == SQLITE_ROW) {
            const std::span<const std::uint8_t> keys = parts.Bytes(1);
            const std::span<const std::uint8_t> dues = parts.Bytes(2);
            const std::span<const std::uint8_t> prints = parts.Bytes(3);
            const std::size_t count = keys.size() / kKeyBytes;
            sound = parts.Int(0) == static_cast<std::int64_t>(filled) && count > 0 &&
                    keys.size() == count * kKeyBytes && dues.size() == count * kDueBytes &&
                    prints.size() == RunsOf(count) * kPrintBytes && filled + count <= cards &&
                    (count == kCardsPerPart || filled + count == cards);
            if (sound) {
                seen.keys.resize(filled + count);
                seen.dues.resize(filled + count);
                const std::size_t run = seen.prints.size();
                seen.prints.resize(run + RunsOf(count));
                std::memcpy(seen.prints[run].bytes.data(), prints.data(), prints.size());
                std::memcpy(seen.keys[filled].bytes.data(), keys.data(), keys.size());
                for (std::size_t i = 0; i < count; ++i) {
                    seen.dues[filled + i] = GetDue(dues.data() + i * kDueBytes);
                }
                filled += count;
            }
        }
        seen.whole = sound && filled == cards;
        if (seen.whole) {
            Statement changed(db_,
                              "SELECT card, due FROM progress WHERE card IN (SELECT card FROM "
                              "review_log WHERE id > ?1 UNION SELECT card FROM "
                              "progress_taken_over WHERE id > ?2)");
            changed.Bind(1, seen.notedChanges.reviews);
            changed.Bind(2, seen.notedChanges.takeOvers);
            while (changed.Step() == SQLITE_ROW) {
                seen.changedSince.emplace_back(changed.Key(0), changed.Int(1));
            }
            return seen;
        }
        seen.keys.clear();
        seen.dues.clear();
        seen.prints.clear();
    }
    // Noted before the notes were kept in parts, or their parts do not add
    // up: the keys of the rows, and no dues.
    Statement select(db_,
                     "SELECT position, card FROM study_card WHERE study = ? ORDER BY position");
    select.Bind(1, study);
    while (select.Step() == SQLITE_ROW) {
        if (select.Int(0) != static_cast<std::int64_t>(seen.keys.size())) {
            break;
        }
        seen.keys.push_back(select.Key(1));
    }
    return seen;
}

SeenStudy ProgressStore::ReadSeenStudy(std::string_view study) {
    if (!db_) {
        return {};
    }
    Execute(db_, "BEGIN");
    SeenStudy seen = ReadSeen(study);
    seenStudy_ = std::string(study);
    seenVersion_ = DataVersion();
    Execute(db_, "COMMIT");
    return seen;
}

std::int64_t ProgressStore::DataVersion() {
    Statement read(db_, "PRAGMA data_version");
    return read.Step() == SQLITE_ROW ? read.Int(0) : -1;
}

void ProgressStore::ReadTexts(std::string_view study, std::vector<RememberedCard>& cards) {
    if (!db_) {
        return;
    }
    Statement select(db_, "SELECT text FROM study_card WHERE study = ? AND position = ?");
    Execute(db_, "BEGIN");
    for (RememberedCard& card : cards) {
        select.Bind(1, study);
        select.Bind(2, static_cast<std::int64_t>(card.position));
        if (select.Step() == SQLITE_ROW) {
            card.text = select.Text(0);
        }
        select.Reset();
    }
    Execute(db_, "COMMIT");
}

std::string ProgressStore::RememberCards(
    std::string_view study, const SeenStudy& before, const StudyNote& now,
    const std::vector<std::pair<CardKey, CardKey>>& takeOvers) {
    if (!db_) {
        return whyNot_;
    }
    const Unsynced unsynced(db_);
    int code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // What the caller read is what is there, unless another copy of the
    // program has written since.
    const bool beforeHolds = seenVersion_ >= 0 && seenStudy_ == study && code == SQLITE_OK &&
                             DataVersion() == seenVersion_;
    seenVersion_ = -1;
    SeenStudy reread;
    if (code == SQLITE_OK && !beforeHolds) {
        reread = ReadSeen(study);
    }
    const SeenStudy& last = beforeHolds ? before : reread;
    const std::size_t count = now.cards.size();
    const auto fail = [&] {
        if (code == SQLITE_OK) {
            code = sqlite3_extended_errcode(db_);
        }
    };

    // The rows of the places whose card changed, with their texts.
    if (code == SQLITE_OK) {
        Statement forget(db_, "DELETE FROM study_card WHERE study = ? AND position >= ?");
        forget.Bind(1, study);
        forget.Bind(2, static_cast<std::int64_t>(count));
        if (forget.Step() != SQLITE_DONE) {
            fail();
        }
    }
    if (code == SQLITE_OK) {
        // A place noted before has its row, changed where it is.
        Statement update(db_,
                         "UPDATE study_card SET card = ?3, text = ?4 WHERE study = ?1 AND "
                         "position = ?2");
        Statement insert(db_,
                         "INSERT OR REPLACE INTO study_card(study, position, card, text) VALUES "
                         "(?1, ?2, ?3, ?4)");
        for (std::size_t place = 0; place < count && code == SQLITE_OK; ++place) {
            const CardKey& key = now.cards[place].key;
            if (place < last.keys.size() && last.keys[place] == key) {
                continue;
            }
            Statement& write = place < last.keys.size() ? update : insert;
            write.Bind(1, study);
            write.Bind(2, static_cast<std::int64_t>(place));
            write.Bind(3, key);
            write.Bind(4, now.textOf(place));
            if (write.Step() != SQLITE_DONE) {
                fail();
            }
            write.Reset();
        }
    }

    // The parts whose keys changed, and with duesToo those whose dues did.
    // A part written keeps its row, which keeps its page: a part put in
    // anew would move to the end of the table, rewriting two pages.
    if (code == SQLITE_OK) {
        Statement forget(db_, "DELETE FROM study_seen_part WHERE study = ? AND first >= ?");
        forget.Bind(1, study);
        forget.Bind(2, static_cast<std::int64_t>(last.whole ? count : 0));
        if (forget.Step() != SQLITE_DONE) {
            fail();
        }
    }
    // Dues are written as they are now also where only the keys are asked
    // for, so a part not written holds dues of the count last noted, and a
    // part written dues of now.changes: the header says the older.
    const bool allWritten = !last.whole;
    const ProgressChanges noted =
        now.duesToo || allWritten ? now.changes : Earlier(now.changes, last.notedChanges);
    if (code == SQLITE_OK) {
        Statement update(db_,
                         "UPDATE study_seen_part SET keys = ?3, dues = ?4, prints = ?5 WHERE "
                         "study = ?1 AND first = ?2");
        Statement insert(db_,
                         "INSERT INTO study_seen_part(study, first, keys, dues, prints) VALUES "
                         "(?1, ?2, ?3, ?4, ?5)");
        std::vector<std::uint8_t> keys(kCardsPerPart * kKeyBytes);
        std::vector<std::uint8_t> dues(kCardsPerPart * kDueBytes);
        std::vector<std::uint8_t> prints(kPrintsPerPart * kPrintBytes);
        for (std::size_t first = 0; first < count && code == SQLITE_OK; first += kCardsPerPart) {
            const std::size_t cards = std::min(kCardsPerPart, count - first);
            // The part that was there had as many cards.
            const bool there = last.whole && first < last.keys.size();
            const std::size_t run = first / kCardsPerPrint;
            const std::size_t runs = RunsOf(cards);
            bool same = there && first + cards <= last.keys.size() &&
                        (first + cards == last.keys.size() || cards == kCardsPerPart) &&
                        run + runs <= now.prints.size() && run + runs <= last.prints.size() &&
                        std::equal(now.prints.begin() + static_cast<std::ptrdiff_t>(run),
                                   now.prints.begin() + static_cast<std::ptrdiff_t>(run + runs),
                                   last.prints.begin() + static_cast<std::ptrdiff_t>(run));
            for (std::size_t i = 0; i < cards && same; ++i) {
                same = last.keys[first + i] == now.cards[first + i].key &&
                       (!now.duesToo || last.dues[first + i] == now.dues[first + i]);
            }
            if (same) {
                continue;
            }
            for (std::size_t i = 0; i < cards; ++i) {
                std::memcpy(keys.data() + i * kKeyBytes, now.cards[first + i].key.bytes.data(),
                            kKeyBytes);
                PutDue(now.dues[first + i], dues.data() + i * kDueBytes);
            }
            Statement& write = there ? update : insert;
            write.Bind(1, study);
            write.Bind(2, static_cast<std::int64_t>(first));
            write.BindBytes(3, std::span(keys.data(), cards * kKeyBytes));
            write.BindBytes(4, std::span(dues.data(), cards * kDueBytes));
            for (std::size_t i = 0; i < runs; ++i) {
                const LinesPrint print =
                    run + i < now.prints.size() ? now.prints[run + i] : LinesPrint{};
                std::memcpy(prints.data() + i * kPrintBytes, print.bytes.data(), kPrintBytes);
            }
            write.BindBytes(5, std::span(prints.data(), runs * kPrintBytes));
            if (write.Step() != SQLITE_DONE) {
                fail();
            }
            write.Reset();
        }
    }
    if (code == SQLITE_OK) {
        Statement header(db_,
                         "INSERT OR REPLACE INTO study_seen(study, cards, reviews, take_overs) "
                         "VALUES (?, ?, ?, ?)");
        header.Bind(1, study);
        header.Bind(2, static_cast<std::int64_t>(count));
        header.Bind(3, noted.reviews);
        header.Bind(4, noted.takeOvers);
        if (header.Step() != SQLITE_DONE) {
            fail();
        }
    }
    if (code == SQLITE_OK) {
        // The old key keeps its progress too: the card may come back as it was.
        Statement copy(db_, std::string("INSERT OR REPLACE INTO progress(card, ") +
                                kProgressColumns + ") SELECT ?, " + kProgressColumns +
                                " FROM progress WHERE card = ?");
        Statement mark(db_, "INSERT INTO progress_taken_over(card) VALUES (?)");
        for (const auto& [from, to] : takeOvers) {
            copy.Bind(1, to);
            copy.Bind(2, from);
            mark.Bind(1, to);
            if (copy.Step() != SQLITE_DONE || mark.Step() != SQLITE_DONE) {
                fail();
                break;
            }
            copy.Reset();
            mark.Reset();
        }
    }
    if (code == SQLITE_OK) {
        code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (code != SQLITE_OK) {
        const bool full = IsFull(code);
        const std::string why = std::string("The study's cards could not be noted: ") +
                                (full ? "the disk may be full." : sqlite3_errmsg(db_));
        RollBack(db_);
        return why;
    }
    return {};
}

std::string ProgressStore::RecordGrade(const LoggedReview& review, const CardProgress& after) {
    if (!db_) {
        return whyNot_;
    }
    int code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        Statement log(db_,
                      "INSERT INTO review_log(card, study, time, grade, elapsed_days, "
                      "state_before, state_after) VALUES (?, ?, ?, ?, ?, ?, ?)");
        log.Bind(1, review.card);
        log.Bind(2, review.study);
        log.Bind(3, review.time);
        log.Bind(4, static_cast<std::int64_t>(review.grade));
        log.Bind(5, static_cast<std::int64_t>(review.elapsedDays));
        log.Bind(6, static_cast<std::int64_t>(review.before));
        log.Bind(7, static_cast<std::int64_t>(review.after));
        code = log.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
    }
    if (code == SQLITE_OK) {
        Statement save(db_, std::string("INSERT OR REPLACE INTO progress(card, ") +
                                kProgressColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        save.Bind(1, review.card);
        save.Bind(2, static_cast<std::int64_t>(after.state));
        save.Bind(3, after.due);
        save.Bind(4, after.stability);
        save.Bind(5, after.difficulty);
        save.Bind(6, static_cast<std::int64_t>(after.elapsedDays));
        save.Bind(7, static_cast<std::int64_t>(after.scheduledDays));
        save.Bind(8, static_cast<std::int64_t>(after.learningSteps));
        save.Bind(9, static_cast<std::int64_t>(after.reps));
        save.Bind(10, static_cast<std::int64_t>(after.lapses));
        if (after.lastReview) {
            save.Bind(11, *after.lastReview);
        }
        code = save.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
    }
    if (code == SQLITE_OK) {
        code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            code = sqlite3_extended_errcode(db_);
        }
    }
    if (code != SQLITE_OK) {
        const std::string why = WhyItFailed(db_, code);
        RollBack(db_);
        return why;
    }
    return {};
}

int ProgressStore::NewCardsBegunSince(std::string_view study, TimeMs since) {
    if (!db_) {
        return 0;
    }
    Statement count(db_,
                    "SELECT count(*) FROM review_log WHERE study = ? AND time >= ? AND "
                    "state_before = 0");
    count.Bind(1, study);
    count.Bind(2, since);
    return count.Step() == SQLITE_ROW ? static_cast<int>(count.Int(0)) : 0;
}

void ProgressStore::TallyReviews(StatisticsTally& tally, std::string_view study) {
    if (!db_) {
        return;
    }
    Statement select(db_, study.empty()
                              ? "SELECT time, state_before, grade FROM review_log WHERE time >= ?1 "
                                "AND state_before = 2"
                              : "SELECT time, state_before, grade FROM review_log WHERE study = ?2 "
                                "AND time >= ?1 AND state_before = 2");
    select.Bind(1, tally.RetentionSince());
    if (!study.empty()) {
        select.Bind(2, study);
    }
    while (select.Step() == SQLITE_ROW) {
        tally.AddReview(select.Int(0), static_cast<CardState>(select.Int(1)),
                        static_cast<Grade>(select.Int(2)));
    }
}

ProgressStatistics ProgressStore::LibraryStatistics(TimeMs now) {
    StatisticsTally tally(now);
    if (!db_) {
        return tally.Result();
    }
    Execute(db_, "BEGIN");
    {
        Statement cards(db_, "SELECT state, due FROM progress");
        while (cards.Step() == SQLITE_ROW) {
            tally.AddCard(static_cast<CardState>(cards.Int(0)), cards.Int(1));
        }
        Statement fresh(db_,
                        "SELECT count(DISTINCT card) FROM study_card WHERE card NOT IN "
                        "(SELECT card FROM progress)");
        if (fresh.Step() == SQLITE_ROW) {
            for (std::int64_t i = fresh.Int(0); i > 0; --i) {
                tally.AddNewCard();
            }
        }
        TallyReviews(tally, {});
    }
    Execute(db_, "COMMIT");
    return tally.Result();
}

bool ProgressStore::GradesWaitForTheDisk() {
    if (!db_) {
        return false;
    }
    Statement read(db_, "PRAGMA synchronous");
    return read.Step() == SQLITE_ROW && read.Int(0) == 2;  // FULL
}

std::vector<LoggedReview> ProgressStore::ReviewLog() {
    std::vector<LoggedReview> reviews;
    if (!db_) {
        return reviews;
    }
    Statement select(db_,
                     "SELECT card, study, time, grade, elapsed_days, state_before, state_after "
                     "FROM review_log ORDER BY id");
    while (select.Step() == SQLITE_ROW) {
        reviews.push_back({select.Key(0), select.Text(1), select.Int(2),
                           static_cast<Grade>(select.Int(3)), static_cast<int>(select.Int(4)),
                           static_cast<CardState>(select.Int(5)),
                           static_cast<CardState>(select.Int(6))});
    }
    return reviews;
}

}  // namespace larkspan
