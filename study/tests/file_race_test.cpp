// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Other programs change files while Larkspan works on them: a sync tool
// replaces a study at the moment of start, a second copy of the program
// starts and clears away temporary files. Each test here runs such a
// program beside the real operation for a few thousand rounds and counts
// the rounds that went wrong.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "study/file_access.h"
#include "study/load_study.h"
#include "study/move_file.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// A folder in memory where there is one, for the temporary folder: the
// copies below flush every file they write, which on a disk would make a few
// thousand of them take minutes.
fs::path FolderInMemory() {
    std::error_code error;
    return fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
               ? fs::path("/dev/shm")
               : fs::temp_directory_path();
}

// Runs `body` in a thread of its own until the object goes.
class Meanwhile {
public:
    template <typename Body>
    explicit Meanwhile(Body body)
        : thread_([this, body]() mutable {
              while (!stop_.load(std::memory_order_relaxed)) {
                  body();
              }
          }) {}
    Meanwhile(const Meanwhile&) = delete;
    Meanwhile& operator=(const Meanwhile&) = delete;
    ~Meanwhile() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

constexpr std::string_view kLibraryStudy = "BIOLOGY:\r\nQ-in the library\r\n";

// A sync tool that keeps swapping a stray study with a link to its library
// copy, the way `rename` over a file would, but without destroying either:
// the two trade places between the stray's name and a name of the tool's
// own. When the load takes one of them away, the tool makes another, and
// first checks that the stray it made, each with a line of its own, is
// still somewhere: as a file with a name, or copied into the library.
class Swapper {
public:
    Swapper(const fs::path& program)
        : stray_(program / "bio.qna"),
          own_(program / ".sync-bio"),
          new_(program / ".sync-new"),
          library_(program / "QNA" / "bio.qna") {
        ::symlink("QNA/bio.qna", own_.c_str());
        MakeStray();
    }

    void SwapOnce() {
        if (::renameat2(AT_FDCWD, own_.c_str(), AT_FDCWD, stray_.c_str(), RENAME_EXCHANGE) == 0) {
            return;
        }
        struct stat own {};
        if (errno != ENOENT || ::lstat(own_.c_str(), &own) != 0) {
            ++errors;
            return;
        }
        if (S_ISLNK(own.st_mode)) {
            // The stray file went from its name: into the library it may,
            // out of existence it may not.
            struct stat file {};
            if (::fstat(strayFile_, &file) == 0 && file.st_nlink == 0 &&
                ReadFile(library_) != strayStudy_) {
                ++lostStudies;
            }
            MakeStray();
        } else if (::symlink("QNA/bio.qna", stray_.c_str()) == 0) {
            ++linksMade;
        }
    }

    ~Swapper() {
        if (strayFile_ >= 0) {
            ::close(strayFile_);
        }
    }

