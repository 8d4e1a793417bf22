#include "study/load_study.h"

#include <gtest/gtest.h>

#include "study/tests/temp_folder.h"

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

TEST_F(LoadStudyTest, ALibraryThatIsAFileLeavesStrayStudiesInPlace) {
    WriteFile(program / "QNA", "a file, not a folder");
    WriteFile(program / "math.qna", "study");

    LoadStudy(state, program.path());

    EXPECT_EQ(ReadFile(program / "math.qna"), "study");
    EXPECT_EQ(ReadFile(program / "QNA"), "a file, not a folder");
    EXPECT_TRUE(state.File1.names.empty());
    EXPECT_EQ(state.Combo1.Text(), "8");
}

TEST_F(LoadStudyTest, ACurrentStudyThatIsNotAFileLoadsNothingAndReturns) {
    ASSERT_EQ(::mkfifo((program / "default.ini").c_str(), 0600), 0);
    state.Label2 = "previous";
    LoadStudy(state, program.path());
    EXPECT_TRUE(state.List1.Empty());
    EXPECT_EQ(state.Label2, "previous");
    EXPECT_TRUE(fs::is_fifo(program / "default.ini"));

    TempFolder other;
    fs::create_symlink("/dev/zero", other / "default.ini");
    LoadStudy(state, other.path());
    EXPECT_TRUE(state.List1.Empty());
    EXPECT_EQ(state.Combo1.Text(), "8");
}

TEST_F(LoadStudyTest, AnUnreadableCurrentStudyLoadsNothing) {
    OpenToEveryone(program.path());
    WriteFile(program / "default.ini", "T\nQ-a\n");
    fs::permissions(program / "default.ini", fs::perms::none);
    EXPECT_TRUE(RunUnprivileged([&] {
        Form1State fresh;
        LoadStudy(fresh, program.path());
        return fresh.List1.Empty() && fresh.Label2 == "STUDY" && fresh.Combo1.Text() == "8";
    }));
}

TEST_F(LoadStudyTest, AProgramFolderThatCannotBeWrittenStartsEmpty) {
    fs::permissions(program.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(RunUnprivileged([&] {
        Form1State fresh;
        LoadStudy(fresh, program.path());
        return fresh.List1.Empty() && fresh.Label2 == "STUDY" && fresh.Combo1.Text() == "8" &&
               fresh.File1.names.empty();
    }));
    EXPECT_TRUE(NamesIn(program.path()).empty());
}

TEST_F(LoadStudyTest, AProgramFolderThatCannotBeWrittenStillLoads) {
    WriteFile(program / "default.ini", "T\nQ-a\n");
    fs::permissions(program.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(RunUnprivileged([&] {
        Form1State fresh;
        LoadStudy(fresh, program.path());
        return fresh.List1.Count() == 2 && fresh.Combo1.Text() == "8" &&
               !fs::exists(program / "QNA");
    }));
}

}  // namespace
