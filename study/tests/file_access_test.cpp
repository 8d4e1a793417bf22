// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/file_access.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "study/file_access_detail.h"
#include "study/move_file.h"
#include "study/study_text.h"
#include "testing/child_process.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Runs `body` in a child process that may write files of at most `limit`
// bytes: the next write fails as it would on a full disk.
std::string RunWithFileSizeLimit(rlim_t limit, const std::function<void(ChildChecks&)>& body) {
    return RunInChild([&](ChildChecks& checks) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        checks.Expect(::setrlimit(RLIMIT_FSIZE, &small) == 0, "the file size limit is set");
        body(checks);
    });
}

TEST(ReadRegularFileTest, ReadsContentAndRefusesTheRest) {
    TempFolder folder;
    WriteFile(folder / "a", std::string("x\0y", 3));
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

    EXPECT_EQ(ReadRegularFile(folder / "a", 100), std::string("x\0y", 3));
    EXPECT_EQ(ReadRegularFile(folder / "fifo", 100), std::nullopt);
    EXPECT_EQ(ReadRegularFile(folder.path(), 100), std::nullopt);
    EXPECT_EQ(ReadRegularFile("/dev/null", 100), std::nullopt);
}

TEST(ReadRegularFileTest, AFileOverTheLimitIsNotRead) {
    TempFolder folder;
    WriteFile(folder / "a", "12345");
    EXPECT_EQ(ReadRegularFile(folder / "a", 5), "12345");
    EXPECT_EQ(ReadRegularFile(folder / "a", 4), std::nullopt);

    // A file that says it is small and is not: the kernel's own files have
    // a size of 0 and go on far beyond any limit.
    if (fs::exists("/proc/self/maps")) {
        EXPECT_EQ(ReadRegularFile("/proc/self/maps", 16), std::nullopt);
    }
}

// No limit at all (a picture loader told to allow any size) reads a file
// that turns out longer than it said, as the kernel's own files do.
TEST(ReadRegularFileTest, WithoutALimitAFileIsReadWhole) {
    TempFolder folder;
    WriteFile(folder / "a", "12345");
    EXPECT_EQ(ReadRegularFile(folder / "a", SIZE_MAX), "12345");
    if (!fs::exists("/proc/self/status")) {
        GTEST_SKIP() << "needs /proc";
    }
    const std::optional<std::string> status = ReadRegularFile("/proc/self/status", SIZE_MAX);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->starts_with("Name:")) << *status;
    EXPECT_NE(status->find("\nPid:"), std::string::npos);
}

TEST(ReadRegularFileTest, AFileWithoutReadPermissionGivesNothing) {
    TempFolder folder;
    OpenToEveryone(folder.path());
    WriteFile(folder / "secret", "T");
    fs::permissions(folder / "secret", fs::perms::none);
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  checks.Expect(!ReadRegularFile(folder / "secret", 100), "nothing is read");
              }),
              "");
}

// Takes what ReadRegularFileInParts reads into rooms of three bytes, and
// once the first is read does what a row says to the file meanwhile.
class ThreeBytesAtATime final : public FileParts {
public:
    explicit ThreeBytesAtATime(std::function<void()> meanwhile)
        : meanwhile_(std::move(meanwhile)) {}
    void Expect(std::uint64_t bytes) override { expected = bytes; }
    std::span<char> Room() override { return room_; }
    void Took(std::size_t bytes) override {
        taken.append(room_.data(), bytes);
        if (meanwhile_) {
            std::exchange(meanwhile_, nullptr)();
        }
    }

    std::uint64_t expected = 0;
    std::string taken;

private:
    std::function<void()> meanwhile_;
    std::array<char, 3> room_{};
};

struct PartsCase {
    const char* name;
    std::string content;
    std::size_t mostBytes;
    std::function<void(const fs::path& file)> meanwhile;
    std::optional<std::string> read;  // nothing when the read fails
};

class ReadInPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(ReadInPartsTest, ReadsWhatTheWholeReadReads) {
    const PartsCase& c = GetParam();
    TempFolder folder;
    const fs::path file = WriteFileIn(folder, "s.qna", c.content);
    ThreeBytesAtATime parts(c.meanwhile ? std::function<void()>([&] { c.meanwhile(file); })
                                        : std::function<void()>());
    const bool read = ReadRegularFileInParts(file, c.mostBytes, parts);
    EXPECT_EQ(read ? std::optional(parts.taken) : std::nullopt, c.read);
    if (read) {
        EXPECT_EQ(parts.expected, c.content.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadInPartsTest,
    ::testing::Values(
        PartsCase{"a_file_is_read_whole_in_parts", std::string("T\r\nQ-\0a\n", 8), 100, nullptr,
                  std::string("T\r\nQ-\0a\n", 8)},
        PartsCase{"an_empty_file_is_read", "", 100, nullptr, ""},
        PartsCase{"a_file_of_the_limit_is_read", "12345", 5, nullptr, "12345"},
        PartsCase{"a_file_over_the_limit_is_not_read", "123456", 5, nullptr, std::nullopt},
        PartsCase{"a_file_that_grows_past_the_limit_while_it_is_read_is_not", "1234", 5,
                  [](const fs::path& file) { std::ofstream(file, std::ios::app) << "56"; },
                  std::nullopt},
        PartsCase{"a_file_that_grows_within_the_limit_is_read_as_it_grew", "1234", 8,
                  [](const fs::path& file) { std::ofstream(file, std::ios::app) << "56"; },
                  "123456"},
        PartsCase{"a_file_cut_short_while_it_is_read_gives_what_it_held", "123456789", 100,
                  [](const fs::path& file) { fs::resize_file(file, 4); }, "1234"}),
    RowName());

TEST(ReadInPartsTest, WhatIsNoRegularFileIsNotRead) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (const fs::path& path :
         {folder / "fifo", folder.path(), fs::path("/dev/null"), folder / "missing"}) {
        ThreeBytesAtATime parts(nullptr);
        EXPECT_FALSE(ReadRegularFileInParts(path, 100, parts)) << path;
        EXPECT_EQ(parts.taken, "") << path;
    }
}

TEST(TouchFileTest, CreatesAMissingFileAndLeavesAnExistingOneAlone) {
    TempFolder folder;
    EXPECT_TRUE(TouchFile(folder / "new"));
    EXPECT_EQ(ReadFile(folder / "new"), "");
    WriteFile(folder / "old", "kept");
    EXPECT_TRUE(TouchFile(folder / "old"));
    EXPECT_EQ(ReadFile(folder / "old"), "kept");
}

TEST(TouchFileTest, NeverWaitsOnAFifoNorCreatesThroughALink) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_symlink(folder / "elsewhere", folder / "link");

    EXPECT_FALSE(TouchFile(folder / "fifo"));  // no reader: fails at once
    EXPECT_FALSE(TouchFile(folder / "link"));
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

TEST(CopyFileAtomicallyTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    TempFolder folder;
    WriteFile(folder / "from", "new study");
    WriteFile(folder / "to", "old study");
    EXPECT_TRUE(CopyFileAtomically(folder / "from", folder / "to"));
    EXPECT_EQ(ReadFile(folder / "to"), "new study");
    EXPECT_EQ(ReadFile(folder / "from"), "new study");
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"from", "to"}));
}

TEST(CopyFileAtomicallyTest, CopiesALargeFileWhole) {
    TempFolder folder;
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7);
    }
    WriteFile(folder / "from", big);
    EXPECT_TRUE(CopyFileAtomically(folder / "from", folder / "to"));
    EXPECT_EQ(ReadFile(folder / "to"), big);
}

// How much room a file takes on disk, holes left out.
std::uintmax_t BytesOnDisk(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_blocks) * 512 : 0;
}

