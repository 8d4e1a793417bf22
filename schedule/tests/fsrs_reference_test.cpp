// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Larkspan's scheduler against the reference, ts-fsrs, run by Node.js over
// thousands of random review histories: after every review the two must
// give the same state, due time, interval and step exactly, and the same
// stability and difficulty to 1e-6.

#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <random>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "schedule/fsrs.h"
#include "testing/child_process.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// One review of a history. The times in a history never go back, though two reviews may fall at
// the same moment.
struct Review {
    TimeMs time;
    Grade grade;
};

using History = std::vector<Review>;

// Reviews a learner might give: mostly Good, some of each other grade, at
// any moment: minutes apart in the same-day steps, days or months apart
// after, early, on time and late, across midnight in UTC.
std::vector<History> RandomHistories(std::uint32_t seed, int count) {
    // The seed alone decides the histories, so each row of the table gets its own set and gets it
    // again on every run.
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<TimeMs> start(1'577'836'800'000,
                                                1'893'456'000'000);  // 2020 to 2030
    // The weights add up to 100 and stand for the grades 1 to 4 in order, so 60 in 100 reviews
    // have grade 3.
    std::discrete_distribution<int> grade({15, 10, 60, 15});
    // Weights of the four kinds of gap below: 30 in 100 are up to half an hour, 15 up to a day, 40
    // from one to 40 days, and 15 from 40 to 800 days.
    std::discrete_distribution<int> gapKind({30, 15, 40, 15});
    std::uniform_int_distribution<int> length(1, 30);
    std::vector<History> histories;
    for (int h = 0; h < count; ++h) {
        History history;
        TimeMs now = start(random);
        const int reviews = length(random);
        for (int r = 0; r < reviews; ++r) {
            // The distribution draws 0 to 3 and the grades are numbered from 1, hence the one
            // added. The review is noted before time moves on, so the first falls at the start
            // itself.
            history.push_back({now, static_cast<Grade>(grade(random) + 1)});
            switch (gapKind(random)) {
                case 0:  // within the same-day steps
                    now += std::uniform_int_distribution<TimeMs>(0, 30 * kMinuteMs)(random);
                    break;
                case 1:  // hours
                    now += std::uniform_int_distribution<TimeMs>(kMinuteMs, kDayMs)(random);
                    break;
                case 2:  // days, about when a card is due
                    now += std::uniform_int_distribution<TimeMs>(kDayMs, 40 * kDayMs)(random);
                    break;
                default:  // long away
                    now += std::uniform_int_distribution<TimeMs>(40 * kDayMs, 800 * kDayMs)(random);
                    break;
            }
        }
        histories.push_back(std::move(history));
    }
    return histories;
}

// The card after one review as the reference wrote it.
struct ReferenceStep {
    // The fields stand in the order in which the reference writes them, since ParseReference fills
    // them by position.
    int state = 0;
    TimeMs due = 0;
    double stability = 0;
    double difficulty = 0;
    int scheduledDays = 0;
    int learningSteps = 0;
    int reps = 0;
    int lapses = 0;
    int elapsedDays = 0;
};

// from_chars does not heed the locale, so a decimal point is read as one everywhere. A word that
// does not begin with a number leaves the value at zero.
template <typename Number>
Number Parse(const std::string& text) {
    Number value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Reads one history from each line and one step from every nine numbers in it: a line of 18
// numbers gives two steps. A bar between steps is skipped. Numbers left over at the end of a line
// make no step, so a line cut short shows as too few steps when the test compares the sizes.
std::vector<std::vector<ReferenceStep>> ParseReference(const std::string& output) {
    std::vector<std::vector<ReferenceStep>> histories;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<ReferenceStep> steps;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) {
            if (word == "|") {
                continue;
            }
            fields.push_back(word);
            if (fields.size() == 9) {
                steps.push_back(
                    {Parse<int>(fields[0]), Parse<TimeMs>(fields[1]), Parse<double>(fields[2]),
                     Parse<double>(fields[3]), Parse<int>(fields[4]), Parse<int>(fields[5]),
                     Parse<int>(fields[6]), Parse<int>(fields[7]), Parse<int>(fields[8])});
                fields.clear();
            }
        }
        histories.push_back(std::move(steps));
    }
    return histories;
}

// The tolerance is relative: against 50 the two may differ by 0.00005, against 0.5 by a hundredth
// of that. The tiny floor keeps it above zero when the reference gives 0, where ours must then be
// all but 0 too.
bool Near(double ours, double theirs) {
    return std::abs(ours - theirs) <= 1e-6 * std::max(std::abs(theirs), 1e-300);
}

// Settings that both schedulers are given, and the seed of the histories they are tried on.
struct ReferenceRow {
    const char* name;
    bool fuzz;
    double retention;
    std::uint32_t seed;
};

class FsrsReferenceTest : public ::testing::TestWithParam<ReferenceRow> {};

