// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/first_run.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMathematics = "MATHEMATICS:\r\nQ-1 + 1\r\nA-2\r\n";
constexpr std::string_view kPicture = "\xFF\xD8\xFF not really a JPEG";

// A program folder and a samples folder shaped like the shipped ones, with
// some things beside them that are not samples.
struct Folders {
    fs::path program;
    fs::path samples;
};

struct FirstRunCase {
    const char* name;
    std::function<void(const Folders&)> arrange;
    bool created;
    std::set<std::string> programNames;
    std::optional<std::set<std::string>> libraryNames;  // none: no QNA folder
    std::optional<std::string> currentStudy;            // none: no default.ini
};

class FirstRunTest : public ::testing::TestWithParam<FirstRunCase> {
protected:
    void SetUp() override {
        fs::create_directory(folders.program);
        fs::create_directories(folders.samples / "pictures");
        fs::create_directories(folders.samples / "other");
        WriteFile(folders.samples / "mathematics.qna", kMathematics);
        WriteFile(folders.samples / "world.qna", "WORLD:\r\n");
        WriteFile(folders.samples / "FLOWERS.QNA", "FLOWERS:\r\n");
        WriteFile(folders.samples / "notes.txt", "not a study");
        WriteFile(folders.samples / ".hidden.qna", "hidden");
        WriteFile(folders.samples / "other" / "x.qna", "in a folder of its own");
        WriteFile(folders.samples / "pictures" / "larkspur.jpg", kPicture);
        fs::create_directory(folders.samples / "pictures" / "deeper");
    }

    TempFolder root;
    Folders folders{root / "program", root / "samples"};
};

TEST_P(FirstRunTest, MakesANewLibraryFromTheSamplesAndTouchesNothingElse) {
    const FirstRunCase& c = GetParam();
    c.arrange(folders);
    const fs::path& program = folders.program;

    EXPECT_EQ(CreateLibraryFromSamples(program, folders.samples, "mathematics.qna"), c.created);

    EXPECT_EQ(NamesIn(program), c.programNames);
    if (c.libraryNames) {
        ASSERT_TRUE(fs::is_directory(program / "QNA"));
        EXPECT_EQ(NamesIn(program / "QNA"), *c.libraryNames);
    } else {
        EXPECT_FALSE(fs::is_directory(program / "QNA"));
    }
    if (c.currentStudy) {
        EXPECT_EQ(ReadFile(program / "default.ini"), *c.currentStudy);
    } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(program / "default.ini")));
    }
    if (c.created && c.libraryNames && c.libraryNames->count("pictures")) {
        EXPECT_EQ(NamesIn(program / "QNA" / "pictures"), std::set<std::string>{"larkspur.jpg"});
        EXPECT_EQ(ReadFile(program / "QNA" / "pictures" / "larkspur.jpg"), kPicture);
    }
    // Every copy is a file of its own, whole.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(program / "QNA", ignored)) {
        EXPECT_FALSE(fs::is_symlink(entry.symlink_status())) << entry.path();
    }
    if (c.created && c.libraryNames && c.libraryNames->count("mathematics.qna")) {
        EXPECT_EQ(ReadFile(program / "QNA" / "mathematics.qna"), kMathematics);
    }
}

const std::set<std::string> kAllSamples{"FLOWERS.QNA", "mathematics.qna", "pictures", "world.qna"};

