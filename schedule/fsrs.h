// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace larkspan {

// FSRS-6, the Free Spaced Repetition Scheduler, as its reference, the
// TypeScript package ts-fsrs 5.2 (open-spaced-repetition/ts-fsrs), schedules
// with its short-term steps on: the formulas, the rounding of every stored
// figure to eight decimals, the same-day learning steps, the elapsed days
// counted between calendar days in UTC, and the fuzz with the reference's
// own generator and seed. A differential test holds it to the reference.

// Milliseconds since the Unix epoch, as the reference's dates count them.
using TimeMs = std::int64_t;

inline constexpr TimeMs kMinuteMs = 60 * 1000;
inline constexpr TimeMs kDayMs = 24 * 60 * kMinuteMs;

// The grades a card can be given. The learner's window offers Again and
// Good; the scheduler takes all four, as the reference does.
enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// Where a card is in its learning. The numbers are the reference's, and the
// progress database's.
enum class CardState { New = 0, Learning = 1, Review = 2, Relearning = 3 };

// The parameters of FSRS-6 as its authors fitted them to the open benchmark
// of some ten thousand collections; w20 is the forgetting curve's decay.
inline constexpr std::array<double, 21> kFsrs6DefaultWeights = {
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

// The retention a learner may ask for; the scheduler takes any in (0, 1].
inline constexpr std::array<double, 4> kDesiredRetentions = {0.80, 0.85, 0.90, 0.95};

struct SchedulerSettings {
    std::array<double, 21> weights = kFsrs6DefaultWeights;
    double desiredRetention = 0.90;
    int maximumIntervalDays = 36500;
    // The reference leaves the fuzz off unless asked; review asks for it.
    bool fuzz = false;
    // The same-day steps, in minutes: a new card's, and a forgotten one's.
    std::vector<int> learningStepsMinutes = {1, 10};
    std::vector<int> relearningStepsMinutes = {10};
};

// What the scheduler knows of one card: the reference's Card.
struct CardProgress {
    CardState state = CardState::New;
    TimeMs due = 0;
    double stability = 0;
    double difficulty = 0;
    int elapsedDays = 0;    // between the last two reviews
    int scheduledDays = 0;  // the interval given at the last review
    int learningSteps = 0;  // the same-day step reached
    int reps = 0;
    int lapses = 0;
    std::optional<TimeMs> lastReview;

    friend bool operator==(const CardProgress&, const CardProgress&) = default;
};

// In a list of due times, what stands for a card that has no progress.
inline constexpr TimeMs kNoProgress = INT64_MIN;

class Scheduler {
public:
    explicit Scheduler(SchedulerSettings settings = {});

    const SchedulerSettings& Settings() const { return settings_; }

    // The card after it was given `grade` at `now`.
    CardProgress Next(const CardProgress& card, TimeMs now, Grade grade) const;

    // The probability that the card is recalled at `now`.
    double Retrievability(const CardProgress& card, TimeMs now) const;

    // What a stability is multiplied by for the interval that reaches the
    // desired retention; 1 at 90%.
    double IntervalModifier() const { return intervalModifier_; }

private:
    struct Step {
        int minutes = 0;
        int next = 0;
    };

    double InitialStability(Grade grade) const;
    double InitialDifficulty(Grade grade) const;
    double NextDifficulty(double difficulty, Grade grade) const;
    double RecallStability(double difficulty, double stability, double retrievability,
                           Grade grade) const;
    double ForgetStability(double difficulty, double stability, double retrievability) const;
    double ShortTermStability(double stability, Grade grade) const;
    double ForgettingCurve(int elapsedDays, double stability) const;
    int NextInterval(double stability, int elapsedDays, double fuzzFactor) const;
    std::optional<Step> LearningStep(CardState state, int currentStep, Grade grade) const;
    void ApplyLearningSteps(CardProgress& next, const CardProgress& current, Grade grade,
                            CardState toState, TimeMs now, int elapsedDays,
                            double fuzzFactor) const;

    SchedulerSettings settings_;
    double decay_ = 0;
    double factor_ = 0;
    double intervalModifier_ = 0;
};

// Days between the calendar days (in UTC) of two times, as the reference
// counts a card's elapsed days: a review at 23:59 and one at 00:01 are a day
// apart.
int DaysBetween(TimeMs earlier, TimeMs later);

// The reference's number handling, kept here so that the tests can check it
// on its own: JavaScript's toFixed(8) read back (ties away from zero, on the
// exact value), Math.round (ties towards +infinity), and a number's text as
// JavaScript writes it, for the fuzz's seed.
double RoundTo8Decimals(double value);
double RoundHalfUp(double value);
std::string JavaScriptNumberText(double value);

// The reference's fuzz generator, Alea (Johannes Baagøe, 2010), seeded with
// text: the first number it gives.
double AleaFirst(const std::string& seed);

}  // namespace larkspan
