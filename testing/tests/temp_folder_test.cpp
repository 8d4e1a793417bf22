// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/temp_folder.h"

#include <set>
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

}  // namespace

}  // namespace larkspan
