// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace larkspan {

// Timing for the benchmarks: every figure compares a subject with a
// baseline measured in the same run, the two taking turns.

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A run that failed measures NaN. It spoils its figure, which then reads NaN
// as one with no runs does, rather than being sorted among the others: NaN
// has no place in an order, and std::sort is undefined without one.
inline double Median(std::vector<double> values) {
    if (values.empty() ||
        std::any_of(values.begin(), values.end(), [](double value) { return std::isnan(value); })) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Comparison {
    std::vector<double> subject;
    std::vector<double> baseline;

    double SubjectMedian() const { return Median(subject); }
    double BaselineMedian() const { return Median(baseline); }
    double Ratio() const { return SubjectMedian() / BaselineMedian(); }
    // How far the ratio moves between the two halves of the runs: a check
    // that the medians have settled.
    double HalvesSpread() const;
    // "20 runs each, medians 1.2 vs 1.1 ms, halves differ by 3%", each time
    // multiplied by `scale` into `unit`.
    std::string Runs(const char* unit, double scale) const;
};

// Runs subject and baseline in turn, `runs` times each, after one untimed
// round of each to warm caches. Each function returns its own measurement.
Comparison Alternate(int runs, const std::function<double()>& subject,
                     const std::function<double()>& baseline);

// Seconds that `body` takes.
double Time(const std::function<void()>& body);

struct ProcessRun {
    double seconds = 0;  // from start to the first byte on its standard output,
                         // or to its end when it writes none
    long peakRssKb = 0;
    bool ok = false;
};

// Starts a program, waits for it, and measures it. With `waitForFirstByte`
// its standard output goes to a pipe, read for the first byte; without, to
// /dev/null.
ProcessRun RunProcess(const std::vector<std::string>& argv, bool waitForFirstByte);

}  // namespace larkspan
