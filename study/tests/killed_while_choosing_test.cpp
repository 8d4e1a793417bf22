// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <chrono>
#include <iostream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include <gtest/gtest.h>

#include "study/load_study.h"
#include "testing/temp_folder.h"

extern char** environ;

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The program is killed while it chooses studies over and over. Whatever
// the moment, the current study must be one of the two, whole.
TEST(KilledWhileChoosingTest, TheCurrentStudyIsAlwaysOneStudyWhole) {
    TempFolder program;
    fs::create_directory(program / "QNA");
    std::string first = "FIRST:\r\n";
    std::string second = "SECOND:\r\n";
    for (int i = 0; i < 20000; ++i) {
        first += "Q-first study, line " + std::to_string(i) + "\r\n";
        second += "A-second " + std::to_string(i) + "\r\n";
    }
    WriteFile(program / "QNA" / "1.qna", first);
    WriteFile(program / "QNA" / "2.qna", second);
    WriteFile(program / "default.ini", first);

    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    const std::string folder = program.path().string();
    int leftovers = 0;
    for (int round = 0; round < 40; ++round) {
        char* arguments[] = {const_cast<char*>(SELECT_LOOP), const_cast<char*>(folder.c_str()),
                             nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, SELECT_LOOP, nullptr, nullptr, arguments, environ), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the loop ended by itself in round " << round;

        const std::string current = ReadFile(program / "default.ini");
        ASSERT_TRUE(current == first || current == second)
            << "round " << round << ": a current study of " << current.size() << " bytes";
    }

    // A copy killed in the instant between naming its finished file and
    // renaming it leaves that file; the next start, a minute or more later,
    // clears it away.
    for (const fs::path& folder : {program.path(), program / "QNA"}) {
        for (const std::string& name : NamesIn(folder)) {
            if (name.starts_with(".larkspan-")) {
                ++leftovers;
                fs::last_write_time(folder / name,
                                    fs::file_time_type::clock::now() - std::chrono::minutes(2));
            }
        }
    }
    RemoveLeftoversOfEarlierRuns(program.path());
    EXPECT_EQ(NamesIn(program.path()), (std::set<std::string>{"QNA", "default.ini"}));
    EXPECT_EQ(NamesIn(program / "QNA"), (std::set<std::string>{"1.qna", "2.qna"}));
    std::cout << "[ figures  ] 40 kills left " << leftovers << " temporary files\n";
}

}  // namespace

}  // namespace larkspan
