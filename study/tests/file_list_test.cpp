// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/file_list.h"

#include <gtest/gtest.h>

#include "study/tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(RefreshFileListTest, ListsMatchingRegularFilesSortedIgnoringCase) {
    TempFolder folder;
    for (const char* name : {"b.qna", "A.QNA", "c.Qna", "notes.txt", ".hidden.qna", "a.qna.bak"}) {
        WriteFile(folder / name, "T");
    }
    fs::create_directory(folder / "x.qna");                           // a folder
    fs::create_symlink(folder / "missing", folder / "dangling.qna");  // leads nowhere
    fs::create_symlink(folder / "b.qna", folder / "link.qna");        // leads to a study
    ASSERT_EQ(::mkfifo((folder / "fifo.qna").c_str(), 0600), 0);

    FileListView list{folder.path(), "*.qna", {"stale"}, 3};
    RefreshFileList(list);
    EXPECT_EQ(list.names, (std::vector<std::string>{"A.QNA", "b.qna", "c.Qna", "link.qna"}));
    EXPECT_EQ(list.listIndex, -1);
    EXPECT_EQ(list.SelectedName(), "");
}

TEST(RefreshFileListTest, IgnoresTheCaseOfAccentedLettersToo) {
    TempFolder folder;
    const std::string upper = "\xC3\x89T\xC3\x89 3.qna";  // ÉTÉ 3
    const std::string title = "\xC3\x89t\xC3\xA9.qna";    // Été
    const std::string lower = "\xC3\xA9t\xC3\xA9 2.qna";  // été 2
    for (const std::string& name : {title, upper, lower, std::string("b.qna")}) {
        WriteFile(folder / name, "T");
    }
    FileListView list{folder.path(), "*.qna", {}, -1};
    RefreshFileList(list);
    EXPECT_EQ(list.names, (std::vector<std::string>{"b.qna", lower, upper, title}));
}

TEST(RefreshFileListTest, AMissingFolderListsNothing) {
    TempFolder folder;
    FileListView list{folder / "missing", "*.qna", {"stale"}, 0};
    RefreshFileList(list);
    EXPECT_TRUE(list.names.empty());
}

}  // namespace
