// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace larkspan {

namespace {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* value = std::getenv("TMPDIR")) {
            saved_ = value;
        }
    }

    void TearDown() override {
        if (saved_) {
            ::setenv("TMPDIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    std::optional<std::string> saved_;
};

// A folder where nothing can be made, even by root.
TEST_F(TempFolderTest, AFolderThatCannotBeMadeFailsTheTestSayingWhere) {
    ::setenv("TMPDIR", "/proc", 1);
    try {
        TempFolder folder;
        ADD_FAILURE() << "made " << folder.path();
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("/proc/larkspan-test-"), std::string::npos)
            << error.what();
    }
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
