// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The program itself, run as a person runs it: from the command line, with
// a study named on it, and quitting.

#include <optional>
#include <set>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "running_program.h"
#include "stepping/display_text.h"
#include "study/build_info.h"
#include "study/study_text.h"
#include "testing/child_process.h"
#include "testing/hostile_pictures.h"
#include "testing/row_name.h"
#include "testing/stuck_share.h"
#include "testing/study_lines.h"
#include "testing/temp_folder.h"
#include "testing/x_display.h"

namespace larkspan {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the program said first; Qt may say more after it.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A copy of the program in a folder of its own, where it keeps its library.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(program);
        fs::copy_file(LARKSPAN, larkspan);
        fs::create_directory(home / "studies");
    }

    bool CurrentStudyBegins(std::string_view title) const {
        return ReadFile(program / "default.ini").starts_with(title);
    }

    TempFolder home;
    const fs::path program = home / "program";
    const fs::path larkspan = program / "larkspan";
};

struct AnswerCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string outStart;
    std::string err;
};

class AnswersWithoutADisplayTest : public ProgramTest,
                                   public ::testing::WithParamInterface<AnswerCase> {};

// Without a display the window could not start: the program answers and
// ends before it would, and makes nothing.
TEST_P(AnswersWithoutADisplayTest, Answers) {
    const AnswerCase& c = GetParam();
    const ProgramRun run = RunProgram(larkspan, c.arguments, home.path(), home.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.out.starts_with(c.outStart)) << run.out;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(NamesIn(program), std::set<std::string>{"larkspan"});
    EXPECT_FALSE(fs::exists(home / "data"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnswersWithoutADisplayTest,
    ::testing::Values(AnswerCase{"version",
                                 {"--version"},
                                 0,
                                 std::string("larkspan (Larkspan) ") + build_info::kVersion + "\n" +
                                     build_info::kOwnership + "\n",
                                 ""},
                      AnswerCase{"help", {"--help"}, 0, "Usage: larkspan [OPTION]... [FILE]\n", ""},
                      AnswerCase{"help_for_a_study", {"a.qna", "-h"}, 0, "Usage: larkspan", ""},
                      AnswerCase{"unknown_option",
                                 {"--bogus", "a.qna"},
                                 2,
                                 "",
                                 "larkspan: unknown option '--bogus'\n"
                                 "Try 'larkspan --help' for more information.\n"}),
    RowName());

TEST_F(ProgramTest, HelpNamesTheLibraryInUse) {
    const ProgramRun run = RunProgram(larkspan, {"--help"}, home.path(), home.path());
    EXPECT_NE(run.out.find("\n  " + (program / "QNA").string() + "\n"), std::string::npos)
        << run.out;
}

TEST_F(ProgramTest, OpensAStudyFromElsewhereWithThePicturesBesideIt) {
    WriteFile(home / "studies" / "anatomy.qna",
              "ANATOMY:\nQ-The thigh bone\nP-pictures/femur.jpg\n");
    fs::create_directory(home / "studies" / "pictures");
    WriteFile(home / "studies" / "pictures" / "femur.jpg", "a picture");

    RunningProgram running(larkspan, {(home / "studies" / "anatomy.qna").string()}, home.path());
    ASSERT_TRUE(running.WaitUntil(
        [this] {
            return CurrentStudyBegins(
                "\xEF\xBB\xBF"
                "ANATOMY:");
        },
        30s))
        << running.Err();
    const std::vector<std::string> lines = Lines(ReadStudyFile(program / "default.ini"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(RemovePrefixes(lines[2]), (home / "studies" / "pictures" / "femur.jpg").string());
    EXPECT_TRUE(running.Running()) << running.Err();
    EXPECT_EQ(running.Err(), "");
    EXPECT_EQ(NamesIn(program / "QNA"), std::set<std::string>{});
}

struct ToldCase {
    const char* name;
    // Files written before the start, by their place in the home.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> arguments;
    std::string told;
    std::string currentStudy;
};

class ToldAtStartTest : public ProgramTest, public ::testing::WithParamInterface<ToldCase> {};

// What the program has to say about the studies named is said on the
// terminal as well as in a box over the window, which then waits.
TEST_P(ToldAtStartTest, IsSaidOnTheTerminalAndTheWindowStarts) {
    const ToldCase& c = GetParam();
    for (const auto& [name, content] : c.files) {
        fs::create_directories((home / name).parent_path());
        WriteFile(home / name, content);
    }
    RunningProgram running(larkspan, c.arguments, home.path());
    ASSERT_TRUE(running.WaitUntil(
        [&running] { return running.Err().find('\n') != std::string::npos; }, 30s));
    EXPECT_EQ(FirstLine(running.Err()), c.told);
    EXPECT_EQ(ReadFile(program / "default.ini"), c.currentStudy);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(running.Running());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToldAtStartTest,
    ::testing::Values(
        ToldCase{"a_study_that_cannot_be_opened",
                 {{"program/default.ini", "OLD:\nQ-old\n"}},
                 {"missing.qna"},
                 "larkspan: Larkspan cannot open the study \"missing.qna\": there is no such file. "
                 "It shows the study chosen last instead.",
                 "OLD:\nQ-old\n"},
        ToldCase{"of_several_studies_the_first_opens_and_the_rest_are_named",
                 {{"a.qna", "FIRST:\nQ-one\n"}, {"b.qna", "SECOND:\nQ-two\n"}},
                 {"a.qna", "b.qna"},
                 "larkspan: Larkspan opens one study at a time, the first one named: \"a.qna\". "
                 "Not opened: \"b.qna\"",
                 "FIRST:\nQ-one\n"},
        // The opening is made in a process of its own: what it says of the
        // pictures it could not carry comes back whole.
        ToldCase{"pictures_beside_it_that_a_line_cannot_name",
                 {{"odd\rname/s.qna", "S:\nP-one.jpg\nP-two.jpg\n"},
                  {"odd\rname/one.jpg", "x"},
                  {"odd\rname/two.jpg", "x"}},
                 {"odd\rname/s.qna"},
                 "larkspan: Larkspan opened the study \"odd name/s.qna\", but cannot show the "
                 "pictures \"one.jpg\" and \"two.jpg\" from beside it: the name of its folder "
                 "holds a line break or bytes that are not UTF-8, which a line of the current "
                 "study cannot hold. It looks for them in the library instead.",
                 "S:\nP-one.jpg\nP-two.jpg\n"}),
    RowName());

// What the study that a quitting program has open does meanwhile.
enum class PictureAhead {
    None,
    // Half a second of decoding that nothing can stop: a big noise WebP.
    Slow,
    // A read that never returns, the probe's own.
    NeverRead,
    // A read from a share that stopped answering, through FUSE.
    OnAStuckShare,
};

struct QuitCase {
    const char* name;
    std::vector<std::string> probeArguments;
    PictureAhead picture = PictureAhead::None;
};

class QuitTest : public ProgramTest, public ::testing::WithParamInterface<QuitCase> {};

// The process ends as soon as its window closes, whatever is still running
// in it.
TEST_P(QuitTest, EndsAsSoonAsItsWindowCloses) {
    const QuitCase& c = GetParam();
    std::optional<StuckShare> share;
    std::string picture = "/picture.png";
    switch (c.picture) {
        case PictureAhead::None:
            break;
        case PictureAhead::Slow: {
            const std::string webp = NoisePicture(2500, 2500, "webp");
            if (webp.empty()) {
                GTEST_SKIP() << "Qt cannot write WebP here";
            }
            WriteFile(program / "noise.webp", webp);
            picture = (program / "noise.webp").string();
            break;
        }
        case PictureAhead::NeverRead:
            break;
        case PictureAhead::OnAStuckShare:
            share.emplace(std::vector<std::string>{"stuck.png"});
            if (!share->Mounted()) {
                GTEST_SKIP() << "no FUSE mount here: " << share->WhyNot();
            }
            WriteFile(share->Folder() / "stuck.png", GradientPng(60, 40, false, false));
            picture = (*share / "stuck.png").string();
            break;
    }
    if (c.picture != PictureAhead::None) {
        // The look-ahead starts on it as the study loads.
        WriteFile(program / "default.ini", "T\r\nQ-the card before it\r\nP-" + picture + "\r\n");
    }
    fs::copy_file(QUIT_PROBE, program / "quit_probe");
    RunningProgram running(program / "quit_probe", c.probeArguments, home.path());
    if (share) {
        ASSERT_TRUE(share->WaitUntilStuck("stuck.png"));
    }
    ASSERT_TRUE(running.WaitUntil([&running] { return running.Out().ends_with('\n'); }, 30s))
        << running.Err();
    EXPECT_EQ(running.Out(), c.picture == PictureAhead::None
                                 ? "quitting\n"
                                 : "quitting while a picture decodes\n");
    EXPECT_EQ(running.WaitForEnd(10s), 0) << running.Err();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuitTest,
    ::testing::Values(
        QuitCase{"when_idle", {"--after", "100"}},
        QuitCase{"while_a_picture_is_decoded_ahead", {"--after", "100"}, PictureAhead::Slow},
        QuitCase{"while_a_picture_read_never_returns",
                 {"--after", "100", "--stuck-pictures"},
                 PictureAhead::NeverRead},
        QuitCase{"while_a_picture_is_read_from_a_share_that_stopped_answering",
                 {"--after", "100"},
                 PictureAhead::OnAStuckShare}),
    RowName());

// On X11 the clipboard that the program holds as it quits goes over to the
// desktop's clipboard manager, in Qt's own teardown, so that it can still
// be pasted; the probe says when it ended that way. Under an X display and
// with a clipboard manager of the test's own.
struct ClipboardCase {
    const char* name;
    std::vector<std::string> probeArguments;
    bool clipboardManager;
    std::string out;
    std::string managerSaid;
};

class X11ClipboardTest : public ProgramTest, public ::testing::WithParamInterface<ClipboardCase> {};

TEST_P(X11ClipboardTest, IsHandedOverWhenNothingCanHoldTheEndUp) {
    const ClipboardCase& c = GetParam();
    XDisplay display;
    if (!display.Started()) {
        GTEST_SKIP() << display.WhyNot();
    }
    if (c.clipboardManager) {
        ASSERT_TRUE(display.StartClipboardManager());
    }
    WriteFile(program / "default.ini", "T\r\nQ-the card before it\r\nP-/picture.png\r\n");
    fs::copy_file(QUIT_PROBE, program / "quit_probe");
    RunningProgram running(program / "quit_probe", c.probeArguments, home.path(),
                           {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.Name()});
    EXPECT_EQ(running.WaitForEnd(30s), 0) << running.Err();
    EXPECT_EQ(running.Out(), c.out) << running.Err();
    EXPECT_EQ(display.ClipboardManagerSaid(), c.managerSaid);
}

INSTANTIATE_TEST_SUITE_P(
    Table, X11ClipboardTest,
    ::testing::Values(
        ClipboardCase{"a_copy_held_at_quit_goes_to_the_clipboard_manager",
                      {"--after", "100", "--copied"},
                      true,
                      "quitting\nended through Qt's teardown\n",
                      "saved ANSWER\n"},
        ClipboardCase{"without_a_clipboard_manager_the_teardown_does_not_wait_for_one",
                      {"--after", "100", "--copied"},
                      false,
                      "quitting\nended through Qt's teardown\n",
                      ""},
        ClipboardCase{
            "nothing_copied_nothing_handed_over", {"--after", "100"}, true, "quitting\n", ""},
        // The teardown would take away what the decoding thread needs, and
        // its read may never end: the copy is given up instead.
        ClipboardCase{"a_copy_held_while_a_picture_read_never_returns_is_given_up",
                      {"--after", "100", "--copied", "--stuck-pictures"},
                      true,
                      "quitting while a picture decodes\n",
                      ""}),
    RowName());

// A study named on the command line whose read does not return in time is
// given up: the program says so and its window shows the study chosen
// last, which the late read, if it ever ends, does not replace.
struct LateStudyCase {
    const char* name;
    std::vector<std::string> probeArguments;
    bool onAStuckShare;
};

class LateStudyTest : public ProgramTest, public ::testing::WithParamInterface<LateStudyCase> {};

TEST_P(LateStudyTest, IsToldOfAndTheWindowShows) {
    const LateStudyCase& c = GetParam();
    std::optional<StuckShare> share;
    fs::path study = home / "studies" / "far.qna";
    if (c.onAStuckShare) {
        share.emplace(std::vector<std::string>{"far.qna"});
        if (!share->Mounted()) {
            GTEST_SKIP() << "no FUSE mount here: " << share->WhyNot();
        }
        study = *share / "far.qna";
        WriteFile(share->Folder() / "far.qna", "FAR:\nQ-far\n");
    } else {
        WriteFile(study, "FAR:\nQ-far\n");
    }
    WriteFile(program / "default.ini", "OLD:\nQ-old\n");
    fs::copy_file(QUIT_PROBE, program / "quit_probe");
    std::vector<std::string> arguments = c.probeArguments;
    arguments.push_back(study.string());
    RunningProgram running(program / "quit_probe", arguments, home.path());
    ASSERT_TRUE(running.WaitUntil([&running] { return running.Out().ends_with('\n'); }, 60s))
        << running.Err();
    EXPECT_EQ(running.Out(), "quitting\n");
    EXPECT_EQ(FirstLine(running.Err()),
              "larkspan: Larkspan cannot open the study \"" + study.string() +
                  "\": it could not be read within 5 seconds. It shows the study chosen last "
                  "instead.");
    EXPECT_EQ(running.WaitForEnd(10s), 0) << running.Err();
    if (share) {
        share->Release("far.qna");
        share.reset();  // unmounted: the read has ended one way or the other
    }
    EXPECT_EQ(ReadFile(program / "default.ini"), "OLD:\nQ-old\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LateStudyTest,
    ::testing::Values(
        LateStudyCase{"whose_read_never_returns", {"--after", "100", "--stuck-study"}, false},
        LateStudyCase{"on_a_share_that_stopped_answering", {"--after", "100"}, true}),
    RowName());

}  // namespace

}  // namespace larkspan
