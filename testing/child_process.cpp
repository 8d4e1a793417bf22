// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/child_process.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "study/file_access.h"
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
    if (child < 0) {
        // There is no child to wait for; waiting for "any" would take
        // another child of the test's.
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::string("no child process: ") + std::strerror(error);
    }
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

std::vector<std::string> ProgramEnvironment(const std::filesystem::path& home,
                                            const std::vector<std::string>& more) {
    std::vector<std::string> settings{"HOME=" + home.string(),
                                      "XDG_DATA_HOME=" + (home / "data").string()};
    settings.insert(settings.end(), more.begin(), more.end());
    const auto given = [&settings](std::string_view name) {
        for (const std::string& setting : settings) {
            if (setting.starts_with(name) && setting[name.size()] == '=') {
                return true;
            }
        }
        return false;
    };
    for (char** setting = environ; *setting != nullptr; ++setting) {
        const std::string_view name(*setting, std::strcspn(*setting, "="));
        if (!given(name) && name != "DISPLAY" && name != "WAYLAND_DISPLAY" &&
            name != "QT_QPA_PLATFORM") {
            settings.emplace_back(*setting);
        }
    }
    return settings;
}

int StartProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                 std::vector<std::string> environment, const std::filesystem::path& folder,
                 const std::filesystem::path& out, const std::filesystem::path& err, pid_t& child) {
    const FileDescriptor nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const FileDescriptor outFile(
        ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    const FileDescriptor errFile(
        ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!nothing.valid() || !outFile.valid() || !errFile.valid()) {
        return errno;
    }
    return StartProgram(executable, arguments, std::move(environment), folder, nothing.get(),
                        outFile.get(), errFile.get(), child);
}

int StartProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                 std::vector<std::string> environment, const std::filesystem::path& folder, int in,
                 int out, int err, pid_t& child) {
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& setting : environment) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int spawned =
        ::posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

int WaitForExit(pid_t child) {
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProgramRun RunProgram(const std::filesystem::path& executable,
                      const std::vector<std::string>& arguments, const std::filesystem::path& home,
                      const std::filesystem::path& folder) {
    // Kept apart from the home, whose contents a test may look at.
    const TempFolder capture;
    const std::filesystem::path out = capture / "out";
    const std::filesystem::path err = capture / "err";

    ProgramRun run;
    pid_t child = 0;
    if (const int spawned =
            StartProgram(executable, arguments, ProgramEnvironment(home), folder, out, err, child);
        spawned != 0) {
        run.err = "could not start " + executable.string() + ": " + std::strerror(spawned);
        return run;
    }
    run.status = WaitForExit(child);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

std::string RunUnprivileged(const std::function<void(ChildChecks&)>& body) {
    return RunInChild([&](ChildChecks& checks) {
        // Root's other groups go too, or the child could still write
        // wherever group root may.
        const uid_t nobody = 65534;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            checks.Expect(false, "the child became nobody");
            return;
        }
        body(checks);
    });
}

std::string RunShortOfMemory(const std::function<void(ChildChecks&)>& body) {
    return RunInChild([&](ChildChecks& checks) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (16 << 20);
        const rlimit small{limit, limit};
        checks.Expect(::setrlimit(RLIMIT_AS, &small) == 0, "the memory limit is set");
        body(checks);
    });
}

}  // namespace larkspan
