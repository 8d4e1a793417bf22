// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The real larkspan-check, run as a person runs it: from a copy of its own,
// so that the library it checks is one the test makes, with real pictures
// decoded by the window's loader, and without a display.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "study/first_run.h"
#include "testing/child_process.h"
#include "testing/hostile_pictures.h"
#include "testing/row_name.h"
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

    // Starts the checker in the root folder as RunProgram does, but with
    // its standard streams on the descriptors given and `extra` added to its
    // environment. Gives its process id.
    pid_t Start(const std::vector<std::string>& arguments, int in, int out, int err,
                const std::vector<std::string>& extra = {}) {
        std::vector<std::string> environment = ProgramEnvironment(home.path(), extra);
        // Whether it colours is the test's to say, not the terminal's the
        // tests run from.
        std::erase_if(environment, [&extra](const std::string& setting) {
            return (setting.starts_with("NO_COLOR=") || setting.starts_with("TERM=")) &&
                   std::find(extra.begin(), extra.end(), setting) == extra.end();
        });
        pid_t child = -1;
        const int spawned = StartProgram(checker, arguments, std::move(environment), root.path(),
                                         in, out, err, child);
        EXPECT_EQ(spawned, 0) << std::strerror(spawned);
        return spawned == 0 ? child : -1;
    }

    static std::string ReadAll(int fd) {
        std::string read;
        char block[4096];
        for (ssize_t count;
             (count = ::read(fd, block, sizeof block)) > 0 || (count < 0 && errno == EINTR);) {
            read.append(block, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        }
        return read;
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

// One picture of each kind on its own line, real files that the window's
// loader refuses or shows.
TEST_F(CheckerProgramTest, JudgesEachPictureAsTheWindowsLoaderDoes) {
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
              "P-pictures\r\n");
    const std::string at = library.string() + "/all.qna:";
    const std::string pictures = library.string() + "/pictures/";
    const std::string notice =
        ": the step cannot show it, and shows the notice that the picture is not available";
    const ProgramRun ran = Check({});
    EXPECT_EQ(ran.out,
              at + "3: error: no picture at \"" + pictures + "missing.jpg\"" + notice +
                  " [picture-missing]\n" + at + "4: error: \"" + pictures +
                  "letter.jpg\" is not a picture that Larkspan reads" + notice +
                  " (JPEG suits best) [picture-unknown]\n" + at + "5: error: \"" + pictures +
                  "huge.png\" is too big to show, at 6000 x 5600 pixels (129 MB once decoded)" +
                  notice +
                  "; save it smaller, at most 5995 x 5596 pixels (the picture box shows 387 x "
                  "257, so twice that is plenty) [picture-too-big]\n" +
                  at + "6: error: \"" + pictures +
                  "scans.jpg\" takes too long to decode, a progressive JPEG of too many scans" +
                  notice + " [picture-too-slow]\n" + at +
                  "7: note: the picture is 400 x 600 pixels and is stretched to the picture "
                  "box, about 1.5 times as wide as high: it looks 2.3 times as wide as it is "
                  "[picture-stretched]\n" +
                  at + "9: error: \"" + library.string() +
                  "/pictures\" is a folder, not a picture: the step cannot show it, and the "
                  "picture of line 8 stays in view [picture-not-a-file]\n");
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.status, 1);
}

// What the loader finds of a picture that it shows only in part, and of one
// too big at its own bytes a pixel.
TEST_F(CheckerProgramTest, TellsOfDamagedAndDeepPictures) {
    fs::create_directories(library / "pictures");
    WriteFile(library / "pictures" / "cut.gif", GreyGif(300, 200).substr(0, 30000));
    WriteFile(library / "pictures" / "deep.png", BlankRgbPng(4200, 4200, 16));
    WriteFile(root / "p.qna", "T\nQ-q\nP-pictures/cut.gif\nP-pictures/deep.png\n");
    const ProgramRun ran = Check({"p.qna"});
    const std::string pictures = library.string() + "/pictures/";
    EXPECT_EQ(ran.out, "p.qna:3: warning: \"" + pictures +
                           "cut.gif\" is damaged or cut short: the step shows only part of it "
                           "[picture-damaged]\n"
                           "p.qna:4: error: \"" +
                           pictures +
                           "deep.png\" is too big to show, at 4200 x 4200 pixels (135 MB once "
                           "decoded): the step cannot show it, and the picture of line 3 stays "
                           "in view; save it smaller, at most 4096 x 4096 pixels (the picture box "
                           "shows 387 x 257, so twice that is plenty) [picture-too-big]\n");
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.status, 1);
}

// Two frames of a grey 2 x 2 GIF, each a frame of its own.
std::string TwoFrameGif() {
    const std::string frame =
        std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8) +           // 0.1 s a frame
        std::string("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10) +  // the image
        std::string("\x02\x02\x44\x01\x00", 5);                        // its pixels
    return std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00", 13) +
           std::string("\x80\x80\x80\xFF\xFF\xFF", 6) + frame + frame + "\x3B";
}

