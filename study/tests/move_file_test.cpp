// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/move_file.h"

#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

TEST(MoveFileTest, MovesAndReplaces) {
    TempFolder folder;
    fs::create_directory(folder / "lib");
    WriteFile(folder / "a.qna", "new");
    WriteFile(folder / "lib" / "a.qna", "old");
    EXPECT_TRUE(MoveFileSafely(folder / "a.qna", folder / "lib" / "a.qna"));
    EXPECT_FALSE(fs::exists(folder / "a.qna"));
    EXPECT_EQ(ReadFile(folder / "lib" / "a.qna"), "new");
}

TEST(MoveFileTest, ByCopyDeletesTheSourceOnlyOnceCopied) {
    TempFolder folder;
    fs::create_directory(folder / "lib");
    WriteFile(folder / "a.qna", "study");
    EXPECT_TRUE(MoveFileByCopy(folder / "a.qna", folder / "lib" / "a.qna"));
    EXPECT_FALSE(fs::exists(folder / "a.qna"));
    EXPECT_EQ(ReadFile(folder / "lib" / "a.qna"), "study");

    WriteFile(folder / "b.qna", "study");
    EXPECT_FALSE(MoveFileByCopy(folder / "b.qna", folder / "nowhere" / "b.qna"));
    EXPECT_EQ(ReadFile(folder / "b.qna"), "study");
}

// Names near the file system's limit of 255 bytes, which people do give
// their studies. No temporary name may be longer than the name it stands for.
TEST(MoveFileTest, MovesAStudyWithTheLongestNameByCopy) {
    TempFolder folder;
    fs::create_directory(folder / "lib");
    const std::string name = std::string(251, 'n') + ".qna";
    WriteFile(folder / name, "study");
    EXPECT_TRUE(MoveFileByCopy(folder / name, folder / "lib" / name));
    EXPECT_EQ(ReadFile(folder / "lib" / name), "study");
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"lib"});
}

TEST(MoveFileTest, MovesAcrossFileSystems) {
    TempFolder folder;
    const fs::path shm = "/dev/shm";
    struct stat here {
    }, there{};
    if (::stat(folder.path().c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        GTEST_SKIP() << "needs a second file system at " << shm;
    }
    const fs::path target = shm / ("larkspan-test-" + std::to_string(::getpid()) + ".qna");
    WriteFile(folder / "a.qna", "study");
    EXPECT_TRUE(MoveFileSafely(folder / "a.qna", target));
    EXPECT_FALSE(fs::exists(folder / "a.qna"));
    EXPECT_EQ(ReadFile(target), "study");
    fs::remove(target);
}

TEST(MoveFileTest, AFailedMoveLeavesTheSource) {
    TempFolder folder;
    WriteFile(folder / "a.qna", "study");
    fs::create_directories(folder / "lib" / "a.qna");  // a folder in the way
    EXPECT_FALSE(MoveFileSafely(folder / "a.qna", folder / "lib" / "a.qna"));
    EXPECT_FALSE(MoveFileSafely(folder / "a.qna", folder / "missing" / "a.qna"));
    EXPECT_EQ(ReadFile(folder / "a.qna"), "study");
}

}  // namespace

}  // namespace larkspan
