// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/command_line.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// A library of studies that each give one kind of finding, in an order the
// program lists apart from the bytes' order, and studies elsewhere.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(library);
        fs::create_directories(studies);
        WriteFile(library / "file10.qna", "T\nQ-q\n\n");  // a warning
        WriteFile(library / "file2.qna", "T\nA-a\n");     // an error
        WriteFile(library / ".hidden.qna", "");
        WriteFile(library / "notes.txt", "");
        WriteFile(studies / "clean.qna", "T\r\nQ-q\r\n");
        WriteFile(studies / "warned.qna", "T\nQ-q\nq-x\n");
        WriteFile(studies / "wrong.qna", "T\nQ-q\nP-/nowhere.jpg\n");
    }

    struct Run {
        int status;
        std::string out;
        std::string err;
    };

    Run Check(std::vector<std::string> arguments) {
        const CheckerSetup setup{library, [](const fs::path&) { return PictureFacts{}; }, "1.2.3",
                                 "Copyright (C) the makers"};
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCheck(arguments, setup, out, err);
        return {status, out.str(), err.str()};
    }

    TempFolder root;
    fs::path library = root / "program" / "QNA";
    fs::path studies = root / "studies";
};

TEST_F(CommandLineTest, WithoutFilesChecksTheLibraryInTheOrderItIsListed) {
    const Run run = Check({});
    EXPECT_EQ(run.out, library.string() +
                           "/file2.qna:1: error: the study has no question: no line starts with "
                           "\"Q-\"\n" +
                           library.string() +
                           "/file10.qna:3: warning: blank line: this step shows nothing new\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
}

TEST_F(CommandLineTest, AnEmptyLibraryIsClean) {
    for (const fs::path& entry : fs::directory_iterator(library)) {
        fs::remove(entry);
    }
    const Run run = Check({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(CommandLineTest, ALibraryNotMadeYetIsSaidSo) {
    fs::remove_all(library);
    const Run run = Check({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "larkspan-check: there is no library at " + library.string() +
                           " yet; Larkspan makes it when it first starts\n");
}

struct StatusCase {
    const char* name;
    std::vector<std::string> files;  // in the studies folder
    std::vector<std::string> options;
    std::string out;  // "{studies}" stands for the folder
    int status;

    friend void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }
};

class StatusTest : public CommandLineTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, PrintsEachFindingAndExitsByTheWorst) {
    const StatusCase& c = GetParam();
    std::vector<std::string> arguments = c.options;
    for (const std::string& file : c.files) {
        arguments.push_back((studies / file).string());
    }
    std::string expected = c.out;
    for (std::size_t at = expected.find("{studies}"); at != std::string::npos;
         at = expected.find("{studies}")) {
        expected.replace(at, 9, studies.string());
    }
    const Run run = Check(arguments);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusTest,
    ::testing::Values(
        StatusCase{"a_clean_study_prints_nothing", {"clean.qna"}, {}, "", 0},
        StatusCase{"warnings_alone_exit_0",
                   {"warned.qna"},
                   {},
                   "{studies}/warned.qna:3: warning: \"q-\" is no marker, only \"Q-\" is: this "
                   "step shows nothing new\n",
                   0},
        StatusCase{"an_error_exits_1",
                   {"wrong.qna"},
                   {},
                   "{studies}/wrong.qna:3: error: no picture at \"/nowhere.jpg\": the step "
                   "cannot show it\n",
                   1},
        StatusCase{"an_error_in_any_file_exits_1",
                   {"wrong.qna", "clean.qna", "warned.qna"},
                   {},
                   "{studies}/wrong.qna:3: error: no picture at \"/nowhere.jpg\": the step "
                   "cannot show it\n"
                   "{studies}/warned.qna:3: warning: \"q-\" is no marker, only \"Q-\" is: this "
                   "step shows nothing new\n",
                   1},
        StatusCase{"a_missing_file_exits_1",
                   {"gone.qna"},
                   {},
                   "{studies}/gone.qna:1: error: no such file\n",
                   1},
        StatusCase{"verbose_notes_do_not_make_an_error",
                   {"clean.qna"},
                   {"-v"},
                   "{studies}/clean.qna:1: note: read as UTF-8; 2 lines; line ends: 2 CR LF\n",
                   0},
        StatusCase{"verbose_spelt_in_full",
                   {"clean.qna"},
                   {"--verbose"},
                   "{studies}/clean.qna:1: note: read as UTF-8; 2 lines; line ends: 2 CR LF\n",
                   0}),
    RowName());

TEST_F(CommandLineTest, HelpSaysWhatItDoesAndWhichLibraryItChecks) {
    const Run run = Check({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: larkspan-check [OPTION]... [FILE]...\n")) << run.out;
    EXPECT_NE(run.out.find("\n  " + library.string() + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("FILE:LINE: error|warning|note: text"), std::string::npos);
    EXPECT_NE(run.out.find("Exit status: 0 when no error was found, 1 when one was, 2 for a "
                           "wrong option\nor when the findings could not be written.\n"),
              std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST_F(CommandLineTest, VersionNamesTheProgramItsVersionAndItsMakers) {
    const Run run = Check({"--version", "whatever.qna"});
    EXPECT_EQ(run.out,
              "larkspan-check (Larkspan) 1.2.3\nCopyright (C) the makers\n"
              "MIT licence: free to use, copy, change and share. There is NO WARRANTY.\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(CommandLineTest, AnUnknownOptionIsAWrongUsage) {
    const Run run = Check({(studies / "wrong.qna").string(), "--colour"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "larkspan-check: unknown option '--colour'\n"
              "Try 'larkspan-check --help' for more information.\n");
}

// A file may be named like an option; "--" says that what follows are files.
TEST_F(CommandLineTest, AfterTwoHyphensEverythingIsAFile) {
    WriteFile(studies / "-v", "T\nq-x\n");
    const fs::path started = fs::current_path();
    fs::current_path(studies);
    const Run run = Check({"--", "-v"});
    fs::current_path(started);
    EXPECT_EQ(run.out,
              "-v:1: warning: the name does not end in \".qna\": the library does not list it\n"
              "-v:1: error: the study has no question: no line starts with \"Q-\"\n"
              "-v:2: warning: \"q-\" is no marker, only \"Q-\" is: this step shows nothing new\n");
    EXPECT_EQ(run.status, 1);
}

}  // namespace

}  // namespace larkspan
