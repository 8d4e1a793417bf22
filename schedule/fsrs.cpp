// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/fsrs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace larkspan {

namespace {

// Works out a card's memory and next due time after each grade, following a JavaScript reference
// closely enough to give the same digits. Scheduler::Next is the way in: it counts the days since
// the last review, draws a fuzz number from a seed, and updates difficulty and stability. New,
// learning and lapsed cards then go through ApplyLearningSteps, which picks a step in minutes or
// an interval in days; a review card that passes gets its interval in Next itself. The rounding to
// eight decimals at each stage is part of the result, so moving or dropping one changes later
// values.
constexpr double kLeastStability = 0.001;
constexpr double kMostStability = 36500.0;

// The upper bound is applied last, so it wins should the two cross.
double Clamp(double value, double least, double most) {
    return std::min(std::max(value, least), most);
}

// The formulas need Again, Hard, Good and Easy to be 1 to 4: less 1 it picks one of the first four
// weights, less 3 it is zero for Good.
int Weight(Grade grade) {
    return static_cast<int>(grade);
}

// JavaScript's ToUint32 and ToInt32 of the non-negative numbers that Alea
// works with: the whole part, modulo 2^32.
double ToUint32(double value) {
    // The step through 64 bits is needed: converting a double beyond 32 bits straight to uint32 is
    // undefined, while narrowing an unsigned integer wraps. 4294967297.5 gives 1.
    return static_cast<double>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

double ToInt32(double value) {
    return static_cast<double>(static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::trunc(std::abs(value))))));
}

// Alea's hash of its seed, whose state runs on from one call to the next.
class Mash {
public:
    double operator()(const std::string& data) {
        for (const char c : data) {
            // Without the cast, bytes above 127 would be subtracted where char is signed.
            n_ += static_cast<unsigned char>(c);
            double h = 0.02519603282416938 * n_;
            n_ = ToUint32(h);
            h -= n_;
            h *= n_;
            n_ = ToUint32(h);
            h -= n_;
            // What is left in h is a fraction; scaled up, it carries the lost digits into the next
            // character. n_ stays below 2^33, well within what ToUint32 can convert.
            n_ += h * 4294967296.0;
        }
        // Scales the whole part into 0 up to, but not including, 1. Only the result is wrapped: n_
        // keeps its full value and fraction for the next call.
        return ToUint32(n_) * 2.3283064365386963e-10;
    }

private:
    double n_ = 0xefc8249d;
};

// The intervals the fuzz may choose from: wider as the interval grows.
struct FuzzRange {
    int least = 0;
    int most = 0;
};

// The spread is a day plus a share of each band the interval reaches into. For 10 days: 1 + 0.15 *
// 4.5 + 0.1 * 3 = 1.975, so the range runs from 8 (8.025) to 12 (11.975).
FuzzRange FuzzRangeFor(double interval, int elapsedDays, int maximumInterval) {
    struct Band {
        double start;
        double end;
        double factor;
    };
    constexpr Band kBands[] = {{2.5, 7.0, 0.15}, {7.0, 20.0, 0.1}, {20.0, INFINITY, 0.05}};
    double delta = 1.0;
    for (const Band& band : kBands) {
        delta += band.factor * std::max(std::min(interval, band.end) - band.start, 0.0);
    }
    interval = std::min(interval, static_cast<double>(maximumInterval));
    double least = std::max(2.0, RoundHalfUp(interval - delta));
    const double most =
        std::min(RoundHalfUp(interval + delta), static_cast<double>(maximumInterval));
    // A card whose interval grows must not be fuzzed back to the days already waited: at 10 days
    // with 9 elapsed, the range starts at 10 instead of 8.
    if (interval > elapsedDays) {
        least = std::max(least, static_cast<double>(elapsedDays) + 1);
    }
    // Keeps at least one interval in the range, as the count in NextInterval needs.
    least = std::min(least, most);
    return {static_cast<int>(least), static_cast<int>(most)};
}

TimeMs FloorDiv(TimeMs value, TimeMs by) {
    // Division cuts towards zero, so a negative value with a remainder needs one less: -1 by a day
    // gives 0 here and -1 in the end. `by` must be positive.
    const TimeMs quotient = value / by;
    return quotient * by > value ? quotient - 1 : quotient;
}