// A sparse file: a megabyte of data at each end of a long hole, and a hole
// at its end.
void WriteSparseFile(const fs::path& path, off_t size) {
    const std::string head(1 << 20, 'h');
    const std::string middle(1 << 20, 'm');
    WriteFile(path, head);
    const FileDescriptor fd(::open(path.c_str(), O_WRONLY));
    ASSERT_EQ(::pwrite(fd.get(), middle.data(), middle.size(), size / 2),
              static_cast<ssize_t>(middle.size()));
    ASSERT_EQ(::ftruncate(fd.get(), size), 0);
}

TEST(CopyFileAtomicallyTest, ACopyKeepsTheHolesOfASparseFile) {
    TempFolder folder;
    const off_t size = off_t{64} << 20;
    WriteSparseFile(folder / "from", size);
    if (BytesOnDisk(folder / "from") > (8u << 20)) {
        GTEST_SKIP() << "the file system keeps no holes";
    }
    ASSERT_TRUE(CopyFileAtomically(folder / "from", folder / "to"));
    EXPECT_EQ(fs::file_size(folder / "to"), static_cast<std::uintmax_t>(size));
    EXPECT_LE(BytesOnDisk(folder / "to"), BytesOnDisk(folder / "from") + (1u << 20));
    std::ifstream copy(folder / "to", std::ios::binary);
    std::ifstream original(folder / "from", std::ios::binary);
    std::string a(1 << 20, '\0'), b(1 << 20, '\0');
    for (off_t at = 0; at < size; at += 1 << 20) {
        copy.read(a.data(), 1 << 20);
        original.read(b.data(), 1 << 20);
        ASSERT_TRUE(a == b) << "differ in the megabyte at " << at;
    }
}

// Nothing bigger than a study can be is copied, however little room it
// takes: it could not be read afterwards anyway.
TEST(CopyFileAtomicallyTest, NothingBiggerThanTheLargestStudyIsCopied) {
    TempFolder folder;
    WriteFile(folder / "to", "old study");
    WriteSparseFile(folder / "huge", static_cast<off_t>(kLargestStudyBytes) + 1);
    WriteSparseFile(folder / "largest", static_cast<off_t>(kLargestStudyBytes));

    EXPECT_EQ(CopyFileWithOutcome(folder / "huge", folder / "to"), CopyOutcome::TooBig);
    EXPECT_FALSE(CopyFileAtomically(folder / "huge", folder / "to"));
    ASSERT_EQ(fs::file_size(folder / "to"), 9u);
    EXPECT_EQ(ReadFile(folder / "to"), "old study");
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"huge", "largest", "to"}));

    EXPECT_EQ(CopyFileWithOutcome(folder / "largest", folder / "to"), CopyOutcome::Copied);
    EXPECT_EQ(fs::file_size(folder / "to"), kLargestStudyBytes);
}

// A file may grow between the look that judged its size and the end of its
// copy, as a log being written does: grown within the largest study, it is
// copied as it now is; grown past it, it is not copied at all. The copy is
// given what fstat said before the file grew.
struct GrownCase {
    const char* name;
    std::function<void(const fs::path& file)> grow;
    CopyOutcome outcome;
    std::string target;  // what the target holds afterwards
};

class GrownFileTest : public ::testing::TestWithParam<GrownCase> {};

TEST_P(GrownFileTest, IsCopiedOnlyWithinTheLargestStudy) {
    const GrownCase& c = GetParam();
    TempFolder folder;
    WriteFile(folder / "from", "T\nQ-a\n");
    WriteFile(folder / "to", "old study");
    const FileDescriptor from(::open((folder / "from").c_str(), O_RDONLY | O_CLOEXEC));
    struct stat judged {};
    ASSERT_EQ(::fstat(from.get(), &judged), 0);
    c.grow(folder / "from");

    EXPECT_EQ(file_access_detail::CopyOpenFile(from.get(), judged, folder / "to"), c.outcome);
    ASSERT_LE(fs::file_size(folder / "to"), kLargestStudyBytes);
    EXPECT_EQ(ReadFile(folder / "to"), c.target);
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"from", "to"}));
}

