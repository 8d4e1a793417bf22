// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/folder_names.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(MatchesPatternTest, StarAndQuestionMarkIgnoringCase) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"math.qna", "*.qna", true},
        {"MATH.QNA", "*.qna", true},
        {"Math.Qna", "*.qna", true},
        {".qna", "*.qna", true},
        {"a.b.qna", "*.qna", true},
        {"math.qna.txt", "*.qna", false},
        {"math.qn", "*.qna", false},
        {"mathqna", "*.qna", false},
        {"math.txt", "*.qna", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"a*c", "a*c", true},
        {"anything", "*", true},
        {"", "*", true},
        {"", "?", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST(LibraryFolderTest, FindsTheFolderInAnyCase) {
    for (const char* spelling : {"qna", "QNA", "Qna", "qNa"}) {
        TempFolder program;
        fs::create_directory(program / spelling);
        EXPECT_EQ(LibraryFolder(program.path()), program / spelling) << spelling;
    }
}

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
