// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/child_process.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace larkspan {

namespace {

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
