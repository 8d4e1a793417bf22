// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/move_file.h"

#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/row_name.h"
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

// A stray that is a symbolic link is copied: the library gets a file of
// its own, not a second name for the file the link leads to, which the
// user keeps somewhere else and may change or remove there.
struct LinkedStrayCase {
    const char* name;
    // Makes the link `stray` to `target`, both in `folder`.
    std::function<void(const fs::path& folder, const fs::path& target, const fs::path& stray)> link;
};

class LinkedStrayTest : public ::testing::TestWithParam<LinkedStrayCase> {};

TEST_P(LinkedStrayTest, IsCopiedNotLinkedToWhatItLeadsTo) {
    TempFolder folder;
    fs::create_directories(folder / "lib");
    fs::create_directories(folder / "mine");
    const fs::path target = folder / "mine" / "chem.qna";
    WriteFile(target, "CHEMISTRY:");
    GetParam().link(folder.path(), target, folder / "chem.qna");

    EXPECT_TRUE(MoveFileSafely(folder / "chem.qna", folder / "lib" / "chem.qna"));
    struct stat original {
    }, moved{};
    ASSERT_EQ(::lstat(target.c_str(), &original), 0);
    ASSERT_EQ(::lstat((folder / "lib" / "chem.qna").c_str(), &moved), 0);
    EXPECT_TRUE(S_ISREG(moved.st_mode));
    EXPECT_NE(moved.st_ino, original.st_ino);
    EXPECT_EQ(original.st_nlink, 1u);
    EXPECT_EQ(ReadFile(folder / "lib" / "chem.qna"), "CHEMISTRY:");
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"lib", "mine"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkedStrayTest,
    ::testing::Values(
        LinkedStrayCase{"a_relative_link",
                        [](const fs::path&, const fs::path&, const fs::path& stray) {
                            fs::create_symlink("mine/chem.qna", stray);
                        }},
        LinkedStrayCase{"an_absolute_link",
                        [](const fs::path&, const fs::path& target, const fs::path& stray) {
                            fs::create_symlink(target, stray);
                        }},
        LinkedStrayCase{"a_link_to_a_link",
                        [](const fs::path& folder, const fs::path& target, const fs::path& stray) {
                            fs::create_symlink(target, folder / "mine" / "via");
                            fs::create_symlink("mine/via", stray);
                        }}),
    RowName());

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
