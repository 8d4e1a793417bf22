// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/program_folder.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

TEST(ChooseProgramFolderTest, AWritableExecutableFolderKeepsTheLibraryBesideIt) {
    TempFolder folder;
    EXPECT_EQ(ChooseProgramFolder(folder.path()), folder.path());
}

TEST(ChooseProgramFolderTest, AnExecutableFolderTheUserCannotWriteUsesTheUsersDataFolder) {
    TempFolder installed;  // stands for /usr/bin: not the user's to write
    TempFolder home;
    OpenToEveryone(installed.path());
    OpenToEveryone(home.path());
    LockAgainstWriting(installed.path());
    const fs::path data = home / "data";
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
                  const fs::path chosen = ChooseProgramFolder(installed.path());
                  checks.Expect(chosen.parent_path() == data, "the folder is in XDG_DATA_HOME");
                  checks.Expect(fs::is_directory(chosen), "the folder is made");
                  checks.Expect(::access(chosen.c_str(), W_OK) == 0, "the folder can be written");
              }),
              "");
}

// Root may write anywhere, a folder locked against writing included, so a
// copy that root runs keeps its library beside it, as any user's copy does
// beside a folder of their own.
TEST(ChooseProgramFolderTest, ForRootALockedExecutableFolderKeepsTheLibraryBesideIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may write a folder locked against writing";
    }
    TempFolder installed;
    LockAgainstWriting(installed.path());
    EXPECT_EQ(ChooseProgramFolder(installed.path()), installed.path());
}

// The program's start, run from a copy of the start probe laid out the way a
// portable copy, an installed copy or a build tree lays the program out.
struct StartCase {
    const char* name;
    const char* executableFolder;  // under the test's root folder
    // Lays out what the copy finds beside it; `root` is the test's folder.
    std::function<void(const fs::path& root)> layOut;
    bool keepsItsLibraryInTheDataFolder;
    std::set<std::string> library;
    std::string currentStudy;
};

constexpr std::string_view kMathematics = "MATHEMATICS:\r\nQ-1 + 1\r\n";

void LayOutSamples(const fs::path& examples) {
    fs::create_directories(examples / "pictures");
    WriteFile(examples / "mathematics.qna", kMathematics);
    WriteFile(examples / "world.qna", "WORLD:\r\n");
    WriteFile(examples / "pictures" / "larkspur.jpg", "picture");
}

// Every path under `root`, except those under `inside`.
std::set<std::string> PathsOutside(const fs::path& root, const fs::path& inside) {
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->path() == inside) {
            it.disable_recursion_pending();
            continue;
        }
        paths.insert(it->path().native());
    }
    return paths;
}

// Runs `executable` with its own data folder and returns what it wrote.
std::optional<std::string> RunStart(const fs::path& executable, const fs::path& home) {
    const ProgramRun run = RunProgram(executable, {}, home, "/");
    if (run.status != 0) {
        ADD_FAILURE() << executable << " ended with status " << run.status << ":\n" << run.err;
        return std::nullopt;
    }
    return run.out;
}

class StartTest : public ::testing::TestWithParam<StartCase> {
protected:
    TempFolder root;
    TempFolder home;
};

TEST_P(StartTest, ChoosesTheProgramFolderAndGivesANewLibraryTheSamples) {
    const StartCase& c = GetParam();
    const fs::path executableFolder = root / c.executableFolder;
    fs::create_directories(executableFolder);
    c.layOut(root.path());
    const fs::path executable = executableFolder / "larkspan";
    fs::copy_file(START_PROBE, executable);
    WriteFile(executableFolder / "stray.qna", "STRAY:\r\n");

    const fs::path expected =
        c.keepsItsLibraryInTheDataFolder ? home / "data" / "Larkspan" : executableFolder;
    const std::set<std::string> before = PathsOutside(root.path(), expected);

    const std::optional<std::string> chosen = RunStart(executable, home.path());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, expected.native());
    EXPECT_EQ(NamesIn(expected / "QNA"), c.library);
    EXPECT_EQ(ReadFile(expected / "default.ini"), c.currentStudy);
    EXPECT_EQ(PathsOutside(root.path(), expected), before);  // nothing written elsewhere
    if (!c.keepsItsLibraryInTheDataFolder) {
        EXPECT_EQ(NamesIn(home.path()), std::set<std::string>{});
    }
}

void Nothing(const fs::path&) {}

const std::set<std::string> kSamplesAndStray{"mathematics.qna", "pictures", "stray.qna",
                                             "world.qna"};
const std::set<std::string> kSamples{"mathematics.qna", "pictures", "world.qna"};

