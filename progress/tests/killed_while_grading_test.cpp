// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "progress/progress_store.h"
#include "progress/tests/sqlite_tool.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The numbers of the grades a loop said it recorded, the last of them.
int LastReported(const std::string& output) {
    const std::size_t end = output.find_last_of('\n');
    if (end == std::string::npos) {
        return 0;
    }
    const std::size_t start = output.find_last_of('\n', end - 1);
    return std::stoi(output.substr(start == std::string::npos ? 0 : start + 1));
}

// A grade loop whose output comes through a pipe, read once it has ended.
struct Loop {
    pid_t child = 0;
    int output = -1;
};

Loop StartLoop(const fs::path& program, const std::string& study, int count,
               const fs::path& errors) {
    int pipeEnds[2];
    EXPECT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    Loop loop;
    EXPECT_EQ(
        StartProgram(GRADE_LOOP, {program.string(), study, std::to_string(count)},
                     ProgramEnvironment(program), program, nothing, pipeEnds[1], err, loop.child),
        0);
    ::close(nothing);
    ::close(err);
    ::close(pipeEnds[1]);
    loop.output = pipeEnds[0];
    return loop;
}

std::string ReadAll(int descriptor) {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return text;
}

// A thousand grades, the loop killed with SIGKILL at random moments and
// started again: after each kill the database opens, passes its integrity
// check, holds every grade the loop reported and at most the one it was
// recording, and each grade whole, its log with its card's progress. A busy
// machine grades fewer between two kills: what the kills left, a last loop
// grades to the end, so that the thousand are reached however slowly.
TEST(KilledWhileGradingTest, AKillLosesAtMostTheGradeInFlight) {
    TempFolder program;
    const fs::path file = program / std::string(kProgressFileName);
    const fs::path errors = program / "errors";
    // Made before the first kill, which may come before a loop has made
    // the tables the checks below count in.
    {
        const auto store = ProgressStore::Open(program.path(), 0);
        ASSERT_TRUE(store->CanRecord());
    }
    constexpr int kGrades = 1000;
    constexpr int kRounds = 400;
    std::mt19937 random(20270105);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    int reported = 0;
    int kills = 0;
    int inFlight = 0;
    for (int round = 0; reported < kGrades && round <= kRounds; ++round) {
        const bool last = round == kRounds;
        const Loop loop = StartLoop(program.path(), "study", kGrades, errors);
        if (!last) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
            ::kill(loop.child, SIGKILL);
        }
        int status = 0;
        ::waitpid(loop.child, &status, 0);
        kills += WIFSIGNALED(status);
        ASSERT_TRUE((!last && WIFSIGNALED(status)) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "round " << round << ": " << ReadFile(errors);
        const std::string output = ReadAll(loop.output);
        reported = std::max(reported, LastReported(output));

        const std::string found = AskSqlite(
            file,
            "PRAGMA integrity_check; SELECT count(*) FROM review_log; SELECT count(*) FROM "
            "progress;");
        ASSERT_EQ(found.substr(0, 3), "ok\n") << "round " << round << ": " << found;
        const std::size_t second = found.find('\n', 3);
        const int logged = std::stoi(found.substr(3, second - 3));
        const int cards = std::stoi(found.substr(second + 1));
        ASSERT_EQ(logged, cards) << "round " << round << ": a grade was kept in half";
        ASSERT_TRUE(logged == reported || logged == reported + 1)
            << "round " << round << ": " << logged << " grades kept, " << reported << " reported";
        inFlight += logged == reported + 1;
        reported = logged;
    }
    EXPECT_EQ(reported, kGrades);
    const auto store = ProgressStore::Open(program.path(), 0);
    EXPECT_EQ(store->HowItOpened(), ProgressStore::Opening::Ready);
    EXPECT_EQ(store->ReviewLog().size(), static_cast<std::size_t>(kGrades));
    std::cout << "[ figures  ] " << kills << " kills; " << inFlight
              << " grades recorded but killed before they were reported\n";
}

// Two running copies grade at once: the busy timeout lets each wait for the
// other's transaction, and both record every grade.
TEST(KilledWhileGradingTest, TwoCopiesGradingAtOnceBothRecord) {
    TempFolder program;
    {
        const auto store = ProgressStore::Open(program.path(), 0);
        ASSERT_TRUE(store->CanRecord());
    }
    const fs::path errors = program / "errors";
    const Loop first = StartLoop(program.path(), "first", 200, errors);
    const Loop second = StartLoop(program.path(), "second", 200, errors);
    EXPECT_EQ(WaitForExit(first.child), 0) << ReadFile(errors);
    EXPECT_EQ(WaitForExit(second.child), 0) << ReadFile(errors);
    EXPECT_EQ(LastReported(ReadAll(first.output)), 200);
    EXPECT_EQ(LastReported(ReadAll(second.output)), 200);
    EXPECT_EQ(AskSqlite(program / std::string(kProgressFileName),
                        "PRAGMA integrity_check; SELECT study, count(*) FROM review_log GROUP BY "
                        "study;"),
              "ok\nfirst|200\nsecond|200\n");
}

}  // namespace

}  // namespace larkspan