// Adds one to the last digit of a decimal number written without sign.
void AddOneInTheLastPlace(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') {
            continue;
        }
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        // A nine turns to zero and carries to the left: 0.19 becomes 0.20.
        digits[i] = '0';
    }
    // Each digit was a nine: 9.99 has become 0.00 and now 10.00.
    digits.insert(digits.begin(), '1');
}

}  // namespace

double RoundTo8Decimals(double value) {
    // toFixed writes numbers from 1e21 on as they are.
    if (!std::isfinite(value) || std::abs(value) >= 1e21) {
        return value;
    }
    // Forty decimals show the ninth exactly as it is: no double within the
    // range of a stability lies nearer than 1e-30 to a tie at the ninth.
    char text[128];
    // Below 1e21 there are at most 21 digits before the point, so with forty behind it the text
    // fits the buffer. The sign is left off because AddOneInTheLastPlace expects none.
    const auto written = std::to_chars(std::begin(text), std::end(text), std::abs(value),
                                       std::chars_format::fixed, 40);
    std::string kept(text, written.ptr);
    const std::size_t point = kept.find('.');
    const bool up = kept[point + 9] >= '5';  // a tie goes away from zero
    // Keeps the point and eight decimals. 1.2345678962 is cut to 1.23456789 and, its ninth decimal
    // being 6, goes up to 1.23456790.
    kept.resize(point + 9);
    if (up) {
        AddOneInTheLastPlace(kept);
    }
    double rounded = 0;
    // Reading the text back gives the double nearest to the decimal, which scaling by 1e8 and
    // dividing again might miss.
    std::from_chars(kept.data(), kept.data() + kept.size(), rounded);
    return value < 0 ? -rounded : rounded;
}

double RoundHalfUp(double value) {
    const double whole = std::floor(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

std::string JavaScriptNumberText(double value) {
    // Minus zero equals zero too, and JavaScript writes both as 0.
    if (value == 0) {
        return "0";
    }
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    char text[64];
    const double magnitude = std::abs(value);
    // JavaScript writes plain decimals within these bounds and an exponent outside them.
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const auto written =
            std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed);
        return std::string(text, written.ptr);
    }
    // JavaScript writes the exponent without leading zeros and with its sign.
    const auto written =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific);
    std::string number(text, written.ptr);
    const std::size_t e = number.find('e');
    const char sign = number[e + 1];
    std::string exponent = number.substr(e + 2);
    // to_chars writes at least two exponent digits, so 1e-07 becomes 1e-7. The limit keeps one
    // digit should all be zeros.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return number.substr(0, e) + "e" + sign + exponent;
}

double AleaFirst(const std::string& seed) {
    Mash mash;
    // The calls share one running state, so their order matters: s0 takes its seed hash only after
    // all three hashes of the blank.
    double s0 = mash(" ");
    double s1 = mash(" ");
    double s2 = mash(" ");
    s0 -= mash(seed);
    // Both hashes lie from 0 to below 1, so adding 1 once brings a negative difference back into
    // that range.
    if (s0 < 0) {
        s0 += 1;
    }
    s1 -= mash(seed);
    if (s1 < 0) {
        s1 += 1;
    }
    s2 -= mash(seed);
    if (s2 < 0) {
        s2 += 1;
    }
    const double c = 1;
    const double t = 2091639 * s0 + c * 2.3283064365386963e-10;
    // t stays far below 2^31, so ToInt32 gives its whole part and the fraction is returned, which
    // NextInterval needs to be below 1.
    return t - ToInt32(t);
}

// Counts the day boundaries crossed, at whole multiples of kDayMs, not spans of 24 hours: two
// minutes across a boundary are one day. It is negative when `later` comes first.
int DaysBetween(TimeMs earlier, TimeMs later) {
    return static_cast<int>(FloorDiv(later, kDayMs) - FloorDiv(earlier, kDayMs));
}

Scheduler::Scheduler(SchedulerSettings settings) : settings_(std::move(settings)) {
    // Read from the member, since the argument has been moved from.
    const auto& w = settings_.weights;
    decay_ = -w[20];
    // Solves (1 + factor)^decay = 0.9, so that ForgettingCurve gives about 0.9 once as many days
    // have passed as the stability. It needs decay_ set first.
    factor_ = RoundTo8Decimals(std::exp(std::pow(decay_, -1) * std::log(0.9)) - 1.0);
    // The interval, as a multiple of the stability, after which recall falls to the desired
    // retention. For a retention of 0.9 it comes to about 1.
    intervalModifier_ =
        RoundTo8Decimals((std::pow(settings_.desiredRetention, 1 / decay_) - 1) / factor_);
}

