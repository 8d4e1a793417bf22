// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/load_study.h"

#include <functional>
#include <map>
#include <unistd.h>

#include <gtest/gtest.h>

#include "study/file_access.h"
#include "study/study_text.h"
#include "testing/child_process.h"
#include "testing/row_name.h"
#include "testing/sanitizers.h"
#include "testing/study_lines.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

class LoadStudyTest : public ::testing::Test {
protected:
    TempFolder program;
    Form1State state;
};

TEST_F(LoadStudyTest, FirstStartCreatesTheLibraryAndAnEmptyCurrentStudy) {
    LoadStudy(state, program.path());

    EXPECT_TRUE(fs::is_directory(program / "QNA"));
    EXPECT_EQ(ReadFile(program / "default.ini"), "");
    EXPECT_TRUE(state.List1.Empty());
    EXPECT_EQ(state.Label2, "STUDY");
    EXPECT_EQ(state.TxtFortune.text, "");
    EXPECT_EQ(state.Combo1.Text(), "8");
    EXPECT_EQ(state.File1.path, program / "QNA");
    EXPECT_EQ(state.File1.pattern, "*.qna");
    EXPECT_TRUE(state.File1.names.empty());
}

TEST_F(LoadStudyTest, LoadsTheCurrentStudyAndShowsItsFirstLine) {
    WriteFile(program / "default.ini", "Q-TITLE\r\nQ-question\r\nA-answer\r\n");
    state.TxtCurrentListIndex = 5;
    state.TxtFortune.backColor = kLightCyan;

    LoadStudy(state, program.path());

    EXPECT_EQ(Lines(state.List1), (std::vector<std::string>{"Q-TITLE", "Q-question", "A-answer"}));
    EXPECT_EQ(state.Label2, "Q-TITLE");  // raw, prefix and all
    EXPECT_EQ(state.TxtFortune.text, "Q-TITLE");
    EXPECT_EQ(state.TxtCurrentListIndex, 5);  // not the load's business
    EXPECT_EQ(state.TxtFortune.backColor, kLightCyan);
}

TEST_F(LoadStudyTest, AppendsToWhatList1AlreadyHolds) {
    WriteFile(program / "default.ini", "T\nQ-a\n");
    state.List1.Append("kept");
    LoadStudy(state, program.path());
    EXPECT_EQ(Lines(state.List1), (std::vector<std::string>{"kept", "T", "Q-a"}));
}

TEST_F(LoadStudyTest, UsesTheLibraryAndCurrentStudyInAnyCase) {
    fs::create_directory(program / "qna");
    WriteFile(program / "qna" / "math.qna", "MATHEMATICS:");
    WriteFile(program / "DEFAULT.INI", "TITLE\n");

    LoadStudy(state, program.path());

    EXPECT_EQ(NamesIn(program.path()), (std::set<std::string>{"DEFAULT.INI", "qna"}));
    EXPECT_EQ(state.Label2, "TITLE");
    EXPECT_EQ(state.File1.names, std::vector<std::string>{"math.qna"});
}

TEST_F(LoadStudyTest, MovesStrayStudyFilesIntoTheLibrary) {
    fs::create_directory(program / "QNA");
    WriteFile(program / "QNA" / "math.qna", "old");
    WriteFile(program / "QNA" / "keep.qna", "kept");
    WriteFile(program / "math.qna", "new");
    WriteFile(program / "HISTORY.QNA", "history");
    WriteFile(program / "notes.txt", "not a study");

    LoadStudy(state, program.path());

    EXPECT_EQ(NamesIn(program.path()), (std::set<std::string>{"QNA", "default.ini", "notes.txt"}));
    EXPECT_EQ(ReadFile(program / "QNA" / "math.qna"), "new");
    EXPECT_EQ(ReadFile(program / "QNA" / "HISTORY.QNA"), "history");
    EXPECT_EQ(state.File1.names, (std::vector<std::string>{"HISTORY.QNA", "keep.qna", "math.qna"}));
}

// On a case-sensitive disk two stray files can differ only in case; both are
// studies the user wrote, so both must reach the library.
TEST_F(LoadStudyTest, StrayFilesDifferingOnlyInCaseAreBothKept) {
    WriteFile(program / "math.qna", "lower");
    WriteFile(program / "MATH.qna", "upper");
    LoadStudy(state, program.path());
    EXPECT_EQ(ReadFile(program / "QNA" / "math.qna"), "lower");
    EXPECT_EQ(ReadFile(program / "QNA" / "MATH.qna"), "upper");
}

