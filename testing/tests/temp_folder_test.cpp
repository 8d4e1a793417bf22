// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "testing/environment_variable.h"

namespace larkspan {

namespace {

namespace fs = std::filesystem;

// A folder where nothing can be made, even by root.
TEST(TempFolderTest, AFolderThatCannotBeMadeFailsTheTestSayingWhere) {
    const EnvironmentVariable temporaryFolder("TMPDIR", "/proc");
    try {
        TempFolder folder;
        ADD_FAILURE() << "made " << folder.path();
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("/proc/larkspan-test-"), std::string::npos)
            << error.what();
    }
}

TEST(TempFolderInTest, IsMadeInTheFolderGivenAndRemovedWithItsFiles) {
    const TempFolder outer;
    fs::path made;
    {
        const TempFolder inner(outer.path());
        made = inner.path();
        WriteFile(inner / "a", "a file");
        EXPECT_EQ(made.parent_path(), outer.path());
        EXPECT_EQ(NamesIn(made), std::set<std::string>{"a"});
    }
    EXPECT_FALSE(fs::exists(made));
}

// A test that fails half-way leaves the next test in the folder it started
// in.
TEST(InFolderTest, GivesTheFolderBeforeBackAlsoWhenTheTestThrows) {
    const std::filesystem::path started = std::filesystem::current_path();
    const TempFolder folder;
    try {
        const InFolder inside(folder.path());
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder.path()));
        throw std::runtime_error("failed half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(std::filesystem::current_path(), started);
}

}  // namespace

}  // namespace larkspan
