// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace larkspan {

// Some tests need a process of their own: one without special rights, one
// with a small file size or memory limit. Their checks cannot reach the test
// framework from there, so the child reports what failed in words.

// What a child checked. Each failed check is noted by what was expected.
class ChildChecks {
public:
    void Expect(bool held, std::string_view what);
    // Empty when every check held.
    const std::string& Failed() const { return failed_; }

private:
    std::string failed_;
};

// Runs `body` in a child process and returns what it found: empty when every
// check held, else the checks that failed, how the child ended when it could
// not say, or that no child could be started.
std::string RunInChild(const std::function<void(ChildChecks&)>& body);

// What a program run by RunProgram did.
struct ProgramRun {
    int status = -1;  // its exit status; -1 when it did not exit
    std::string out;
    std::string err;
};

// The environment of a program run as a person's own start: this process's
// without its display, with `home` as its home and home/data as its data
// folder, and the settings in `more` ("NAME=value") over it.
std::vector<std::string> ProgramEnvironment(const std::filesystem::path& home,
                                            const std::vector<std::string>& more = {});

// Starts `executable` with `arguments` and `environment` in `folder`, its
// output going to the files `out` and `err`, and sets `child` to its
// process id: 0, or why it could not start (an errno value).
int StartProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                 std::vector<std::string> environment, const std::filesystem::path& folder,
                 const std::filesystem::path& out, const std::filesystem::path& err, pid_t& child);

// The same with its standard streams on the descriptors `in`, `out` and
// `err`: a pipe, a terminal, a full device. Open them closed on exec, so
// that the program holds no other end of a pipe of the test's.
int StartProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                 std::vector<std::string> environment, const std::filesystem::path& folder, int in,
                 int out, int err, pid_t& child);

// Waits for the child `child` to end: its exit status, or -1 when a signal
// ended it or there was no such child to wait for.
int WaitForExit(pid_t child);

// Runs `executable` with `arguments` in `folder`, as a person's own start
// would: with `home` as its home, home/data as its data folder, and no
// display.
ProgramRun RunProgram(const std::filesystem::path& executable,
                      const std::vector<std::string>& arguments, const std::filesystem::path& home,
                      const std::filesystem::path& folder);

// Runs `body` in a child process as a user without special rights, for the
// tests of what the program does with a file it may not read or a folder it
// may not write. Permissions mean nothing to root, so run as root the child
// becomes another user, nobody (uid and gid 65534, no other groups); run as
// anyone else it stays that user. Either way it has no right the owner of
// the test's files lacks, so what no one may touch (LockAgainstWriting, a
// file of mode 0) it cannot touch either, whoever runs the test.
std::string RunUnprivileged(const std::function<void(ChildChecks&)>& body);

// Runs `body` in a child process with room for what the process already
// holds and 16 MB more, so that a bigger allocation fails as on a machine
// short of memory. AddressSanitizer needs more address space than that.
std::string RunShortOfMemory(const std::function<void(ChildChecks&)>& body);

}  // namespace larkspan