double Scheduler::InitialStability(Grade grade) const {
    return std::max(settings_.weights[Weight(grade) - 1], 0.1);
}

double Scheduler::InitialDifficulty(Grade grade) const {
    const auto& w = settings_.weights;
    // For Again the exponential is 1, which leaves w[4]. The result is not clamped here: Next
    // clamps it for a new card, while NextDifficulty uses it as it is.
    return RoundTo8Decimals(w[4] - std::exp((Weight(grade) - 1) * w[5]) + 1);
}

double Scheduler::NextDifficulty(double difficulty, Grade grade) const {
    const auto& w = settings_.weights;
    // Good gives 0, Again +2 * w[6] and Easy -w[6], so after Good only the reversion below moves
    // the difficulty.
    const double delta = -w[6] * (Weight(grade) - 3);
    // Linear damping: the nearer the difficulty is to 10, the less it grows.
    const double next = difficulty + RoundTo8Decimals((delta * (10 - difficulty)) / 9);
    // Mean reversion towards the difficulty of a card first graded Easy.
    const double reverted =
        RoundTo8Decimals(w[7] * InitialDifficulty(Grade::Easy) + (1 - w[7]) * next);
    return Clamp(reverted, 1, 10);
}

double Scheduler::RecallStability(double difficulty, double stability, double retrievability,
                                  Grade grade) const {
    const auto& w = settings_.weights;
    const double hardPenalty = grade == Grade::Hard ? w[15] : 1;
    const double easyBonus = grade == Grade::Easy ? w[16] : 1;
    // The stability is multiplied by 1 plus a gain. At a retrievability of 1 the gain is 0, as
    // exp(0) - 1 is, so a review on the same day adds nothing. The penalty and bonus scale only
    // the gain, not the stability already there.
    return RoundTo8Decimals(
        Clamp(stability *
                  (1 + std::exp(w[8]) * (11 - difficulty) * std::pow(stability, -w[9]) *
                           (std::exp((1 - retrievability) * w[10]) - 1) * hardPenalty * easyBonus),
              kLeastStability, kMostStability));
}

double Scheduler::ForgetStability(double difficulty, double stability,
                                  double retrievability) const {
    const auto& w = settings_.weights;
    // Difficulty, stability and retrievability are those from before the lapse. Taking 1 from the
    // power makes the result start at 0 for no stability; the clamp then lifts it to the least
    // allowed, which later divisions and negative powers need.
    return RoundTo8Decimals(
        Clamp(w[11] * std::pow(difficulty, -w[12]) * (std::pow(stability + 1, w[13]) - 1) *
                  std::exp((1 - retrievability) * w[14]),
              kLeastStability, kMostStability));
}

double Scheduler::ShortTermStability(double stability, Grade grade) const {
    const auto& w = settings_.weights;
    // For Good the exponent is w[17] * w[18], the same product that Next divides by after a lapse.
    const double increase =
        std::pow(stability, -w[19]) * std::exp(w[17] * (Weight(grade) - 3 + w[18]));
    // A same-day pass never lowers the stability; only a lapse may.
    const double masked = Weight(grade) >= 3 ? std::max(increase, 1.0) : increase;
    return RoundTo8Decimals(Clamp(stability * masked, kLeastStability, kMostStability));
}

double Scheduler::ForgettingCurve(int elapsedDays, double stability) const {
    // Gives 1 on the day of the review itself. The stability must not be zero, which the lower
    // clamps see to.
    return RoundTo8Decimals(std::pow(1 + (factor_ * elapsedDays) / stability, decay_));
}