// What the loader refuses alike, told apart by the file's bytes; an
// animation, of which the window shows the first frame; and libpng's own
// words, which never reach standard error.
TEST_F(CheckerProgramTest, TellsEmptyCutShortAndAnimatedPicturesApart) {
    fs::create_directories(library / "pictures");
    WriteFile(library / "pictures" / "empty.jpg", "");
    const std::string png = GradientPng(600, 420, false, false);
    WriteFile(library / "pictures" / "cut.png", png.substr(0, png.size() / 2));
    WriteFile(library / "pictures" / "moving.gif", TwoFrameGif());
    WriteFile(root / "p.qna",
              "T\nQ-q\nP-pictures/empty.jpg\nP-pictures/cut.png\nP-pictures/moving.gif\n");
    const ProgramRun ran = Check({"--ignore=picture-stretched", "p.qna"});
    const std::string pictures = library.string() + "/pictures/";
    const std::string notice =
        ": the step cannot show it, and shows the notice that the picture is not available";
    EXPECT_EQ(ran.out,
              "p.qna:3: error: \"" + pictures + "empty.jpg\" is an empty file, not a picture" +
                  notice + " [picture-unknown]\n" + "p.qna:4: error: \"" + pictures +
                  "cut.png\" is a PNG cut short, of which Larkspan reads nothing" + notice +
                  "; copy or save it again [picture-unknown]\n" + "p.qna:5: note: \"" + pictures +
                  "moving.gif\" is animated, and the window shows only its first frame "
                  "[picture-animated]\n");
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.status, 1);
}

// Measured with the window's fonts and the fonts Qt falls back to: U+0378
// is no character at all, so that no font has it, here or anywhere.
TEST_F(CheckerProgramTest, NamesACharacterNoFontDraws) {
    WriteFile(root / "g.qna", "T\nQ-caf\xC3\xA9 \xCD\xB8\n");
    const ProgramRun ran = Check({"g.qna"});
    EXPECT_EQ(ran.out,
              "g.qna:2:8: warning: the question holds a character that no font installed for the "
              "window can draw, shown as a box: \"\xCD\xB8\" (U+0378) [glyph-missing]\n");
    EXPECT_EQ(ran.status, 0);
}