INSTANTIATE_TEST_SUITE_P(
    Table, StartTest,
    ::testing::Values(
        StartCase{"portable_copy_keeps_its_library_beside_itself",
                  "portable",
                  Nothing,
                  false,
                  {"stray.qna"},
                  ""},
        // An old archive unpacks names in Latin-1.
        StartCase{"portable_copy_in_a_folder_named_in_latin1",
                  "caf\xE9",
                  Nothing,
                  false,
                  {"stray.qna"},
                  ""},
        StartCase{"portable_copy_in_a_folder_named_in_broken_utf8",
                  "\xFF\xFE-\xC3(",
                  Nothing,
                  false,
                  {"stray.qna"},
                  ""},
        StartCase{"a_folder_named_examples_beside_a_portable_copy_is_no_samples",
                  "tools/app",
                  [](const fs::path& root) { LayOutSamples(root / "tools" / "examples"); },
                  false,
                  {"stray.qna"},
                  ""},
        StartCase{"build_tree_copy_keeps_its_library_beside_itself_with_the_samples", "build/app",
                  [](const fs::path& root) {
                      WriteFile(root / "build" / "CMakeCache.txt", "");
                      LayOutSamples(root / "build" / "examples");
                  },
                  false, kSamplesAndStray, std::string(kMathematics)},
        // Run as root, this is also the start that must not write under the
        // prefix although it could.
        StartCase{"installed_copy_keeps_its_library_in_the_data_folder_with_the_samples",
                  "prefix/" INSTALL_BINDIR,
                  [](const fs::path& root) {
                      LayOutSamples(root / "prefix" / INSTALL_DATADIR / "larkspan" / "examples");
                  },
                  true, kSamples, std::string(kMathematics)},
        StartCase{"installed_copy_under_a_prefix_named_in_latin1", "caf\xE9/" INSTALL_BINDIR,
                  [](const fs::path& root) {
                      LayOutSamples(root / "caf\xE9" / INSTALL_DATADIR / "larkspan" / "examples");
                  },
                  true, kSamples, std::string(kMathematics)},
        StartCase{"installed_copy_without_samples_starts_with_an_empty_library",
                  "prefix/" INSTALL_BINDIR,
                  [](const fs::path& root) {
                      fs::create_directories(root / "prefix" / INSTALL_DATADIR / "larkspan");
                  },
                  true,
                  {},
                  ""}),
    RowName());

TEST(LaterStartTest, ALaterStartLeavesTheLibraryAsTheUserMadeIt) {
    TempFolder root;
    TempFolder home;
    fs::create_directories(root / "build" / "app");
    WriteFile(root / "build" / "CMakeCache.txt", "");
    LayOutSamples(root / "build" / "examples");
    const fs::path executable = root / "build" / "app" / "larkspan";
    fs::copy_file(START_PROBE, executable);

    ASSERT_TRUE(RunStart(executable, home.path()));
    fs::remove(root / "build" / "app" / "QNA" / "world.qna");
    WriteFile(root / "build" / "app" / "default.ini", "MINE:\r\n");
    ASSERT_TRUE(RunStart(executable, home.path()));
    EXPECT_EQ(NamesIn(root / "build" / "app" / "QNA"),
              (std::set<std::string>{"mathematics.qna", "pictures"}));
    EXPECT_EQ(ReadFile(root / "build" / "app" / "default.ini"), "MINE:\r\n");
}

// A copy killed half-way leaves its hidden temporary file behind; a start a
// while later removes it, in every folder a copy writes to, and only files
// of that very pattern.
TEST(LaterStartTest, AStartRemovesWhatAKilledCopyLeft) {
    TempFolder root;
    TempFolder home;
    fs::create_directories(root / "portable");
    const fs::path executable = root / "portable" / "larkspan";
    fs::copy_file(START_PROBE, executable);
    ASSERT_TRUE(RunStart(executable, home.path()));

    const fs::path library = root / "portable" / "QNA";
    fs::create_directory(library / "pictures");
    const std::vector<fs::path> leftovers = {library / ".larkspan-0a1b2c3d.tmp",
                                             root / "portable" / ".larkspan-zz99yy88.tmp",
                                             library / "pictures" / ".larkspan-p1c2u3r4.tmp"};
    for (const fs::path& leftover : leftovers) {
        WriteFile(leftover, "half a stu");
        fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    WriteFile(library / ".larkspan-NOTMINE1.tmp", "the user's");
    WriteFile(library / "notes.tmp", "the user's");
    ASSERT_TRUE(RunStart(executable, home.path()));
    EXPECT_EQ(NamesIn(library),
              (std::set<std::string>{".larkspan-NOTMINE1.tmp", "notes.tmp", "pictures"}));
    EXPECT_FALSE(fs::exists(root / "portable" / ".larkspan-zz99yy88.tmp"));
    EXPECT_EQ(NamesIn(library / "pictures"), std::set<std::string>{});
}

}  // namespace

}  // namespace larkspan
