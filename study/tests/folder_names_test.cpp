// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/folder_names.h"

#include <gtest/gtest.h>

#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

struct PatternCase {
    const char* name;
    const char* file;
    const char* pattern;
    bool matches;
};

class MatchesPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(MatchesPatternTest, StarAndQuestionMarkIgnoringCase) {
    EXPECT_EQ(MatchesPattern(GetParam().file, GetParam().pattern), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MatchesPatternTest,
    ::testing::Values(PatternCase{"study", "math.qna", "*.qna", true},
                      PatternCase{"upper_case_extension", "MATH.QNA", "*.qna", true},
                      PatternCase{"mixed_case_extension", "Math.Qna", "*.qna", true},
                      PatternCase{"extension_alone", ".qna", "*.qna", true},
                      PatternCase{"dots_in_the_name", "a.b.qna", "*.qna", true},
                      PatternCase{"more_after_the_extension", "math.qna.txt", "*.qna", false},
                      PatternCase{"extension_cut_short", "math.qn", "*.qna", false},
                      PatternCase{"no_dot", "mathqna", "*.qna", false},
                      PatternCase{"other_extension", "math.txt", "*.qna", false},
                      PatternCase{"question_mark_is_one_character", "abc", "a?c", true},
                      PatternCase{"question_mark_is_not_none", "ac", "a?c", false},
                      PatternCase{"star_matches_a_star", "a*c", "a*c", true},
                      PatternCase{"star_alone_matches_anything", "anything", "*", true},
                      PatternCase{"star_matches_nothing", "", "*", true},
                      PatternCase{"question_mark_needs_a_character", "", "?", false}),
    RowName());

class LibraryFolderSpellingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryFolderSpellingTest, FindsTheFolderInAnyCase) {
    TempFolder program;
    fs::create_directory(program / GetParam());
    EXPECT_EQ(LibraryFolder(program.path()), program / GetParam());
}

INSTANTIATE_TEST_SUITE_P(Spellings, LibraryFolderSpellingTest,
                         ::testing::Values("qna", "QNA", "Qna", "qNa"),
                         [](const auto& info) { return std::string(info.param); });

TEST(LibraryFolderTest, IsQnaWhenThereIsNone) {
    TempFolder program;
    EXPECT_EQ(LibraryFolder(program.path()), program / "QNA");
}

TEST(LibraryFolderTest, AFileOfThatNameIsNotTheLibrary) {
    TempFolder program;
    WriteFile(program / "qna", "not a folder");
    fs::create_directory(program / "Qna");
    EXPECT_EQ(LibraryFolder(program.path()), program / "Qna");
}

TEST(LibraryFolderTest, ExactSpellingWinsOverOthers) {
    TempFolder program;
    fs::create_directory(program / "qna");
    fs::create_directory(program / "QNA");
    EXPECT_EQ(LibraryFolder(program.path()), program / "QNA");
}

TEST(CurrentStudyFileTest, FindsTheFileInAnyCase) {
    TempFolder program;
    EXPECT_EQ(CurrentStudyFile(program.path()), program / "default.ini");
    WriteFile(program / "DEFAULT.INI", "T");
    EXPECT_EQ(CurrentStudyFile(program.path()), program / "DEFAULT.INI");
    WriteFile(program / "default.ini", "T");
    EXPECT_EQ(CurrentStudyFile(program.path()), program / "default.ini");
}

}  // namespace

}  // namespace larkspan