void Append(const fs::path& file, std::string_view more) {
    std::ofstream(file, std::ios::binary | std::ios::app) << more;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GrownFileTest,
    ::testing::Values(GrownCase{"grown_within_the_largest_study",
                                [](const fs::path& file) { Append(file, "A-b\n"); },
                                CopyOutcome::Copied, "T\nQ-a\nA-b\n"},
                      GrownCase{"grown_one_byte_past_the_largest_study",
                                [](const fs::path& file) {
                                    fs::resize_file(file, kLargestStudyBytes);
                                    Append(file, "x");
                                },
                                CopyOutcome::TooBig, "old study"},
                      GrownCase{"grown_past_the_largest_study_by_a_hole",
                                [](const fs::path& file) {
                                    fs::resize_file(file, kLargestStudyBytes + 1);
                                },
                                CopyOutcome::TooBig, "old study"},
                      GrownCase{"grown_far_past_the_largest_study",
                                [](const fs::path& file) {
                                    fs::resize_file(file, std::uintmax_t{40} << 30);
                                    Append(file, "x");
                                },
                                CopyOutcome::TooBig, "old study"}),
    RowName());

// Each way the copy can fail keeps the target as it was and leaves no
// temporary file behind.
TEST(CopyFileAtomicallyTest, AFailedCopyKeepsTheTarget) {
    TempFolder folder;
    WriteFile(folder / "to", "old study");
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

    EXPECT_EQ(CopyFileWithOutcome(folder / "missing", folder / "to"), CopyOutcome::Failed);
    EXPECT_FALSE(CopyFileAtomically(folder / "folder", folder / "to"));
    EXPECT_FALSE(CopyFileAtomically(folder / "fifo", folder / "to"));
    EXPECT_FALSE(CopyFileAtomically(folder / "to", folder / "folder"));  // a folder is not replaced
    EXPECT_EQ(ReadFile(folder / "to"), "old study");
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"fifo", "folder", "to"}));
}

TEST(CopyFileAtomicallyTest, AFolderThatCannotBeWrittenKeepsTheTarget) {
    TempFolder folder;
    OpenToEveryone(folder.path());
    WriteFile(folder / "from", "new study");
    fs::create_directory(folder / "locked");
    WriteFile(folder / "locked" / "to", "old study");
    LockAgainstWriting(folder / "locked");
    fs::permissions(folder / "from", fs::perms::all);

    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  checks.Expect(!CopyFileAtomically(folder / "from", folder / "locked" / "to"),
                                "the copy fails");
              }),
              "");
    EXPECT_EQ(ReadFile(folder / "locked" / "to"), "old study");
    EXPECT_EQ(NamesIn(folder / "locked"), std::set<std::string>{"to"});
}

TEST(WriteFileAtomicallyTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    TempFolder folder;
    WriteFile(folder / "to", "old study");
    const std::string content = std::string("new\0study\n", 10) + std::string(1 << 20, 'q');
    EXPECT_TRUE(WriteFileAtomically(folder / "to", content));
    EXPECT_EQ(ReadFile(folder / "to"), content);
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"to"});
}

// Two threads may write studies at once, one opening a study by name while
// the other loads; each write lands whole, under a name of its own.
TEST(WriteFileAtomicallyTest, WritesOnTwoThreadsAtOnceEachLandWhole) {
    TempFolder folder;
    constexpr int kWrites = 20;
    const auto write = [&](const std::string& name) {
        for (int i = 0; i < kWrites; ++i) {
            WriteFileAtomically(folder / (name + std::to_string(i)), name);
        }
    };
    std::thread other(write, "other");
    write("this");
    other.join();
    std::set<std::string> expected;
    for (int i = 0; i < kWrites; ++i) {
        for (const std::string name : {"other", "this"}) {
            expected.insert(name + std::to_string(i));
            EXPECT_EQ(ReadFile(folder / (name + std::to_string(i))), name);
        }
    }
    EXPECT_EQ(NamesIn(folder.path()), expected);
}

