// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "running_program.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace larkspan {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

RunningProgram::RunningProgram(const fs::path& executable,
                               const std::vector<std::string>& arguments, const fs::path& home) {
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // Qt wants a runtime folder of the user's own.
    const fs::path runtime = capture_ / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::vector<std::string> settings{
        "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_RUNTIME_DIR=" + runtime.string(), "QT_QPA_PLATFORM=offscreen"};
    for (char** setting = environ; *setting != nullptr; ++setting) {
        const std::string_view name(*setting, std::strcspn(*setting, "="));
        if (name != "HOME" && name != "XDG_DATA_HOME" && name != "DISPLAY" &&
            name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" && name != "XDG_RUNTIME_DIR") {
            settings.emplace_back(*setting);
        }
    }
    std::vector<char*> envp;
    for (std::string& setting : settings) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (capture_ / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (capture_ / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    if (::posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
        0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram() {
    if (Running()) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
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
