// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/child_process.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/temp_folder.h"

namespace larkspan {

void ChildChecks::Expect(bool held, std::string_view what) {
    if (!held) {
        failed_.append(failed_.empty() ? "" : "; ").append(what);
    }
}

std::string RunInChild(const std::function<void(ChildChecks&)>& body) {
    int report[2];
    if (::pipe(report) != 0) {
        return "no pipe for the child's report";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ChildChecks checks;
        body(checks);
        const std::string& failed = checks.Failed();
        const bool sent =
            ::write(report[1], failed.data(), failed.size()) == static_cast<ssize_t>(failed.size());
        std::_Exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    std::string failed;
    std::array<char, 256> buffer;
    for (ssize_t count; (count = ::read(report[0], buffer.data(), buffer.size())) > 0;) {
        failed.append(buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return failed + (failed.empty() ? "" : "; ") + "the child was killed by signal " +
               std::to_string(WTERMSIG(status));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return failed + (failed.empty() ? "" : "; ") + "the child ended with status " +
               std::to_string(WEXITSTATUS(status));
    }
    return failed;
}

ProgramRun RunProgram(const std::filesystem::path& executable,
                      const std::vector<std::string>& arguments, const std::filesystem::path& home,
                      const std::filesystem::path& folder) {
    // Kept apart from the home, whose contents a test may look at.
    const TempFolder capture;
    const std::filesystem::path out = capture / "out";
    const std::filesystem::path err = capture / "err";
    const pid_t child = ::fork();
    if (child == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        if (::chdir(folder.c_str()) != 0) {
            std::_Exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(executable.c_str(), argv.data());
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

std::string RunUnprivileged(const std::function<void(ChildChecks&)>& body) {
    if (::geteuid() != 0) {
        ChildChecks checks;
        body(checks);
        return checks.Failed();
    }
    return RunInChild([&](ChildChecks& checks) {
        const uid_t nobody = 65534;
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            checks.Expect(false, "the child became nobody");
            return;
        }
        body(checks);
    });
}

}  // namespace larkspan
