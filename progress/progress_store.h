// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/fsrs.h"
#include "schedule/progress_statistics.h"
#include "schedule/study_cards.h"

struct sqlite3;

namespace larkspan {

// The learner's progress, kept apart from the studies, which are only ever
// read: one SQLite database beside default.ini and settings.ini in the
// program folder, so that a portable copy keeps its own.
inline constexpr std::string_view kProgressFileName = "progress.sqlite";

// The schema's version, in PRAGMA user_version. A newer program that
// changes the tables adds a step to the migrations and raises this; an older
// one that finds a higher number leaves the file alone.
inline constexpr int kProgressSchemaVersion = 2;

inline constexpr std::string_view kProgressTitle = "REVIEW:";

// One grade as the review log keeps it: enough to fit the scheduler's
// parameters to the learner later and to draw the figures.
struct LoggedReview {
    CardKey card;
    std::string study;
    TimeMs time = 0;
    Grade grade = Grade::Good;
    int elapsedDays = 0;
    CardState before = CardState::New;
    CardState after = CardState::New;
};

// A card of a study as it was when review last saw the study: its place
// among the study's cards, its key and its normalised text, from which an
// edited card is recognised once the key has changed.
struct RememberedCard {
    long position = 0;
    CardKey key;
    std::string text;
};

// How far the progress had come: the grades in the log and the cards that
// took over another's progress, each by the id of the last. Nothing else
// changes a card's progress.
struct ProgressChanges {
    std::int64_t reviews = 0;
    std::int64_t takeOvers = 0;

    friend bool operator==(const ProgressChanges&, const ProgressChanges&) = default;
};

// What review noted of a study's cards when it last saw it: their keys in
// their order and the due time of each, kept in a few rows of many cards
// each so that a study of a hundred thousand cards is read in a
// millisecond, where a row for each card took tens (review_on_ratio). The
// dues are those of the progress as far as it had come then; what changed
// since comes with them.
struct SeenStudy {
    // Whether the study's keys and dues came in one piece. A study that
    // review last saw before they were kept so (in a database of schema
    // version 1) has its keys, from a row each, and no dues.
    bool whole = false;
    std::vector<CardKey> keys;
    std::vector<TimeMs> dues;        // as many as keys when whole; kNoProgress for none
    std::vector<LinesPrint> prints;  // of each run of kCardsPerPrint cards, when whole
    // Each card whose progress changed since the dues were noted, with its
    // due now, whether or not the study has it.
    std::vector<std::pair<CardKey, TimeMs>> changedSince;
    // How far the progress had come when this was read: the dues and
    // changedSince together are the progress as it was then.
    ProgressChanges changes;
    // How far the noted dues take it, before changedSince.
    ProgressChanges notedChanges;
};

// A study's cards as review sees them now, for the store to note.
struct StudyNote {
    std::span<const StudyCard> cards;
    std::span<const LinesPrint> prints;  // of each run of kCardsPerPrint cards
    std::span<const TimeMs> dues;        // of each card, kNoProgress for none
    ProgressChanges changes;             // how far the dues take the progress
    // The normalised text of the card at a place, asked for only of the
    // places whose card changed.
    std::function<std::string(std::size_t)> textOf;
    // Whether the dues of places whose card did not change are noted too;
    // without it, changes since the last noting are read again next time.
    bool duesToo = false;
};

class ProgressStore {
public:
    // How the opening went. Whatever it was, the store can be asked why it
    // cannot record, and what the learner should be told.
    enum class Opening {
        Ready,
        MovedAsideDamaged,  // ready, with a fresh database; the old one kept aside
        ReadOnly,           // the folder or the file cannot be written
        NewerVersion,       // written by a newer program: left untouched
        Failed,             // anything else, in WhyNot()
    };

    // Opens the database in `programFolder`, making it when there is none.
    // `now` names a damaged file moved aside.
    static std::unique_ptr<ProgressStore> Open(const std::filesystem::path& programFolder,
                                               TimeMs now);

    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;
    ~ProgressStore();

    Opening HowItOpened() const { return opening_; }
    bool CanRecord() const { return db_ != nullptr; }
    // Why review cannot record: empty while it can.
    const std::string& WhyNot() const { return whyNot_; }
    // What the learner should hear of the opening: empty when nothing
    // happened that they need to know.
    const std::string& Notice() const { return notice_; }
    const std::filesystem::path& File() const { return file_; }

    // The progress of each key that has any.
    std::vector<std::pair<CardKey, CardProgress>> ProgressOf(const std::vector<CardKey>& keys);
    std::optional<CardProgress> ProgressOf(const CardKey& key);

    // The study's cards as review last saw them, in their order, each with
    // its text.
    std::vector<RememberedCard> CardsLastSeen(std::string_view study);
    // Its keys and dues, in one read, and the progress changed since.
    SeenStudy ReadSeenStudy(std::string_view study);
    // Gives each of `cards` (by its position) the text it had.
    void ReadTexts(std::string_view study, std::vector<RememberedCard>& cards);

    // Notes the study's cards as they are now, `before` being what
    // ReadSeenStudy gave last: only the places whose card or due changed
    // are written, and what `before` holds is not read again unless another
    // copy of the program has written since. Each pair of `takeOvers` (the
    // key of a card that went, then the key of the new one that is that
    // card edited) gives the new key the old one's progress. One
    // transaction. Empty when it was done, else why not.
    std::string RememberCards(std::string_view study, const SeenStudy& before, const StudyNote& now,
                              const std::vector<std::pair<CardKey, CardKey>>& takeOvers);

    // Records one grade and the card's progress after it, in one
    // transaction: both are kept, or neither. Empty when they were, else
    // why not, for the learner.
    std::string RecordGrade(const LoggedReview& review, const CardProgress& after);

    // New cards of the study first graded at `since` or later.
    int NewCardsBegunSince(std::string_view study, TimeMs since);

    // Reviews of learned cards since `tally.RetentionSince()`, of one study
    // or (empty) of all.
    void TallyReviews(StatisticsTally& tally, std::string_view study);

    // The figures of the whole library: every card review has seen.
    ProgressStatistics LibraryStatistics(TimeMs now);

    // Whether a grade is reported recorded only once it is on the disk, as
    // every grade must be; for checks.
    bool GradesWaitForTheDisk();

    // Every review in the log, oldest first, for checks and for fitting.
    std::vector<LoggedReview> ReviewLog();

private:
    ProgressStore() = default;

    // ReadSeenStudy within a transaction.
    SeenStudy ReadSeen(std::string_view study);
    // Changes with every commit of another connection to the file.
    std::int64_t DataVersion();

    Opening opening_ = Opening::Failed;
    std::filesystem::path file_;
    std::string whyNot_;
    std::string notice_;
    sqlite3* db_ = nullptr;
    // Of the study that ReadSeenStudy read last, the file's version then;
    // -1 when none is known.
    std::string seenStudy_;
    std::int64_t seenVersion_ = -1;
};

// The name a damaged database is moved aside to, which says when.
std::string DamagedFileName(TimeMs now);

}  // namespace larkspan
