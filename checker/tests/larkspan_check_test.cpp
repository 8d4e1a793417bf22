// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The real larkspan-check, run as a person runs it: from a copy of its own,
// so that the library it checks is one the test makes, with real pictures
// decoded by the window's loader, and without a display.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "study/first_run.h"
#include "testing/child_process.h"
#include "testing/hostile_pictures.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// A portable copy of the checker in a folder of its own: its library is
// program/QNA.
class CheckerProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program);
        fs::create_directories(home.path() / "data");
        fs::copy_file(LARKSPAN_CHECK, checker);
    }

    ProgramRun Check(const std::vector<std::string>& arguments) {
        return RunProgram(checker, arguments, home.path(), root.path());
    }

    TempFolder root;
    TempFolder home;
    fs::path program = root / "program";
    fs::path library = program / "QNA";
    fs::path checker = program / "larkspan-check";
};

// The samples, in a library made from them as the program's first start
// makes it, and where they lie in the build: a clean bill for each.
TEST_F(CheckerProgramTest, IsSilentOnTheSamples) {
    ASSERT_TRUE(CreateLibraryFromSamples(program, EXAMPLES, "mathematics.qna"));
    const ProgramRun library = Check({});
    EXPECT_EQ(library.out, "");
    EXPECT_EQ(library.err, "");
    EXPECT_EQ(library.status, 0);

    std::vector<std::string> samples;
    for (const fs::path& entry : fs::directory_iterator(EXAMPLES)) {
        if (entry.extension() == ".qna") {
            samples.push_back(entry.string());
        }
    }
    ASSERT_EQ(samples.size(), 3u);
    const ProgramRun files = Check(samples);
    EXPECT_EQ(files.out, "");
    EXPECT_EQ(files.err, "");
    EXPECT_EQ(files.status, 0);
}

// The fixture study with one of each problem, each on its own line, its
// pictures real files that the window's loader refuses or shows.
TEST_F(CheckerProgramTest, ReportsEachProblemOnItsLineWithItsSeverity) {
    fs::create_directories(library / "pictures");
    WriteFile(library / "pictures" / "letter.jpg", "this is a letter, not a picture");
    // Past the allocation limit of 128 MB once decoded, from a file of 100 kB.
    WriteFile(library / "pictures" / "huge.png", BlankRgbPng(6000, 5600));
    WriteFile(library / "pictures" / "scans.jpg", ManyScanJpeg(64, 64, 500));
    WriteFile(library / "pictures" / "tall.png", GradientPng(400, 600, false, false));
    WriteFile(library / "pictures" / "fine.png", GradientPng(600, 420, true, true));
    WriteFile(library / "all.qna",
              "ALL OF THEM\r\n"
              "Q-What is shown\r\n"
              "P-pictures/missing.jpg\r\n"
              "P-pictures/letter.jpg\r\n"
              "P-pictures/huge.png\r\n"
              "P-pictures/scans.jpg\r\n"
              "P-pictures/tall.png\r\n"
              "P-pictures/fine.png\r\n"
              "\r\n"
              "q-lower\r\n"
              "A-one A-two\r\n"
              "A-" +
                  std::string(9981, 'x') +
                  "\r\n"
                  "P-pictures\r\n");
    const std::string at = library.string() + "/all.qna:";
    const std::string pictures = library.string() + "/pictures/";
    const ProgramRun ran = Check({});
    EXPECT_EQ(ran.out,
              at + "3: error: no picture at \"" + pictures +
                  "missing.jpg\": the step cannot show it\n" + at + "4: error: \"" + pictures +
                  "letter.jpg\" is not a picture that Larkspan reads: the step cannot show it "
                  "(JPEG suits best)\n" +
                  at + "5: error: \"" + pictures +
                  "huge.png\" is too big to show, at 6000 x 5600 pixels: the step cannot show "
                  "it\n" +
                  at + "6: error: \"" + pictures +
                  "scans.jpg\" takes too long to decode, a progressive JPEG of too many scans: "
                  "the step cannot show it\n" +
                  at +
                  "7: note: the picture is 400 x 600 pixels and is stretched to the picture "
                  "box, about 1.5 times as wide as high: it looks 2.3 times as wide as it is\n" +
                  at + "9: warning: blank line: this step shows nothing new\n" + at +
                  "10: warning: \"q-\" is no marker, only \"Q-\" is: this step shows nothing "
                  "new\n" +
                  at +
                  "11: warning: \"A-\" further on in the line is removed: shown as \"ONE "
                  "TWO\"\n" +
                  at +
                  "12: warning: the answer is too long to show in full: the text area shows "
                  "the first 9980 of its 9981 characters, then \"\xE2\x80\xA6\"\n" +
                  at + "13: error: \"" + library.string() +
                  "/pictures\" is a folder, not a picture: the step cannot show it\n");
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.status, 1);
}