TEST(WriteFileAtomicallyTest, AFailedWriteKeepsTheTarget) {
    TempFolder folder;
    fs::create_directories(folder / "folder" / "inside");
    EXPECT_FALSE(WriteFileAtomically(folder / "folder", "new study"));  // a folder is not replaced
    EXPECT_FALSE(WriteFileAtomically(folder / "missing" / "to", "new study"));

    WriteFile(folder / "to", "old study");
    EXPECT_EQ(RunWithFileSizeLimit(64 << 10,
                                   [&](ChildChecks& checks) {
                                       checks.Expect(!WriteFileAtomically(
                                                         folder / "to", std::string(1 << 20, 'q')),
                                                     "the write fails");
                                   }),
              "");
    EXPECT_EQ(ReadFile(folder / "to"), "old study");
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"folder", "to"}));
}

TEST(NewFilesTest, AreNamedInTheOrderAddedAndLeaveNoTemporaryFile) {
    TempFolder folder;
    fs::create_directory(folder / "pictures");
    NewFiles files;
    ASSERT_TRUE(files.Add(folder / "pictures" / "one.png", "picture"));
    ASSERT_TRUE(files.Add(folder / "study.qna", "STUDY:\r\nP-pictures/one.png\r\n"));
    // Not there until they are named.
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"pictures"}));
    EXPECT_TRUE(files.Name().empty());
    EXPECT_EQ(ReadFile(folder / "study.qna"), "STUDY:\r\nP-pictures/one.png\r\n");
    EXPECT_EQ(ReadFile(folder / "pictures" / "one.png"), "picture");
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"pictures", "study.qna"}));
    EXPECT_EQ(NamesIn(folder / "pictures"), std::set<std::string>{"one.png"});
}

// What came to be at a name meanwhile is never written over, and the rest
// of its group is not named, so that no study names a picture of another's;
// the other groups are named all the same.
TEST(NewFilesTest, ANameTakenMeanwhileIsLeftAsItIsAndItsGroupDropped) {
    TempFolder folder;
    NewFiles files;
    ASSERT_TRUE(files.Add(folder / "taken.png", "ours", 1));
    ASSERT_TRUE(files.Add(folder / "first.qna", "FIRST:\r\n", 1));
    ASSERT_TRUE(files.Add(folder / "second.qna", "SECOND:\r\n", 2));
    WriteFile(folder / "taken.png", "theirs");
    fs::create_symlink(folder / "nowhere", folder / "second.qna.link");
    EXPECT_EQ(files.Name(), std::set<int>{1});
    EXPECT_EQ(ReadFile(folder / "taken.png"), "theirs");
    EXPECT_FALSE(fs::exists(folder / "first.qna"));
    EXPECT_EQ(ReadFile(folder / "second.qna"), "SECOND:\r\n");
    EXPECT_EQ(NamesIn(folder.path()),
              (std::set<std::string>{"second.qna", "second.qna.link", "taken.png"}));
}

TEST(NewFilesTest, AFileThatCannotBeWrittenFailsItsGroup) {
    TempFolder folder;
    OpenToEveryone(folder.path());
    fs::create_directory(folder / "locked");
    LockAgainstWriting(folder / "locked");
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  NewFiles files;
                  checks.Expect(!files.Add(folder / "locked" / "study.qna", "S\r\n", 3),
                                "a file in a folder nobody may write is refused");
                  checks.Expect(!files.Add(folder / "later.qna", "L\r\n", 3),
                                "so is the rest of its group");
                  checks.Expect(files.Add(folder / "other.qna", "O\r\n", 4),
                                "another group is written");
                  checks.Expect(files.Name() == std::set<int>{3}, "the group is said to fail");
              }),
              "");
    EXPECT_EQ(NamesIn(folder / "locked"), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(folder / "later.qna"));
}

TEST(NewFilesTest, FilesAddedButNeverNamedAreNotThere) {
    TempFolder folder;
    {
        NewFiles files;
        ASSERT_TRUE(files.Add(folder / "study.qna", "S\r\n"));
    }
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{});
}

