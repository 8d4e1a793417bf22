// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/stuck_share.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/child_process.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Long enough for a mount on a loaded machine; only a broken share takes it.
constexpr std::chrono::seconds kDeadline{30};

}  // namespace

StuckShare::StuckShare(const std::vector<std::string>& stuck, bool directIo)
    : folder_(place_ / "folder"), mountPoint_(place_ / "share") {
    fs::create_directory(folder_);
    fs::create_directory(mountPoint_);
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        whyNot_ = "no pipe for the share";
        return;
    }
    commands_ = in[1];
    said_ = out[0];
    std::vector<std::string> arguments{LARKSPAN_STUCK_SHARE, folder_.string(),
                                       mountPoint_.string()};
    if (directIo) {
        arguments.push_back("--direct-io");
    }
    for (const std::string& name : stuck) {
        arguments.insert(arguments.end(), {"--stuck", name});
    }
    const fs::path err = place_ / "err";
    const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> environment;
    for (char** setting = environ; *setting; ++setting) {
        environment.emplace_back(*setting);
    }
    const int started = StartProgram(LARKSPAN_DEBIAN_PYTHON, arguments, environment, place_.path(),
                                     in[0], out[1], errFile, server_);
    ::close(in[0]);
    ::close(out[1]);
    ::close(errFile);
    if (started != 0) {
        server_ = -1;
        whyNot_ = std::string("cannot start ") + LARKSPAN_DEBIAN_PYTHON;
        return;
    }
    mounted_ = WaitForLine("mounted");
    if (!mounted_) {
        whyNot_ = ReadFile(err);
        if (whyNot_.empty()) {
            whyNot_ = "the share did not mount";
        }
    }
}

StuckShare::~StuckShare() {
    if (commands_ >= 0) {
        ::close(commands_);  // the end of its commands: every read goes on
    }
    if (server_ > 0) {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        int status = 0;
        while (::waitpid(server_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(server_, SIGKILL);
                WaitForExit(server_);
                break;
            }
            ::poll(nullptr, 0, 10);
        }
    }
    if (said_ >= 0) {
        ::close(said_);
    }
}

bool StuckShare::WaitForLine(const std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
        for (std::size_t end; (end = unread_.find('\n')) != std::string::npos;) {
            const std::string next = unread_.substr(0, end);
            unread_.erase(0, end + 1);
            if (next == line) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{said_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return false;
        }
        char buffer[256];
        const ssize_t count = ::read(said_, buffer, sizeof buffer);
        if (count == 0) {
            return false;  // it ended
        }
        if (count > 0) {
            unread_.append(buffer, static_cast<std::size_t>(count));
        }
    }
}

void StuckShare::Say(const std::string& line) {
    const std::string text = line + "\n";
    // A share that has ended takes no more (and a write would end the test).
    if (commands_ >= 0 && server_ > 0 && ::kill(server_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(commands_, text.data(), text.size());
    }
}

bool StuckShare::WaitUntilStuck(const std::string& name) {
    return mounted_ && WaitForLine("stuck " + name);
}

void StuckShare::Release(const std::string& name) {
    Say("release " + name);
}

}  // namespace larkspan
