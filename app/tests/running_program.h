// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "testing/temp_folder.h"

namespace larkspan {

// A program started on Qt's offscreen platform, with `home` as its home,
// home/data as its data folder and home/runtime as its runtime folder, that
// a test watches while it runs; the settings in `more` ("NAME=value") go
// over those (another platform, a display). Ended by the test, or when it
// goes out of scope, by its own process id.
class RunningProgram {
public:
    RunningProgram(const std::filesystem::path& executable,
                   const std::vector<std::string>& arguments, const std::filesystem::path& home,
                   const std::vector<std::string>& more = {});
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    bool Started() const { return pid_ > 0; }
    std::string Out() const;
    std::string Err() const;

    // Waits until `holds` or the program ends, at most `most`; says whether
    // it held.
    bool WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds most);

    // Waits at most `most` for the program to end: its exit status, -1 when
    // it was killed by a signal, nothing when it still runs.
    std::optional<int> WaitForEnd(std::chrono::milliseconds most);

    bool Running();

    // Ends it at once, as a crash or `kill -9` would, and waits until it has.
    void Kill();

private:
    void Reap(int status);

    TempFolder capture_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace larkspan
