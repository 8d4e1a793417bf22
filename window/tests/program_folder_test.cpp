#include "window/program_folder.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "study/tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(ChooseProgramFolderTest, AWritableExecutableFolderKeepsTheLibraryBesideIt) {
    TempFolder folder;
    EXPECT_EQ(ChooseProgramFolder(folder.path()), folder.path());
}

TEST(ChooseProgramFolderTest, AnInstalledCopyUsesTheUsersDataFolder) {
    TempFolder installed;  // stands for /usr/bin: not the user's to write
    TempFolder home;
    OpenToEveryone(installed.path());
    OpenToEveryone(home.path());
    fs::permissions(installed.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const fs::path data = home / "data";
    EXPECT_TRUE(RunUnprivileged([&] {
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        const fs::path chosen = ChooseProgramFolder(installed.path());
        return chosen.parent_path() == data && fs::is_directory(chosen) &&
               ::access(chosen.c_str(), W_OK) == 0;
    }));
}

}  // namespace
