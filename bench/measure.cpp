// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "bench/measure.h"

#include <cmath>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace larkspan {

std::string Comparison::Runs(const char* unit, double scale) const {
    std::ostringstream out;
    out.precision(3);
    out << subject.size() << " runs each, medians " << SubjectMedian() * scale << " vs "
        << BaselineMedian() * scale << " " << unit << ", halves differ by " << HalvesSpread() * 100
        << "%";
    return out.str();
}

double Comparison::HalvesSpread() const {
    const auto half = [](const std::vector<double>& v, bool first) {
        const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
        return first ? std::vector<double>(v.begin(), middle)
                     : std::vector<double>(middle, v.end());
    };
    const double a = Median(half(subject, true)) / Median(half(baseline, true));
    const double b = Median(half(subject, false)) / Median(half(baseline, false));
    return std::abs(a - b) / Ratio();
}

Comparison Alternate(int runs, const std::function<double()>& subject,
                     const std::function<double()>& baseline) {
    subject();
    baseline();
    Comparison result;
    for (int i = 0; i < runs; ++i) {
        result.subject.push_back(subject());
        result.baseline.push_back(baseline());
    }
    return result;
}

double Time(const std::function<void()>& body) {
    const auto start = Clock::now();
    body();
    return SecondsSince(start);
}

ProcessRun RunProcess(const std::vector<std::string>& argv, bool waitForFirstByte) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (waitForFirstByte) {
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    ProcessRun run;
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        return {};
    }
    char byte = 0;
    const bool gotByte = waitForFirstByte && ::read(output[0], &byte, 1) == 1;
    if (gotByte) {
        run.seconds = SecondsSince(start);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!gotByte) {
        run.seconds = SecondsSince(start);
    }
    ::close(output[0]);
    run.peakRssKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && (gotByte || !waitForFirstByte);
    return run;
}

}  // namespace larkspan