    std::atomic<long> lostStudies{0};
    std::atomic<long> errors{0};
    std::atomic<long> straysMade{0};
    std::atomic<long> linksMade{0};

private:
    // Written under a name of its own first, as a sync tool does, so that
    // the stray is never seen half-written.
    void MakeStray() {
        const int fd =
            ::open(new_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        const std::string study = "BIOLOGY:\r\nQ-stray " + std::to_string(straysMade + 1) + "\r\n";
        if (fd < 0 ||
            ::write(fd, study.data(), study.size()) != static_cast<ssize_t>(study.size())) {
            ++errors;
        }
        if (::renameat2(AT_FDCWD, new_.c_str(), AT_FDCWD, stray_.c_str(), RENAME_NOREPLACE) != 0) {
            // The load put back what it had taken.
            ::unlink(new_.c_str());
            ::close(fd);
            return;
        }
        ++straysMade;
        if (strayFile_ >= 0) {
            ::close(strayFile_);
        }
        strayFile_ = fd;
        strayStudy_ = study;
    }

    fs::path stray_;
    fs::path own_;
    fs::path new_;
    fs::path library_;
    std::string strayStudy_;
    int strayFile_ = -1;
};

// Whether the library holds bio.qna as a regular file with a study in it,
// and nothing that is a link.
std::string WhatIsWrongWithTheLibrary(const fs::path& library) {
    std::string wrong;
    for (const std::string& name : NamesIn(library)) {
        if (!fs::is_regular_file(fs::symlink_status(library / name))) {
            wrong += name + " is not a regular file; ";
        }
    }
    if (!ReadFile(library / "bio.qna").starts_with("BIOLOGY:")) {
        wrong += "bio.qna holds no study; ";
    }
    return wrong;
}

TEST(StrayRaceTest, ASwappedStrayNeverPutsALinkIntoTheLibraryNorLosesAStudy) {
    TempFolder program;
    fs::create_directory(program / "QNA");
    WriteFile(program / "QNA" / "bio.qna", kLibraryStudy);
    Swapper swapper(program.path());
    swapper.SwapOnce();
    if (swapper.errors > 0 && errno == EINVAL) {
        GTEST_SKIP() << "the file system cannot exchange two names";
    }
    constexpr int kRounds = 4000;
    int badRounds = 0;
    std::string firstWrong;
    {
        Meanwhile swapping([&] { swapper.SwapOnce(); });
        for (int round = 0; round < kRounds; ++round) {
            Form1State state;
            LoadStudy(state, program.path());
            if (const std::string wrong = WhatIsWrongWithTheLibrary(program / "QNA");
                !wrong.empty()) {
                if (badRounds++ == 0) {
                    firstWrong = "round " + std::to_string(round) + ": " + wrong;
                }
                fs::remove(program / "QNA" / "bio.qna");
                WriteFile(program / "QNA" / "bio.qna", kLibraryStudy);
            }
        }
    }
    EXPECT_EQ(badRounds, 0) << "of " << kRounds << " loads; the first: " << firstWrong;
    EXPECT_EQ(swapper.lostStudies, 0) << "of " << swapper.straysMade << " stray files made";
    EXPECT_EQ(swapper.errors, 0);
    // Both sides did work: the stray was moved in and the link taken away.
    EXPECT_GT(swapper.straysMade, 1);
    EXPECT_GT(swapper.linksMade, 0);
    std::set<std::string> names = NamesIn(program.path());
    names.erase("bio.qna");
    EXPECT_EQ(names, (std::set<std::string>{".sync-bio", "QNA", "default.ini"}));
    std::cout << "[ figures  ] " << kRounds << " loads, " << badRounds
              << " left the library wrong; " << swapper.straysMade << " strays made, "
              << swapper.lostStudies << " lost\n";
}

// A second copy of the program starting again and again, each start
// clearing away temporary files, while this one copies studies into the
// library and chooses them.
TEST(CleanUpRaceTest, ACleanUpRunningBesideCopiesNeverBreaksOne) {
    const TempFolder program(FolderInMemory());
    fs::create_directory(program / "QNA");
    const std::string study = "HISTORY:\r\nQ-When\r\nA-1066\r\n";
    constexpr int kRounds = 10000;
    int failedCopies = 0;
    int failedMoves = 0;
    {
        Meanwhile cleaning([&] { RemoveLeftoversOfEarlierRuns(program.path()); });
        for (int round = 0; round < kRounds; ++round) {
            WriteFile(program / "history.qna", study);
            if (!MoveFileSafely(program / "history.qna", program / "QNA" / "history.qna")) {
                ++failedMoves;
            }
            if (!CopyFileAtomically(program / "QNA" / "history.qna", program / "default.ini")) {
                ++failedCopies;
            }
        }
    }
    EXPECT_EQ(failedCopies, 0) << "of " << kRounds << " copies";
    EXPECT_EQ(failedMoves, 0) << "of " << kRounds << " moves";
    EXPECT_EQ(ReadFile(program / "default.ini"), study);
    EXPECT_EQ(NamesIn(program.path()), (std::set<std::string>{"QNA", "default.ini"}));
    EXPECT_EQ(NamesIn(program / "QNA"), std::set<std::string>{"history.qna"});
    std::cout << "[ figures  ] " << kRounds << " copies and moves, " << failedCopies
              << " copies and " << failedMoves << " moves failed\n";
}

}  // namespace

}  // namespace larkspan