// Stray studies that are links or second names of a file. Whatever they
// are, the library must end up with regular files holding the studies, and
// no study may be lost on the way.
struct StrayCase {
    const char* name;
    std::function<void(const fs::path& program)> arrange;
    std::map<std::string, std::string> library;  // every file of QNA/, all regular
    std::set<std::string> program;               // the program folder's names afterwards
    std::map<std::string, std::string> elsewhere =
        {};  // files outside, relative to the program folder
};

class StrayStudyTest : public ::testing::TestWithParam<StrayCase> {};

TEST_P(StrayStudyTest, TheLibraryGetsRegularFilesAndNothingIsLost) {
    const StrayCase& c = GetParam();
    TempFolder program;
    fs::create_directory(program / "QNA");
    fs::create_directory(program / "mine");
    c.arrange(program.path());
    Form1State state;

    LoadStudy(state, program.path());

    std::map<std::string, std::string> library;
    for (const std::string& name : NamesIn(program / "QNA")) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(program / "QNA" / name))) << name;
        // A file no study can be is told by its size, not read.
        const std::uintmax_t size = fs::file_size(program / "QNA" / name);
        library[name] = size > kLargestStudyBytes ? std::to_string(size) + " bytes"
                                                  : ReadFile(program / "QNA" / name);
    }
    EXPECT_EQ(library, c.library);
    std::set<std::string> names = NamesIn(program.path());
    names.erase("QNA");
    names.erase("mine");
    names.erase("default.ini");
    EXPECT_EQ(names, c.program);
    for (const auto& [name, content] : c.elsewhere) {
        EXPECT_EQ(ReadFile(program / name), content) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrayStudyTest,
    ::testing::Values(StrayCase{"link_to_its_own_library_copy",
                                [](const fs::path& p) {
                                    WriteFile(p / "QNA" / "biology.qna", "BIOLOGY:");
                                    fs::create_symlink("QNA/biology.qna", p / "biology.qna");
                                },
                                {{"biology.qna", "BIOLOGY:"}},
                                {}},
                      StrayCase{"absolute_link_to_another_library_study",
                                [](const fs::path& p) {
                                    WriteFile(p / "QNA" / "OTHER.qna", "OTHER:");
                                    fs::create_symlink(p / "QNA" / "OTHER.qna", p / "x.qna");
                                },
                                {{"OTHER.qna", "OTHER:"}, {"x.qna", "OTHER:"}},
                                {}},
                      StrayCase{"relative_link_to_a_study_elsewhere",
                                [](const fs::path& p) {
                                    WriteFile(p / "mine" / "chem.qna", "CHEMISTRY:");
                                    fs::create_symlink("mine/chem.qna", p / "chem.qna");
                                },
                                {{"chem.qna", "CHEMISTRY:"}},
                                {},
                                {{"mine/chem.qna", "CHEMISTRY:"}}},
                      StrayCase{"hard_link_to_its_own_library_copy",
                                [](const fs::path& p) {
                                    WriteFile(p / "QNA" / "art.qna", "ART:");
                                    fs::create_hard_link(p / "QNA" / "art.qna", p / "art.qna");
                                },
                                {{"art.qna", "ART:"}},
                                {}},
                      StrayCase{"hard_link_to_a_study_elsewhere",
                                [](const fs::path& p) {
                                    WriteFile(p / "mine" / "geo.qna", "GEOGRAPHY:");
                                    fs::create_hard_link(p / "mine" / "geo.qna", p / "geo.qna");
                                },
                                {{"geo.qna", "GEOGRAPHY:"}},
                                {},
                                {{"mine/geo.qna", "GEOGRAPHY:"}}},
                      StrayCase{"dangling_link_stays_where_it_is",
                                [](const fs::path& p) {
                                    WriteFile(p / "QNA" / "gone.qna", "KEPT:");
                                    fs::create_symlink("mine/nothing.qna", p / "gone.qna");
                                },
                                {{"gone.qna", "KEPT:"}},
                                {"gone.qna"}},
                      StrayCase{"library_link_to_the_stray_is_replaced_by_the_study",
                                [](const fs::path& p) {
                                    WriteFile(p / "music.qna", "MUSIC:");
                                    fs::create_symlink("../music.qna", p / "QNA" / "music.qna");
                                },
                                {{"music.qna", "MUSIC:"}},
                                {}},
                      StrayCase{"link_to_a_stray_moved_before_it",
                                [](const fs::path& p) {
                                    WriteFile(p / "a.qna", "A:");
                                    fs::create_symlink("a.qna", p / "b.qna");
                                },
                                {{"a.qna", "A:"}},
                                {"b.qna"}},
                      // Too big to be read as a study: neither moved nor
                      // copied, however little room a sparse one takes.
                      StrayCase{"stray_bigger_than_any_study_stays_where_it_is",
                                [](const fs::path& p) {
                                    WriteFile(p / "big.qna", "BIG:");
                                    fs::resize_file(p / "big.qna", kLargestStudyBytes + 1);
                                },
                                {},
                                {"big.qna"}},
                      StrayCase{"link_to_a_file_bigger_than_any_study_stays_where_it_is",
                                [](const fs::path& p) {
                                    WriteFile(p / "mine" / "big", "BIG:");
                                    fs::resize_file(p / "mine" / "big", kLargestStudyBytes + 1);
                                    fs::create_symlink("mine/big", p / "big.qna");
                                },
                                {},
                                {"big.qna"}}),
    RowName());