void Nothing(const Folders&) {}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstRunTest,
    ::testing::Values(
        FirstRunCase{"a_new_library_gets_the_studies_and_pictures_and_a_current_study",
                     Nothing,
                     true,
                     {"QNA", "default.ini"},
                     kAllSamples,
                     std::string(kMathematics)},
        FirstRunCase{"an_existing_current_study_is_kept",
                     [](const Folders& f) { WriteFile(f.program / "default.ini", "MINE:\r\n"); },
                     true,
                     {"QNA", "default.ini"},
                     kAllSamples,
                     "MINE:\r\n"},
        FirstRunCase{"a_current_study_named_in_another_case_is_kept",
                     [](const Folders& f) { WriteFile(f.program / "DEFAULT.INI", "MINE:\r\n"); },
                     true,
                     {"DEFAULT.INI", "QNA"},
                     kAllSamples,
                     std::nullopt},
        FirstRunCase{"an_existing_library_is_never_touched",
                     [](const Folders& f) {
                         fs::create_directory(f.program / "QNA");
                         WriteFile(f.program / "QNA" / "own.qna", "OWN:\r\n");
                     },
                     false,
                     {"QNA"},
                     std::set<std::string>{"own.qna"},
                     std::nullopt},
        FirstRunCase{"an_empty_library_is_never_touched",
                     [](const Folders& f) { fs::create_directory(f.program / "QNA"); },
                     false,
                     {"QNA"},
                     std::set<std::string>{},
                     std::nullopt},
        FirstRunCase{"a_library_named_in_another_case_is_never_touched",
                     [](const Folders& f) { fs::create_directory(f.program / "qna"); },
                     false,
                     {"qna"},
                     std::nullopt,
                     std::nullopt},
        FirstRunCase{"a_file_where_the_library_would_go_is_left_alone",
                     [](const Folders& f) { WriteFile(f.program / "QNA", "a file"); },
                     false,
                     {"QNA"},
                     std::nullopt,
                     std::nullopt},
        FirstRunCase{
            "a_dangling_link_where_the_library_would_go_is_left_alone",
            [](const Folders& f) { fs::create_symlink(f.program / "gone", f.program / "QNA"); },
            false,
            {"QNA"},
            std::nullopt,
            std::nullopt},
        FirstRunCase{"without_samples_nothing_is_created",
                     [](const Folders& f) { fs::remove_all(f.samples); },
                     false,
                     {},
                     std::nullopt,
                     std::nullopt},
        FirstRunCase{"samples_that_are_a_file_create_nothing",
                     [](const Folders& f) {
                         fs::remove_all(f.samples);
                         WriteFile(f.samples, "not a folder");
                     },
                     false,
                     {},
                     std::nullopt,
                     std::nullopt},
        FirstRunCase{"a_missing_current_sample_leaves_the_current_study_to_the_load",
                     [](const Folders& f) { fs::remove(f.samples / "mathematics.qna"); },
                     true,
                     {"QNA"},
                     std::set<std::string>{"FLOWERS.QNA", "pictures", "world.qna"},
                     std::nullopt},
        FirstRunCase{"samples_without_pictures_give_a_library_without_pictures",
                     [](const Folders& f) { fs::remove_all(f.samples / "pictures"); },
                     true,
                     {"QNA", "default.ini"},
                     std::set<std::string>{"FLOWERS.QNA", "mathematics.qna", "world.qna"},
                     std::string(kMathematics)},
        FirstRunCase{"a_linked_sample_is_copied_as_a_file",
                     [](const Folders& f) {
                         fs::remove(f.samples / "world.qna");
                         fs::create_symlink("mathematics.qna", f.samples / "world.qna");
                     },
                     true,
                     {"QNA", "default.ini"},
                     kAllSamples,
                     std::string(kMathematics)},
        FirstRunCase{"a_sample_that_is_no_file_is_left_out_at_once",
                     [](const Folders& f) {
                         ASSERT_EQ(::mkfifo((f.samples / "fifo.qna").c_str(), 0600), 0);
                         fs::create_symlink("/dev/zero", f.samples / "zero.qna");
                         fs::create_directory(f.samples / "folder.qna");
                     },
                     true,
                     {"QNA", "default.ini"},
                     kAllSamples,
                     std::string(kMathematics)}),
    RowName());

TEST(FirstRunUnwritableTest, AProgramFolderThatCannotBeWrittenIsLeftAsItIs) {
    TempFolder root;
    fs::create_directory(root / "samples");
    WriteFile(root / "samples" / "mathematics.qna", kMathematics);
    fs::create_directory(root / "program");
    OpenToEveryone(root.path());
    OpenToEveryone(root / "samples");
    LockAgainstWriting(root / "program");
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  checks.Expect(!CreateLibraryFromSamples(root / "program", root / "samples",
                                                          "mathematics.qna"),
                                "no library is made");
              }),
              "");
    EXPECT_TRUE(NamesIn(root / "program").empty());
}

}  // namespace

}  // namespace larkspan
