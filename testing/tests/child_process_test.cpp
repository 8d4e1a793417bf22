// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/child_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

namespace fs = std::filesystem;

TEST(RunInChildTest, SaysWhichChecksFailed) {
    EXPECT_EQ(RunInChild([](ChildChecks& checks) { checks.Expect(true, "held"); }), "");
    EXPECT_EQ(RunInChild([](ChildChecks& checks) {
                  checks.Expect(false, "the first");
                  checks.Expect(true, "held");
                  checks.Expect(false, "the second");
              }),
              "the first; the second");
    EXPECT_EQ(RunInChild([](ChildChecks&) { std::_Exit(3); }), "the child ended with status 3");
}

// With no process to spare, the child cannot start: that is a failure, and
// the test's other children are left for the test to wait for.
TEST(RunInChildTest, AChildThatCannotStartIsAFailureAndTakesNoOtherChild) {
    EXPECT_EQ(RunUnprivileged([](ChildChecks& checks) {
                  const pid_t other = ::fork();
                  if (other == 0) {
                      std::_Exit(0);
                  }
                  checks.Expect(other > 0, "the other child started");
                  rlimit processes{};
                  ::getrlimit(RLIMIT_NPROC, &processes);
                  const rlimit none{0, processes.rlim_max};
                  checks.Expect(::setrlimit(RLIMIT_NPROC, &none) == 0, "the limit is set");
                  const std::string found = RunInChild([](ChildChecks&) {});
                  ::setrlimit(RLIMIT_NPROC, &processes);

                  checks.Expect(found.starts_with("no child process: "), "no child is a failure");
                  int status = -1;
                  checks.Expect(::waitpid(other, &status, 0) == other,
                                "the other child is still there to wait for");
              }),
              "");
}

// What a body run unprivileged may not write, whoever runs the test: a
// folder locked against writing, and one that only its group may write.
// Root started by sudo or a login is in group root, the folder's group when
// root runs the test, and the body must not keep that group either.
struct LockedCase {
    const char* name;
    std::function<void(const fs::path& folder)> lock;
};

class RunUnprivilegedTest : public ::testing::TestWithParam<LockedCase> {};

TEST_P(RunUnprivilegedTest, TheBodyCannotChangeALockedFolder) {
    const TempFolder folder;
    OpenToEveryone(folder.path());
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    WriteFile(locked / "kept", "kept");
    GetParam().lock(locked);
    const auto tryToChange = [&](ChildChecks& checks) {
        checks.Expect(::geteuid() != 0, "the body does not run as root");
        const int made = ::open((locked / "new").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        checks.Expect(made < 0, "no file is made");
        checks.Expect(::rename((locked / "kept").c_str(), (locked / "moved").c_str()) != 0,
                      "no file is renamed");
        checks.Expect(::unlink((locked / "kept").c_str()) != 0, "no file is removed");
    };
    EXPECT_EQ(RunInChild([&](ChildChecks& checks) {
                  const gid_t rootGroup = 0;
                  if (::geteuid() == 0) {
                      checks.Expect(::setgroups(1, &rootGroup) == 0, "root is in group root");
                  }
                  const std::string failed = RunUnprivileged(tryToChange);
                  checks.Expect(failed.empty(), failed);
              }),
              "");
    EXPECT_EQ(NamesIn(locked), std::set<std::string>{"kept"});
}

INSTANTIATE_TEST_SUITE_P(Table, RunUnprivilegedTest,
                         ::testing::Values(LockedCase{"locked_against_writing", LockAgainstWriting},
                                           LockedCase{"writable_by_its_group_alone",
                                                      [](const fs::path& folder) {
                                                          fs::permissions(
                                                              folder, fs::perms::owner_read |
                                                                          fs::perms::owner_exec |
                                                                          fs::perms::group_all |
                                                                          fs::perms::others_read |
                                                                          fs::perms::others_exec);
                                                      }}),
                         RowName());

// What the body changes in its own process, its environment or its current
// folder, is gone when it ends.
TEST(RunUnprivilegedTest, RunsTheBodyInAProcessOfItsOwn) {
    const pid_t test = ::getpid();
    ASSERT_EQ(std::getenv("LARKSPAN_SET_BY_THE_BODY"), nullptr);
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  checks.Expect(::getpid() != test, "the body runs in another process");
                  ::setenv("LARKSPAN_SET_BY_THE_BODY", "1", 1);
              }),
              "");
    EXPECT_EQ(std::getenv("LARKSPAN_SET_BY_THE_BODY"), nullptr);
}

TEST(WaitForExitTest, GivesTheExitStatusOrMinusOne) {
    const pid_t exited = ::fork();
    if (exited == 0) {
        std::_Exit(3);
    }
    ASSERT_GT(exited, 0);
    EXPECT_EQ(WaitForExit(exited), 3);

    const pid_t killed = ::fork();
    if (killed == 0) {
        ::pause();
        std::_Exit(0);
    }
    ASSERT_GT(killed, 0);
    ::kill(killed, SIGKILL);
    EXPECT_EQ(WaitForExit(killed), -1);
    // Waited for already: there is no such child any more.
    EXPECT_EQ(WaitForExit(killed), -1);
}

}  // namespace

}  // namespace larkspan