// Measured with the title label's own font: a title the label holds passes,
// a longer one is said to be cut after its last word that fits.
TEST_F(CheckerProgramTest, WarnsOfATitleTooWideForItsLine) {
    const std::string title =
        "THE BONES OF THE HUMAN BODY, THEIR NAMES AND THEIR PLACES, AS THE FIRST YEAR OF "
        "MEDICINE LEARNS THEM FOR THE SPRING EXAMINATION";
    WriteFile(root / "short.qna", "ANATOMY:\nQ-q\n");
    WriteFile(root / "long.qna", title + "\nQ-q\n");
    const ProgramRun ran = Check({"short.qna", "long.qna"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    const std::string lead = "long.qna:1:";
    const std::string says = ": warning: the title is too wide for its line: the window shows \"";
    const std::string end = "\xE2\x80\xA6\" [title-too-long]\n";
    ASSERT_TRUE(ran.out.starts_with(lead)) << ran.out;
    ASSERT_TRUE(ran.out.ends_with(end)) << ran.out;
    const std::size_t saysAt = ran.out.find(says);
    ASSERT_NE(saysAt, std::string::npos) << ran.out;
    const long column = std::stol(ran.out.substr(lead.size(), saysAt - lead.size()));
    const std::string kept =
        ran.out.substr(saysAt + says.size(), ran.out.size() - end.size() - saysAt - says.size());
    // Cut at a word: what shows is the title up to a blank, and the column
    // points at the first word that does not.
    EXPECT_GT(kept.size(), 20u);
    EXPECT_LT(kept.size(), 80u);
    EXPECT_TRUE(title.starts_with(kept)) << kept;
    EXPECT_EQ(title[kept.size()], ' ') << kept;
    EXPECT_EQ(column, static_cast<long>(kept.size()) + 2);
}

// Qt's decoders say what they think of a damaged file on standard error;
// none of it reaches the user raw.
TEST_F(CheckerProgramTest, KeepsQtsMessagesOffItsOutput) {
    fs::create_directories(library / "pictures");
    const std::string jpeg = ManyScanJpeg(64, 64, 3);
    WriteFile(library / "pictures" / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    WriteFile(library / "pictures" / "letter.jpg", "\xFF\xD8\xFF\xE0 not really a JPEG");
    WriteFile(root / "cut.qna", "T\nQ-q\nP-pictures/cut.jpg\nP-pictures/letter.jpg\n");
    const ProgramRun ran = Check({"cut.qna"});
    EXPECT_EQ(ran.err, "");
    for (std::size_t from = 0; from < ran.out.size();) {
        const std::size_t end = ran.out.find('\n', from);
        const std::string line = ran.out.substr(from, end - from);
        EXPECT_TRUE(line.starts_with("cut.qna:") && line.ends_with("]")) << line;
        from = end + 1;
    }
}

// Through a pipe that its reader closes after the first line, as `| head
// -1` does: the check ends, quietly, with the status the help gives.
TEST_F(CheckerProgramTest, AReaderThatStopsReadingEndsItWithTwo) {
    WriteFile(root / "blank.qna", "T\nQ-q\n" + std::string(20000, '\n'));
    int output[2];
    int error[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(error, O_CLOEXEC), 0);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = Start({"blank.qna"}, nothing, output[1], error[1]);
    ::close(output[1]);
    ::close(error[1]);
    ::close(nothing);
    char first[64];
    EXPECT_GT(::read(output[0], first, sizeof first), 0);
    ::close(output[0]);
    const std::string err = ReadAll(error[0]);
    ::close(error[0]);
    EXPECT_EQ(WaitForExit(child), 2);  // not killed by SIGPIPE
    EXPECT_EQ(err, "");
}

TEST_F(CheckerProgramTest, AFullDiskEndsItWithTwoAndSaysSo) {
    WriteFile(root / "blank.qna", "T\nQ-q\n\n");
    int error[2];
    ASSERT_EQ(::pipe2(error, O_CLOEXEC), 0);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const pid_t child = Start({"blank.qna"}, nothing, full, error[1]);
    ::close(error[1]);
    ::close(nothing);
    ::close(full);
    const std::string err = ReadAll(error[0]);
    ::close(error[0]);
    EXPECT_EQ(WaitForExit(child), 2);
    EXPECT_EQ(err, "larkspan-check: the findings could not be written: No space left on device\n");
}

TEST_F(CheckerProgramTest, AHyphenReadsTheStudyFromStandardInput) {
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const int errors = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = Start({"-"}, input[0], output[1], errors);
    ::close(input[0]);
    ::close(output[1]);
    ::close(errors);
    const std::string study = "T\r\nQ-q\r\nQ: what\r\n";
    EXPECT_EQ(::write(input[1], study.data(), study.size()), static_cast<ssize_t>(study.size()));
    ::close(input[1]);
    const std::string out = ReadAll(output[0]);
    ::close(output[0]);
    EXPECT_EQ(WaitForExit(child), 0);
    EXPECT_EQ(out,
              "-:3:1: warning: the line starts with \"Q:\", where Larkspan needs \"Q-\" as the "
              "line's first two characters: this step shows nothing new; write \"Q-what\" "
              "[foreign-marker]\n");
}

struct TerminalCase {
    const char* name;
    std::vector<std::string> environment;
    bool coloured;
};

class TerminalTest : public CheckerProgramTest,
                     public ::testing::WithParamInterface<TerminalCase> {};

// On a terminal of its own, a pseudo-terminal, as a person runs it.
TEST_P(TerminalTest, ColoursFindingsOnATerminalUnlessAskedNotTo) {
    const TerminalCase& c = GetParam();
    WriteFile(root / "blank.qna", "T\nQ-q\n\n");
    int terminal = -1;
    int side = -1;
    ASSERT_EQ(::openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
    ::fcntl(side, F_SETFD, FD_CLOEXEC);
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t child = Start({"blank.qna"}, nothing, side, nothing, c.environment);
    ::close(side);
    ::close(nothing);
    std::string shown;
    char block[1024];
    // The terminal reports EIO once the checker has closed its side.
    for (ssize_t count; (count = ::read(terminal, block, sizeof block)) > 0;) {
        shown.append(block, static_cast<std::size_t>(count));
    }
    ::close(terminal);
    EXPECT_EQ(WaitForExit(child), 0);
    EXPECT_NE(shown.find("warning:"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\x1B[1;35mwarning:\x1B[m") != std::string::npos, c.coloured) << shown;
    EXPECT_EQ(shown.find('\x1B') != std::string::npos, c.coloured) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalTest,
    ::testing::Values(
        TerminalCase{"coloured_on_a_terminal", {"TERM=xterm"}, true},
        TerminalCase{"plain_when_no_color_is_set", {"TERM=xterm", "NO_COLOR=1"}, false},
        TerminalCase{"coloured_when_no_color_is_empty", {"TERM=xterm", "NO_COLOR="}, true},
        TerminalCase{"plain_on_a_dumb_terminal", {"TERM=dumb"}, false}),
    RowName());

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

// Files named like Qt's own options are the user's files all the same.
TEST_F(CheckerProgramTest, FilesNamedLikeQtOptionsAreStudies) {
    WriteFile(root / "-platform", "T\nQ-q\n");
    WriteFile(root / "x.qna", "T\nQ-q\n");
    const ProgramRun ran = Check({"--", "-platform", "x.qna"});
    EXPECT_EQ(ran.out,
              "-platform:1: warning: the name does not end in \".qna\": the library does not "
              "list it [unlisted-name]\n");
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.status, 0);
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
                           "nothing new [blank-line]\n");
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
