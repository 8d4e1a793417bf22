// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/x_display.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testing/child_process.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Long enough for a start on a loaded machine; only a broken one takes it.
constexpr std::chrono::seconds kDeadline{30};

std::vector<std::string> ThisEnvironment(const std::vector<std::string>& more) {
    std::vector<std::string> settings = more;
    for (char** setting = environ; *setting; ++setting) {
        settings.emplace_back(*setting);
    }
    return settings;
}

// Where `name` is on the search path; empty when nowhere.
fs::path OnThePath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t end = std::min(folders.find(':'), folders.size());
        const fs::path candidate = fs::path(folders.substr(0, end)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        folders.remove_prefix(std::min(end + 1, folders.size()));
    }
    return {};
}

void End(pid_t& process) {
    if (process > 0) {
        ::kill(process, SIGTERM);
        WaitForExit(process);
        process = -1;
    }
}

}  // namespace

XDisplay::XDisplay() {
    const fs::path xvfb = OnThePath("Xvfb");
    if (xvfb.empty()) {
        whyNot_ = "Xvfb is not installed (Debian: xvfb)";
        return;
    }
    int number[2];
    if (::pipe2(number, O_CLOEXEC) != 0) {
        whyNot_ = "no pipe for Xvfb";
        return;
    }
    const fs::path log = place_ / "xvfb.log";
    const int logFile = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Xvfb picks a free display and names it on its standard output.
    const int started =
        StartProgram(xvfb, {"-displayfd", "1", "-nolisten", "tcp"}, ThisEnvironment({}),
                     place_.path(), nothing, number[1], logFile, server_);
    ::close(number[1]);
    ::close(logFile);
    ::close(nothing);
    if (started != 0) {
        ::close(number[0]);
        server_ = -1;
        whyNot_ = std::string("Xvfb cannot be started: ") + std::strerror(started);
        return;
    }
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{number[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char buffer[64];
            const ssize_t count = ::read(number[0], buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            said.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(number[0]);
    if (said.find('\n') == std::string::npos) {
        whyNot_ = "Xvfb did not start: " + ReadFile(log);
        End(server_);
        return;
    }
    said.resize(said.find('\n'));
    name_ = ':' + said;
}

XDisplay::~XDisplay() {
    if (managerInput_ >= 0) {
        ::close(managerInput_);
    }
    End(manager_);
    End(server_);
}

bool XDisplay::StartClipboardManager() {
    int input[2];
    if (!Started() || ::pipe2(input, O_CLOEXEC) != 0) {
        return false;
    }
    const fs::path out = place_ / "manager.out";
    const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFile =
        ::open((place_ / "manager.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int started = StartProgram(LARKSPAN_DEBIAN_PYTHON, {LARKSPAN_CLIPBOARD_MANAGER},
                                     ThisEnvironment({"DISPLAY=" + name_}), place_.path(), input[0],
                                     outFile, errFile, manager_);
    ::close(input[0]);
    ::close(outFile);
    ::close(errFile);
    managerInput_ = input[1];
    if (started != 0) {
        manager_ = -1;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!ReadFile(out).starts_with("ready\n")) {
        if (std::chrono::steady_clock::now() > deadline || ::kill(manager_, 0) != 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string XDisplay::ClipboardManagerSaid() const {
    std::string said = ReadFile(place_ / "manager.out");
    if (said.starts_with("ready\n")) {
        said.erase(0, 6);
    }
    return said;
}

}  // namespace larkspan