TEST_F(CheckerProgramTest, AStudyWithoutErrorsExitsZero) {
    WriteFile(root / "warned.qna", "T\nQ-q\nno marker\n");
    const ProgramRun ran = Check({"warned.qna"});
    EXPECT_EQ(ran.out,
              "warned.qna:3: warning: the line does not start with \"Q-\", \"A-\" or \"P-\": "
              "this step shows nothing new\n");
    EXPECT_EQ(ran.status, 0);
}

TEST_F(CheckerProgramTest, VerboseTellsTheCharacterSetAndLineEnds) {
    WriteFile(root / "utf16.qna", std::string("\xFF\xFET\0\r\0\n\0Q\0-\0q\0\r\0\n\0", 18));
    const ProgramRun ran = Check({"-v", "utf16.qna"});
    EXPECT_EQ(ran.out,
              "utf16.qna:1: note: read as UTF-16 LE with a byte order mark; 2 lines; line ends: "
              "2 CR LF\n");
    EXPECT_EQ(ran.status, 0);
}

TEST_F(CheckerProgramTest, HelpAndVersion) {
    const ProgramRun help = Check({"--help"});
    EXPECT_TRUE(help.out.starts_with("Usage: larkspan-check [OPTION]... [FILE]...\n"));
    EXPECT_NE(help.out.find("  " + library.string() + "\n"), std::string::npos) << help.out;
    EXPECT_EQ(help.status, 0);
    const ProgramRun version = Check({"--version"});
    EXPECT_TRUE(version.out.starts_with("larkspan-check (Larkspan) " PROJECT_VERSION "\n"))
        << version.out;
    EXPECT_EQ(version.status, 0);
}

TEST_F(CheckerProgramTest, AWrongOptionExitsTwo) {
    const ProgramRun ran = Check({"--fix"});
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err,
              "larkspan-check: unknown option '--fix'\n"
              "Try 'larkspan-check --help' for more information.\n");
    EXPECT_EQ(ran.status, 2);
}

// An installed copy of the checker under root/prefix, with the user's home
// apart.
class InstalledCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin);
        fs::create_directories(root / "prefix" / INSTALL_DATADIR / "larkspan");
        fs::copy_file(LARKSPAN_CHECK, bin / "larkspan-check");
    }

    ProgramRun Check(const std::vector<std::string>& arguments) {
        return RunProgram(bin / "larkspan-check", arguments, home.path(), root.path());
    }

    TempFolder root;
    TempFolder home;
    fs::path bin = root / "prefix" / INSTALL_BINDIR;
};

// It checks the library in the user's data folder, which is the one the
// window program uses.
TEST_F(InstalledCheckerTest, ChecksTheLibraryInTheUsersDataFolder) {
    WriteFile(bin / "beside.qna", "T\n");  // not the library
    const fs::path library = home / "data" / "Larkspan" / "QNA";
    fs::create_directories(library);
    WriteFile(library / "mine.qna", "MINE\nQ-q\n\n");

    const ProgramRun ran = Check({});
    EXPECT_EQ(ran.out, library.string() +
                           "/mine.qna:3: warning: blank line: this step shows "
                           "nothing new\n");
    EXPECT_EQ(ran.status, 0);
}

// Checking makes nothing: a user who has never started the program keeps a
// home without a Larkspan folder.
TEST_F(InstalledCheckerTest, CreatesNoLibrary) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"--help"}}) {
        const ProgramRun ran = Check(arguments);
        EXPECT_EQ(ran.status, 0) << ran.err;
    }
    EXPECT_EQ(NamesIn(home.path()), std::set<std::string>{});
}

}  // namespace

}  // namespace larkspan