// Giving a file another name needs no right to read it: the user's own
// stray that only they cannot read goes into the library all the same.
TEST_F(LoadStudyTest, AStrayTheUserMayNotReadIsMovedAllTheSame) {
    fs::create_directory(program / "QNA");
    OpenToEveryone(program.path());
    OpenToEveryone(program / "QNA");
    WriteFile(program / "locked.qna", "LOCKED:");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((program / "locked.qna").c_str(), 65534, 65534), 0);
    }
    fs::permissions(program / "locked.qna", fs::perms::none);
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  Form1State fresh;
                  LoadStudy(fresh, program.path());
                  checks.Expect(!AnythingIsAt(program / "locked.qna"), "the stray has gone");
                  checks.Expect(
                      fs::is_regular_file(fs::symlink_status(program / "QNA" / "locked.qna")),
                      "the library holds it");
              }),
              "");
    fs::permissions(program / "QNA" / "locked.qna", fs::perms::owner_read);
    EXPECT_EQ(ReadFile(program / "QNA" / "locked.qna"), "LOCKED:");
}

TEST_F(LoadStudyTest, ALibraryThatIsAFileLeavesStrayStudiesInPlace) {
    WriteFile(program / "QNA", "a file, not a folder");
    WriteFile(program / "math.qna", "study");

    LoadStudy(state, program.path());

    EXPECT_EQ(ReadFile(program / "math.qna"), "study");
    EXPECT_EQ(ReadFile(program / "QNA"), "a file, not a folder");
    EXPECT_TRUE(state.File1.names.empty());
    EXPECT_EQ(state.Combo1.Text(), "8");
}

// What a load that could read no study leaves: the window as it starts.
void ExpectNoStudyLoaded(ChildChecks& checks, const Form1State& state) {
    checks.Expect(state.List1.Empty(), "List1 is empty");
    checks.Expect(state.Label2 == "STUDY", "Label2 shows STUDY");
    checks.Expect(state.Combo1.Text() == "8", "Combo1 shows 8");
}

// A current study that cannot be read, whatever the reason, is a step of the
// load that fails: skipped like any other, and the load goes on. The program
// starts with an empty study, the library is still listed, and the file is
// left as it was, to give the same start the next time.
struct UnreadableCase {
    const char* name;
    std::function<void(const fs::path& study)> make;
    // As this process, as a user who may not read the file, or with too
    // little memory left for it.
    enum class Run { AsItIs, Unprivileged, ShortOfMemory } run = Run::AsItIs;
};

using Run = UnreadableCase::Run;

class UnreadableStudyTest : public ::testing::TestWithParam<UnreadableCase> {};

// The file's size, or -1 for what has none (a FIFO, a device).
std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code error;
    return fs::file_size(path, error);
}

