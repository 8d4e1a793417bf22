// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// One window for each program folder: a second start hands its studies to
// the window already open.

#include "app/single_instance.h"

#include <csignal>
#include <cstdlib>
#include <sys/un.h>

#include <gtest/gtest.h>

#include "running_program.h"
#include "testing/environment_variable.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: a loaded machine may take long to start a window; a test that
// passes waits only as long as the program takes.
constexpr auto kMost = 45s;

constexpr char kOldStudy[] = "OLD:\r\nQ-old\r\n";
constexpr char kNewStudy[] = "NEW:\nQ-new\n";

// The first whole line of `out` that starts with `start`; empty when none.
std::string LineStarting(const std::string& out, std::string_view start) {
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find('\n', at);
        if (end == std::string::npos) {
            break;
        }
        if (std::string_view(out).substr(at, end - at).starts_with(start)) {
            return out.substr(at, end - at);
        }
        at = end + 1;
    }
    return "";
}

bool HasLine(const std::string& out, std::string_view line) {
    return LineStarting(out, line) == line;
}

// Copies of the program and of its probe in one folder, which is their
// program folder, with studies elsewhere in the home; each start is made
// from the home, so that the studies are named relative to it.
class SecondStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program / "QNA");
        fs::copy_file(LARKSPAN, program / "larkspan");
        fs::copy_file(INSTANCE_PROBE, program / "instance_probe");
        WriteFile(program / "default.ini", kOldStudy);
        fs::create_directory(home / "studies");
        WriteFile(home / "studies" / "new.qna", kNewStudy);
        WriteFile(home / "studies" / "other.qna", "OTHER:\nQ-other\n");
    }

    // The probe, once its window is up.
    std::unique_ptr<RunningProgram> StartWindow(const fs::path& folder,
                                                const std::vector<std::string>& arguments) {
        auto window =
            std::make_unique<RunningProgram>(folder / "instance_probe", arguments, home.path());
        EXPECT_TRUE(window->WaitUntil([&window] { return HasLine(window->Out(), "shown"); }, kMost))
            << window->Out() << window->Err();
        return window;
    }

    // A start of the program that should hand over and end: its exit status.
    std::optional<int> StartAgain(const std::vector<std::string>& arguments) {
        RunningProgram again(program / "larkspan", arguments, home.path());
        const std::optional<int> status = again.WaitForEnd(kMost);
        EXPECT_EQ(again.Err(), "");
        return status;
    }

    static bool WaitForLine(RunningProgram& window, std::string_view start) {
        return window.WaitUntil(
            [&window, start] { return !LineStarting(window.Out(), start).empty(); }, kMost);
    }

    TempFolder home;
    const fs::path program = home / "program";
};

struct HandOverCase {
    const char* name;
    std::vector<std::string> window;  // how the window is started, besides the probe
    std::vector<std::string> second;  // the second start's arguments
    std::string handled;              // what the window then says it did
    std::string currentStudy;
    std::string box;  // a box it showed on the way, if any
    // The window had a box open, and only once it closed was the study opened.
    bool afterTheBox = false;
};

class HandOverTest : public SecondStartTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, TheSecondStartEndsAndTheWindowTakesItsStudies) {
    const HandOverCase& c = GetParam();
    const std::unique_ptr<RunningProgram> window = StartWindow(program, c.window);