int Scheduler::NextInterval(double stability, int elapsedDays, double fuzzFactor) const {
    const double interval = std::min(std::max(1.0, RoundHalfUp(stability * intervalModifier_)),
                                     static_cast<double>(settings_.maximumIntervalDays));
    // Intervals of one or two days are left without fuzz.
    if (!settings_.fuzz || interval < 2.5) {
        return static_cast<int>(RoundHalfUp(interval));
    }
    const FuzzRange range = FuzzRangeFor(interval, elapsedDays, settings_.maximumIntervalDays);
    // Spreads a factor from 0 to below 1 evenly over the range, both ends included: for 8 to 12,
    // 0.5 gives floor(10.5) = 10 and 0.999 gives 12.
    return static_cast<int>(std::floor(fuzzFactor * (range.most - range.least + 1) + range.least));
}

// Finds the wait in minutes and the step to store with it. Nothing means that the card has no step
// to take and is to be scheduled in days.
std::optional<Scheduler::Step> Scheduler::LearningStep(CardState state, int currentStep,
                                                       Grade grade) const {
    const std::vector<int>& steps = state == CardState::Relearning || state == CardState::Review
                                        ? settings_.relearningStepsMinutes
                                        : settings_.learningStepsMinutes;
    const int count = static_cast<int>(steps.size());
    if (count == 0 || currentStep >= count) {
        return std::nullopt;
    }
    // Of the review cards, only a lapsed one enters the relearning steps; the others go on in
    // days.
    if (state == CardState::Review) {
        if (grade != Grade::Again) {
            return std::nullopt;
        }
        return Step{steps[static_cast<std::size_t>(std::max(0, currentStep))], 0};
    }
    switch (grade) {
        case Grade::Again:
            return Step{steps[0], 0};
        case Grade::Hard: {
            // Hard repeats the same step, after a wait that depends only on the first steps: with
            // 1 and 10 minutes it is 5.5, rounded to 6; with a single step of 10 it is 15.
            const double minutes =
                count == 1 ? RoundHalfUp(steps[0] * 1.5) : RoundHalfUp((steps[0] + steps[1]) / 2.0);
            return Step{static_cast<int>(minutes), currentStep};
        }
        case Grade::Good: {
            const int next = currentStep + 1;
            // The reference skips a step of no minutes as if there were none.
            if (next < 0 || next >= count || steps[static_cast<std::size_t>(next)] == 0) {
                return std::nullopt;
            }
            return Step{steps[static_cast<std::size_t>(next)], next};
        }
        case Grade::Easy:
            break;
    }
    return std::nullopt;
}

// Fills in state, due time, scheduled days and step of `next`. Its stability must be set before
// the call, because NextInterval works from it; `current` must still hold the state from before
// this grade.
void Scheduler::ApplyLearningSteps(CardProgress& next, const CardProgress& current, Grade grade,
                                   CardState toState, TimeMs now, int elapsedDays,
                                   double fuzzFactor) const {
    // A learning card that passes goes on from the step after the one it
    // reached, as the reference counts its steps.
    const bool passedInLearning =
        current.state == CardState::Learning && grade != Grade::Again && grade != Grade::Hard;
    // With steps of 1 and 10 minutes, a new card graded Good waits 10 minutes and stores step 1.
    // Good again makes this 2, past the last step, and the card moves on to days.
    const int currentStep = passedInLearning ? current.learningSteps + 1 : current.learningSteps;
    const std::optional<Step> step = LearningStep(current.state, currentStep, grade);
    const int minutes = step ? std::max(0, step->minutes) : 0;
    const int nextStep = step ? std::max(0, step->next) : 0;
    constexpr int kMinutesADay = 1440;
    if (minutes > 0 && minutes < kMinutesADay) {
        next.learningSteps = nextStep;
        next.scheduledDays = 0;
        next.state = toState;
        next.due = now + minutes * kMinuteMs;
        return;
    }
    next.state = CardState::Review;
    // A step of a day or more counts as review but keeps its place in the steps. The due time is
    // exact while the days are cut: 2160 minutes are due in 36 hours with 1 scheduled day.
    if (minutes >= kMinutesADay) {
        next.learningSteps = nextStep;
        next.due = now + minutes * kMinuteMs;
        next.scheduledDays = minutes / kMinutesADay;
        return;
    }
    next.learningSteps = 0;
    const int interval = NextInterval(next.stability, elapsedDays, fuzzFactor);
    next.scheduledDays = interval;
    next.due = now + interval * kDayMs;
}