// More files than a batch holds open at once are named as they come, each
// whole.
TEST(NewFilesTest, ManyFilesAreAllNamed) {
    TempFolder folder;
    NewFiles files;
    constexpr int kFiles = 1000;
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(files.Add(folder / (std::to_string(i) + ".qna"), std::to_string(i)));
    }
    EXPECT_TRUE(files.Name().empty());
    EXPECT_EQ(NamesIn(folder.path()).size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(ReadFile(folder / "999.qna"), "999");
}

// The disk fills up half-way through: the old library file must stay whole,
// the stray study where it was, and no part copy may be left behind.
TEST(CopyFileAtomicallyTest, ADiskThatFillsUpHalfWayKeepsTheTargetWhole) {
    TempFolder folder;
    fs::create_directory(folder / "lib");
    const std::string study(1 << 20, 'q');
    WriteFile(folder / "a.qna", study);
    WriteFile(folder / "lib" / "a.qna", "old library copy");

    EXPECT_EQ(RunWithFileSizeLimit(64 << 10,
                                   [&](ChildChecks& checks) {
                                       checks.Expect(!MoveFileByCopy(folder / "a.qna",
                                                                     folder / "lib" / "a.qna"),
                                                     "the move fails");
                                   }),
              "");
    EXPECT_EQ(ReadFile(folder / "lib" / "a.qna"), "old library copy");
    EXPECT_EQ(ReadFile(folder / "a.qna"), study);
    EXPECT_EQ(NamesIn(folder / "lib"), std::set<std::string>{"a.qna"});
}

// Gives a file the time of last change of one left a while ago.
void MakeOld(const fs::path& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(2));
}

TEST(RemoveLeftoverTemporaryFilesTest, RemovesOnlyItsOwnAbandonedFiles) {
    TempFolder folder;
    const std::set<std::string> kept = {
        "study.qna",
        ".larkspan-abc.tmp",         // not of the pattern: too short
        ".larkspan-ABCD1234.tmp",    // nor this: upper case
        "larkspan-abcd1234.tmp",     // nor this: not hidden
        ".larkspan-abcd1234.tmp~",   // an editor's backup of one
        ".larkspan-0123abcd.tmp",    // a copy still writing it holds it locked
        ".larkspan-link0000.tmp",    // a link, whatever its name
        ".larkspan-n0w0n0w0.tmp",    // unlocked, but made just now
        ".larkspan-s0m1e2w3.aside",  // a stray set aside: the user's
    };
    for (const std::string& name : kept) {
        WriteFile(folder / name, "kept");
        if (name != ".larkspan-n0w0n0w0.tmp") {
            MakeOld(folder / name);
        }
    }
    fs::remove(folder / ".larkspan-link0000.tmp");
    fs::create_symlink("study.qna", folder / ".larkspan-link0000.tmp");
    WriteFile(folder / ".larkspan-a1b2c3d4.tmp", "left by a copy that was killed");
    MakeOld(folder / ".larkspan-a1b2c3d4.tmp");
    fs::create_directory(folder / "sub");
    WriteFile(folder / "sub" / ".larkspan-zzzz9999.tmp", "another folder");
    MakeOld(folder / "sub" / ".larkspan-zzzz9999.tmp");

    const FileDescriptor running(::open((folder / ".larkspan-0123abcd.tmp").c_str(), O_RDONLY));
    ASSERT_EQ(::flock(running.get(), LOCK_EX), 0);
    RemoveLeftoverTemporaryFiles(folder.path());

    std::set<std::string> expected = kept;
    expected.insert("sub");
    EXPECT_EQ(NamesIn(folder.path()), expected);
    EXPECT_TRUE(fs::exists(folder / "sub" / ".larkspan-zzzz9999.tmp"));
    EXPECT_EQ(ReadFile(folder / "study.qna"), "kept");
}

}  // namespace

}  // namespace larkspan