    EXPECT_EQ(StartAgain(c.second), 0);
    ASSERT_TRUE(WaitForLine(*window, "handled ")) << window->Out() << window->Err();
    const std::string out = window->Out();
    // Answered while the window still showed what it showed before.
    EXPECT_TRUE(HasLine(out, "taken OLD:")) << out;
    EXPECT_LT(out.find("taken OLD:"), out.find("handled ")) << out;
    EXPECT_EQ(LineStarting(out, "handled "), c.handled) << out;
    EXPECT_EQ(ReadFile(program / "default.ini"), c.currentStudy);
    if (!c.box.empty()) {
        std::string box = "box ";
        box.append(c.box);
        EXPECT_TRUE(HasLine(out, box)) << out;
    }
    if (c.afterTheBox) {
        EXPECT_TRUE(HasLine(out, "closed")) << out;
        EXPECT_LT(out.find("closed\n"), out.find("handled ")) << out;
    }
    EXPECT_TRUE(window->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandOverTest,
    ::testing::Values(
        HandOverCase{"with_a_study_the_window_opens_it",
                     {},
                     {"studies/new.qna"},
                     "handled NEW: stopped normal",
                     kNewStudy,
                     "",
                     false},
        HandOverCase{"without_a_study_the_window_comes_back_as_it_was",
                     {"--minimized"},
                     {},
                     "handled OLD: stopped normal",
                     kOldStudy,
                     "",
                     false},
        HandOverCase{"of_several_studies_the_first_opens_and_the_rest_are_named",
                     {"--close-boxes"},
                     {"studies/new.qna", "studies/other.qna"},
                     "handled NEW: stopped normal",
                     kNewStudy,
                     "Larkspan opens one study at a time, the first one named: "
                     "\"studies/new.qna\". Not opened: \"studies/other.qna\"",
                     false},
        HandOverCase{"a_study_that_cannot_be_opened_is_said_and_the_study_stays",
                     {"--close-boxes"},
                     {"studies/missing.qna"},
                     "handled OLD: stopped normal",
                     kOldStudy,
                     "Larkspan cannot open the study \"studies/missing.qna\": there is no such "
                     "file. It shows the study chosen last instead.",
                     false},
        // The box's own event loop reads the request; the study opens once
        // the box has closed.
        HandOverCase{"while_a_box_is_open_the_study_opens_when_it_closes",
                     {"--box"},
                     {"studies/new.qna"},
                     "handled NEW: stopped normal",
                     kNewStudy,
                     "",
                     true},
        HandOverCase{"while_auto_play_runs_it_plays_on_with_the_new_study",
                     {"--playing"},
                     {"studies/new.qna"},
                     "handled NEW: playing normal",
                     kNewStudy,
                     "",
                     false}),
    RowName());

TEST_F(SecondStartTest, AWindowBehindAnotherIsMadeTheActiveOne) {
    const std::unique_ptr<RunningProgram> window = StartWindow(program, {"--behind"});
    EXPECT_EQ(StartAgain({}), 0);
    ASSERT_TRUE(WaitForLine(*window, "handled ")) << window->Out();
    // Made active after it was answered, not only at its start.
    ASSERT_TRUE(window->WaitUntil(
        [&window] {
            const std::string out = window->Out();
            return out.find("active\n", out.find("taken ")) != std::string::npos;
        },
        kMost))
        << window->Out();
}

TEST_F(SecondStartTest, WhatAKilledWindowLeftIsTakenOverByTheNextStart) {
    {
        const std::unique_ptr<RunningProgram> killed = StartWindow(program, {});
        killed->Kill();
    }
    // Where the killed window listened: its runtime folder is the test's,
    // or a shorter one when the test's lies too deep for a socket.
    const EnvironmentVariable itsRuntime("XDG_RUNTIME_DIR", (home / "runtime").c_str());
    const fs::path folder = fs::weakly_canonical(program);
    const std::optional<fs::path> runtime = single_instance::RuntimeFolder(folder);
    ASSERT_TRUE(runtime);
    EXPECT_TRUE(
        fs::is_socket(single_instance::MeetingPlace(*runtime, folder).native() + ".socket"));

    const std::unique_ptr<RunningProgram> window = StartWindow(program, {"studies/new.qna"});
    EXPECT_EQ(ReadFile(program / "default.ini"), kNewStudy);
    // And it is the window the next start finds.
    EXPECT_EQ(StartAgain({}), 0);
    EXPECT_TRUE(WaitForLine(*window, "handled NEW:")) << window->Out();
}

TEST_F(SecondStartTest, APortableCopyInAnotherFolderIsAProgramOfItsOwn) {
    const fs::path portable = home / "portable";
    fs::create_directory(portable);
    fs::copy_file(INSTANCE_PROBE, portable / "instance_probe");
    const std::unique_ptr<RunningProgram> window = StartWindow(program, {});
    const std::unique_ptr<RunningProgram> other = StartWindow(portable, {"studies/new.qna"});
    EXPECT_TRUE(window->Running());
    EXPECT_TRUE(other->Running());
    EXPECT_EQ(ReadFile(program / "default.ini"), kOldStudy);
    EXPECT_EQ(ReadFile(portable / "default.ini"), kNewStudy);
    EXPECT_TRUE(LineStarting(window->Out(), "taken").empty()) << window->Out();
}

TEST(MeetingPlaceTest, IsOneForEachProgramFolderAndFitsASocketsAddress) {
    const fs::path runtime = "/run/user/1000";
    const fs::path place = single_instance::MeetingPlace(runtime, "/home/me/.local/share/Larkspan");
    EXPECT_EQ(place.parent_path(), runtime);
    EXPECT_EQ(place, single_instance::MeetingPlace(runtime, "/home/me/.local/share/Larkspan"));
    EXPECT_NE(place, single_instance::MeetingPlace(runtime, "/home/me/portable"));
    EXPECT_NE(place, single_instance::MeetingPlace(runtime, "/home/me/.local/share/Larkspan2"));
    // However deep the folder, and in whatever bytes it is named.
    const fs::path deep(std::string(4000, 'a') + "\xff");
    EXPECT_EQ(single_instance::MeetingPlace(runtime, deep).filename().native().size(),
              place.filename().native().size());
}

// A runtime folder deep in the file system (a test's, a container's) would
// leave a socket's address too short for the meeting place, and every start
// a window of its own.
TEST(MeetingPlaceTest, ARuntimeFolderTooDeepForASocketGivesWayToAShorterOne) {
    TempFolder root;
    const fs::path deep = root / std::string(120, 'r');
    fs::create_directory(deep);
    fs::permissions(deep, fs::perms::owner_all);
    const EnvironmentVariable runtime("XDG_RUNTIME_DIR", deep.c_str());
    const std::optional<fs::path> chosen = single_instance::RuntimeFolder("/home/me/portable");
    ASSERT_TRUE(chosen);
    EXPECT_NE(*chosen, deep);
    EXPECT_LT(single_instance::MeetingPlace(*chosen, "/home/me/portable").native().size() +
                  std::string_view(".socket").size(),
              sizeof(sockaddr_un::sun_path));
    // One that fits is the desktop's own, and is taken.
    char shallow[] = "/tmp/larkspan-run-XXXXXX";
    ASSERT_NE(::mkdtemp(shallow), nullptr);
    const EnvironmentVariable fitting("XDG_RUNTIME_DIR", shallow);
    EXPECT_EQ(single_instance::RuntimeFolder("/home/me/portable"), fs::path(shallow));
    fs::remove(shallow);
}

struct RequestCase {
    const char* name;
    single_instance::Request request;
};

class RequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestTest, ReadsBackAsItWasSentAndNotBeforeItIsWhole) {
    const std::string bytes = single_instance::Encode(GetParam().request);
    EXPECT_EQ(single_instance::Decode(bytes), GetParam().request);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_EQ(single_instance::Decode(bytes.substr(0, cut)), std::nullopt) << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestTest,
    ::testing::Values(RequestCase{"no_study", {{}, "/home/me", "", ""}},
                      RequestCase{"studies_with_the_desktops_tokens",
                                  {{"a.qna", "/tmp/b c.qna"}, "/home/me", "token_1", "startup-2"}},
                      // File names are bytes, and may hold "=" and line ends.
                      RequestCase{"names_that_are_not_utf8",
                                  {{"\xff\xfe.qna", "x=y\n.qna"}, "/home/\xe9t\xe9", "", ""}}),
    RowName());

TEST(RequestTest, AnythingElseIsNoRequest) {
    EXPECT_EQ(single_instance::Decode(std::string("hello\0\0", 7)), std::nullopt);
    EXPECT_EQ(single_instance::Decode(std::string("\0\0", 2)), std::nullopt);
    std::string twice = single_instance::Encode({});
    EXPECT_EQ(single_instance::Decode(twice + twice), std::nullopt);
}

}  // namespace

}  // namespace larkspan