TEST_P(UnreadableStudyTest, LoadsNothingAndTheLoadGoesOn) {
    const UnreadableCase& c = GetParam();
#if defined(LARKSPAN_ADDRESS_SANITIZER) || defined(LARKSPAN_THREAD_SANITIZER)
    if (c.run == Run::ShortOfMemory) {
        GTEST_SKIP() << "the sanitizers need more address space than the test allows";
    }
#endif
    TempFolder program;
    OpenToEveryone(program.path());
    fs::create_directory(program / "QNA");
    WriteFile(program / "QNA" / "history.qna", "HISTORY:\r\n");
    const fs::path study = program / "default.ini";
    c.make(study);
    const fs::file_type type = fs::symlink_status(study).type();
    const std::uintmax_t size = SizeOf(study);

    const auto load = [&](ChildChecks& checks) {
        Form1State state;
        LoadStudy(state, program.path());
        ExpectNoStudyLoaded(checks, state);
        checks.Expect(state.TxtFortune.text.empty(), "the text area is empty");
        checks.Expect(state.File1.names == std::vector<std::string>{"history.qna"},
                      "File1 lists the library");
    };
    std::string failed;
    if (c.run == Run::Unprivileged) {
        failed = RunUnprivileged(load);
    } else if (c.run == Run::ShortOfMemory) {
        // The study's 64 MB cannot be had.
        failed = RunShortOfMemory(load);
    } else {
        ChildChecks checks;
        load(checks);
        failed = checks.Failed();
    }
    EXPECT_EQ(failed, "");
    EXPECT_EQ(fs::symlink_status(study).type(), type);
    EXPECT_EQ(SizeOf(study), size);
}

// A sparse file takes no room on disk, whatever its size.
void SparseStudy(const fs::path& study, std::uintmax_t size) {
    WriteFile(study, "T\r\nQ-a\r\n");
    fs::resize_file(study, size);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableStudyTest,
    ::testing::Values(
        UnreadableCase{"fifo",
                       [](const fs::path& study) {
                           // Not opened at all: there is no writer to wait for.
                           ASSERT_EQ(::mkfifo(study.c_str(), 0600), 0);
                       }},
        UnreadableCase{"link_to_an_endless_device",
                       [](const fs::path& study) { fs::create_symlink("/dev/zero", study); }},
        UnreadableCase{"far_bigger_than_memory",
                       [](const fs::path& study) { SparseStudy(study, std::uintmax_t{40} << 30); }},
        UnreadableCase{"one_byte_over_the_limit",
                       [](const fs::path& study) { SparseStudy(study, kLargestStudyBytes + 1); }},
        // Within the size limit, a machine may still have too little memory left.
        UnreadableCase{"no_memory_left_for_it",
                       [](const fs::path& study) {
                           WriteFile(study, "T\r\nQ-a\r\n" + std::string(64 << 20, 'x'));
                       },
                       Run::ShortOfMemory},
        UnreadableCase{"without_the_right_to_read_it",
                       [](const fs::path& study) {
                           WriteFile(study, "T\nQ-a\n");
                           fs::permissions(study, fs::perms::none);
                       },
                       Run::Unprivileged}),
    RowName());

TEST_F(LoadStudyTest, AProgramFolderThatCannotBeWrittenStartsEmpty) {
    LockAgainstWriting(program.path());
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  Form1State fresh;
                  LoadStudy(fresh, program.path());
                  ExpectNoStudyLoaded(checks, fresh);
                  checks.Expect(fresh.File1.names.empty(), "File1 lists nothing");
              }),
              "");
    EXPECT_TRUE(NamesIn(program.path()).empty());
}

TEST_F(LoadStudyTest, AProgramFolderThatCannotBeWrittenStillLoads) {
    WriteFile(program / "default.ini", "T\nQ-a\n");
    OpenToEveryone(program / "default.ini");
    LockAgainstWriting(program.path());
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  Form1State fresh;
                  LoadStudy(fresh, program.path());
                  checks.Expect(fresh.List1.Count() == 2, "List1 holds the study's two lines");
                  checks.Expect(fresh.Combo1.Text() == "8", "Combo1 shows 8");
                  checks.Expect(!fs::exists(program / "QNA"), "no library was made");
              }),
              "");
}

}  // namespace

}  // namespace larkspan