TEST_P(FsrsReferenceTest, SchedulesEveryReviewAsTheReferenceDoes) {
    const ReferenceRow& row = GetParam();
    const fs::path script = fs::path(REFERENCE_FOLDER) / "fsrs_reference.cjs";
    if (!fs::exists(NODE) || !fs::exists(fs::path(REFERENCE_FOLDER) / "node_modules" / "ts-fsrs")) {
        GTEST_SKIP() << "needs Node.js and ts-fsrs, installed by ts_fsrs_reference_is_installed";
    }
    const std::vector<History> histories = RandomHistories(row.seed, 1000);

    TempFolder folder;
    std::ostringstream input;
    for (const History& history : histories) {
        // A line for each history: 1 or 0 for fuzz, the retention, then the time and grade of each
        // review, as in "0 0.9 1600000000000 3". The stream's six digits write the table's
        // two-decimal retentions in full, so both sides work with the same number.
        input << (row.fuzz ? 1 : 0) << ' ' << row.retention;
        for (const Review& review : history) {
            input << ' ' << review.time << ' ' << static_cast<int>(review.grade);
        }
        input << '\n';
    }
    WriteFile(folder / "histories", input.str());
    // The program reads and writes files, not pipes, because its output is read only after it has
    // exited: a full pipe would stop it while the test waits for it.
    const int in = ::open((folder / "histories").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open((folder / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int err = ::open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    pid_t child = 0;
    const int started = StartProgram(NODE, {script.string()}, ProgramEnvironment(folder.path()),
                                     folder.path(), in, out, err, child);
    ::close(in);
    ::close(out);
    ::close(err);
    // Checked only after the three files are closed, as a failed assertion leaves the test at once
    // and would leave them open.
    ASSERT_EQ(started, 0);
    // If the program fails, what it wrote to its error output becomes the message.
    ASSERT_EQ(WaitForExit(child), 0) << ReadFile(folder / "err");
    const auto reference = ParseReference(ReadFile(folder / "out"));
    // This and the check of each history's length come before the steps are read by index, so that
    // missing output fails the test instead of being read past its end.
    ASSERT_EQ(reference.size(), histories.size());

    SchedulerSettings settings;
    settings.fuzz = row.fuzz;
    settings.desiredRetention = row.retention;
    const Scheduler scheduler(settings);
    int compared = 0;
    int fuzzed = 0;
    for (std::size_t h = 0; h < histories.size(); ++h) {
        ASSERT_EQ(reference[h].size(), histories[h].size()) << "history " << h;
        // Every history begins with a new card.
        CardProgress card;
        for (std::size_t r = 0; r < histories[h].size(); ++r) {
            const Review& review = histories[h][r];
            // The card goes back in for the next review, so each comparison rests on the whole
            // history before it. The first difference ends the test, as it would spoil all the
            // steps that follow.
            card = scheduler.Next(card, review.time, review.grade);
            const ReferenceStep& theirs = reference[h][r];
            // Called only when an assertion fails, so the text is not built for the thousands of
            // reviews that agree. Reviews are counted from 1 in it.
            const auto where = [&] {
                std::ostringstream text;
                text << "history " << h << ", review " << r + 1 << " (grade "
                     << static_cast<int>(review.grade) << " at " << review.time << ")";
                return text.str();
            };
            ASSERT_EQ(static_cast<int>(card.state), theirs.state) << where();
            ASSERT_EQ(card.due, theirs.due) << where();
            ASSERT_EQ(card.scheduledDays, theirs.scheduledDays) << where();
            ASSERT_EQ(card.learningSteps, theirs.learningSteps) << where();
            ASSERT_EQ(card.reps, theirs.reps) << where();
            ASSERT_EQ(card.lapses, theirs.lapses) << where();
            ASSERT_EQ(card.elapsedDays, theirs.elapsedDays) << where();
            // Only stability and difficulty are floating-point results, in which the last digits
            // may differ; the whole numbers above must be equal.
            ASSERT_TRUE(Near(card.stability, theirs.stability))
                << where() << ": stability " << card.stability << " against " << theirs.stability;
            ASSERT_TRUE(Near(card.difficulty, theirs.difficulty))
                << where() << ": difficulty " << card.difficulty << " against "
                << theirs.difficulty;
            ++compared;
            // Adds one for a card in the Review state with an interval of three days or more. It
            // counts these in the rows without fuzz as well, and serves only the figures printed
            // at the end.
            fuzzed += card.state == CardState::Review && card.scheduledDays > 2;
        }
    }
    std::cout << "[ figures  ] " << compared << " reviews in " << histories.size()
              << " histories agree with ts-fsrs, " << fuzzed << " of them intervals past 2 days\n";
}

// Four rows vary the retention without fuzz, so that a difference in the formulas shows by itself;
// the last turns fuzz on.
const ReferenceRow kReferenceRows[] = {
    {"at_ninety_percent_without_fuzz", false, 0.90, 1},
    {"at_eighty_percent_without_fuzz", false, 0.80, 2},
    {"at_eighty_five_percent_without_fuzz", false, 0.85, 3},
    {"at_ninety_five_percent_without_fuzz", false, 0.95, 4},
    {"at_ninety_percent_with_the_reference_fuzz", true, 0.90, 5},
};

// Runs the test once for each row, so a new row in the table is all that another setting needs.
INSTANTIATE_TEST_SUITE_P(Table, FsrsReferenceTest, ::testing::ValuesIn(kReferenceRows), RowName());

}  // namespace

}  // namespace larkspan