CardProgress Scheduler::Next(const CardProgress& card, TimeMs now, Grade grade) const {
    CardProgress current = card;
    const int elapsedDays =
        card.state != CardState::New && card.lastReview ? DaysBetween(*card.lastReview, now) : 0;
    // `current` gets the new counters but keeps the old state, difficulty and stability, which the
    // seed and the steps below rely on.
    current.lastReview = now;
    current.elapsedDays = elapsedDays;
    current.reps += 1;
    // The reference seeds its fuzz with the time, the count of reviews and
    // the card's memory before this one, all written as JavaScript writes them.
    double fuzzFactor = 0;
    if (settings_.fuzz) {
        // The count already includes this review, so a first review is seeded with 1. The same
        // card graded at the same time gets the same fuzz, which makes the result repeatable.
        fuzzFactor = AleaFirst(std::to_string(now) + "_" + std::to_string(current.reps) + "_" +
                               JavaScriptNumberText(current.difficulty * current.stability));
    }

    CardProgress next = current;
    switch (card.state) {
        case CardState::New:
            next.difficulty = Clamp(InitialDifficulty(grade), 1, 10);
            next.stability = InitialStability(grade);
            ApplyLearningSteps(next, current, grade, CardState::Learning, now, elapsedDays,
                               fuzzFactor);
            return next;
        case CardState::Learning:
        case CardState::Relearning:
            // Computed from `card`, the memory before this grade, so the order of these two lines
            // does not matter.
            next.difficulty = NextDifficulty(card.difficulty, grade);
            next.stability = ShortTermStability(card.stability, grade);
            ApplyLearningSteps(next, current, grade, card.state, now, elapsedDays, fuzzFactor);
            return next;
        case CardState::Review:
            break;
    }

    const double retrievability = ForgettingCurve(elapsedDays, card.stability);
    const auto& w = settings_.weights;
    if (grade == Grade::Again) {
        next.difficulty = NextDifficulty(card.difficulty, Grade::Again);
        const double leastAfterLapse = card.stability / std::exp(w[17] * w[18]);
        // Despite its name, leastAfterLapse does not raise the result: the smaller of it and
        // ForgetStability is taken, but not less than kLeastStability.
        next.stability = Clamp(RoundTo8Decimals(leastAfterLapse), kLeastStability,
                               ForgetStability(card.difficulty, card.stability, retrievability));
        // Without relearning steps the card stays in review, with an interval from the stability
        // just lowered.
        ApplyLearningSteps(next, current, Grade::Again, CardState::Relearning, now, elapsedDays,
                           fuzzFactor);
        next.lapses += 1;
        return next;
    }
    // Hard, Good and Easy are kept in order: each a day beyond the one before.
    const double hardStability =
        RecallStability(card.difficulty, card.stability, retrievability, Grade::Hard);
    const double goodStability =
        RecallStability(card.difficulty, card.stability, retrievability, Grade::Good);
    int hardInterval = NextInterval(hardStability, elapsedDays, fuzzFactor);
    int goodInterval = NextInterval(goodStability, elapsedDays, fuzzFactor);
    // Hard is first brought down to Good, then Good is raised above Hard: 7 and 5 become 5 and 6,
    // and Easy gets at least 7. The other order would give 7 and 8 instead.
    hardInterval = std::min(hardInterval, goodInterval);
    goodInterval = std::max(goodInterval, hardInterval + 1);
    int interval = 0;
    switch (grade) {
        case Grade::Hard:
            next.stability = hardStability;
            interval = hardInterval;
            break;
        case Grade::Good:
            next.stability = goodStability;
            interval = goodInterval;
            break;
        default:
            next.stability =
                RecallStability(card.difficulty, card.stability, retrievability, Grade::Easy);
            interval =
                std::max(NextInterval(next.stability, elapsedDays, fuzzFactor), goodInterval + 1);
            break;
    }
    next.difficulty = NextDifficulty(card.difficulty, grade);
    next.state = CardState::Review;
    next.learningSteps = 0;
    next.scheduledDays = interval;
    next.due = now + interval * kDayMs;
    return next;
}

double Scheduler::Retrievability(const CardProgress& card, TimeMs now) const {
    if (card.state == CardState::New || !card.lastReview) {
        return 0;
    }
    // A time before the last review counts as no days elapsed, which keeps the curve from rising
    // above 1.
    return ForgettingCurve(std::max(0, DaysBetween(*card.lastReview, now)), card.stability);
}

}  // namespace larkspan
