// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/child_process.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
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

    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // This process's environment without its display, with the home given.
    std::vector<std::string> settings{"HOME=" + home.string(),
                                      "XDG_DATA_HOME=" + (home / "data").string()};
    for (char** setting = environ; *setting != nullptr; ++setting) {
        const std::string_view name(*setting, std::strcspn(*setting, "="));
        if (name != "HOME" && name != "XDG_DATA_HOME" && name != "DISPLAY" &&
            name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") {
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
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    ProgramRun run;
    if (spawned != 0) {
        run.err = "could not start " + executable.string() + ": " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    run.status = waited == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
