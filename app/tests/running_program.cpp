// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "running_program.h"

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "testing/child_process.h"

namespace larkspan {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

RunningProgram::RunningProgram(const fs::path& executable,
                               const std::vector<std::string>& arguments, const fs::path& home,
                               const std::vector<std::string>& more) {
    // Qt wants a runtime folder of the user's own, and the programs of one
    // home meet there, as a user's programs do.
    const fs::path runtime = home / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // The first of two settings of one name is the one a program reads.
    std::vector<std::string> settings = more;
    settings.insert(settings.end(),
                    {"XDG_RUNTIME_DIR=" + runtime.string(), "QT_QPA_PLATFORM=offscreen"});
    const std::vector<std::string> environment = ProgramEnvironment(home, settings);
    if (StartProgram(executable, arguments, environment, home, capture_ / "out", capture_ / "err",
                     pid_) != 0) {
        pid_ = -1;
    }
}

RunningProgram::~RunningProgram() {
    Kill();
}

void RunningProgram::Kill() {
    if (Running()) {
        ::kill(pid_, SIGKILL);
        Reap(-1);
        WaitForExit(pid_);
    }
}

std::string RunningProgram::Out() const {
    return ReadFile(capture_ / "out");
}

std::string RunningProgram::Err() const {
    return ReadFile(capture_ / "err");
}

void RunningProgram::Reap(int status) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunningProgram::Running() {
    if (pid_ <= 0 || status_) {
        return false;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        Reap(status);
        return false;
    }
    return true;
}

bool RunningProgram::WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds most) {
    const auto deadline = std::chrono::steady_clock::now() + most;
    for (;;) {
        if (holds()) {
            return true;
        }
        if (!Running() || std::chrono::steady_clock::now() > deadline) {
            return holds();
        }
        std::this_thread::sleep_for(20ms);
    }
}

std::optional<int> RunningProgram::WaitForEnd(std::chrono::milliseconds most) {
    WaitUntil([this] { return !Running(); }, most);
    return status_;
}

}  // namespace larkspan
