// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/file_list.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "testing/environment_variable.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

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

// The order a file manager shows, which depends on the reader's language.
struct OrderCase {
    const char* name;
    std::string locale;
    std::vector<std::string> expected;  // also the names, in another order, to sort
};

class SortStudyNamesTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SortStudyNamesTest, SortsAsPeopleRead) {
    const OrderCase& c = GetParam();
    std::vector<std::string> names(c.expected.rbegin(), c.expected.rend());
    std::rotate(names.begin(), names.begin() + static_cast<long>(names.size() / 2), names.end());
    SortStudyNames(names, c.locale);
    EXPECT_EQ(names, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SortStudyNamesTest,
    ::testing::Values(
        OrderCase{"accented_letters_among_their_plain_ones",
                  "en_GB",
                  {"\xC3\x84rzte.qna", "biology.qna",
                   "\xC3\xA9"
                   "cole.qna",
                   "zoo.qna"}},
        OrderCase{"numbers_by_their_value", "en_GB", {"file2.qna", "file10.qna", "file100.qna"}},
        OrderCase{"names_differing_in_case_stay_apart_side_by_side",
                  "en_GB",
                  {"alpha.qna", "math.qna", "Math.qna", "MATH.qna", "zeta.qna"}},
        OrderCase{"swedish_puts_a_with_diaeresis_after_z",
                  "sv_SE",
                  {"biology.qna", "zoo.qna", "\xC3\x84rzte.qna"}},
        OrderCase{"no_locale_is_the_root_order",
                  "",
                  {"\xC3\x84rzte.qna", "file2.qna", "file10.qna", "zoo.qna"}},
        OrderCase{"a_name_that_is_not_utf8_has_a_place_all_the_same",
                  "en_GB",
                  {"caf\xE9.qna",
                   "caf\xE9\xE9"
                   ".qna",
                   "zoo.qna"}}),
    RowName());

// The library's order follows the language the user reads: the first of
// LC_ALL, LC_COLLATE and LANG that is set, as the C library takes it.
// Swedish puts "Ä" after "z"; any other language here, and none, among the As.
struct LocaleCase {
    const char* name;
    const char* lcAll;  // nullptr: not set
    const char* lcCollate;
    const char* lang;
    bool swedish;
};

class LibraryOrderLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LibraryOrderLocaleTest, FollowsTheUsersLanguage) {
    const LocaleCase& c = GetParam();
    TempFolder folder;
    const std::string umlaut = "\xC3\x84rzte.qna";  // Ärzte
    for (const std::string& name : {std::string("zoo.qna"), umlaut, std::string("biology.qna")}) {
        WriteFile(folder / name, "T");
    }
    const EnvironmentVariable lcAll("LC_ALL", c.lcAll);
    const EnvironmentVariable lcCollate("LC_COLLATE", c.lcCollate);
    const EnvironmentVariable lang("LANG", c.lang);
    FileListView list{folder.path(), "*.qna", {}, -1};
    RefreshFileList(list);
    EXPECT_EQ(list.names, c.swedish ? (std::vector<std::string>{"biology.qna", "zoo.qna", umlaut})
                                    : (std::vector<std::string>{umlaut, "biology.qna", "zoo.qna"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LibraryOrderLocaleTest,
    ::testing::Values(
        LocaleCase{"lang_alone", nullptr, nullptr, "sv_SE.UTF-8", true},
        LocaleCase{"lc_collate_before_lang", nullptr, "sv_SE.UTF-8", "en_GB.UTF-8", true},
        LocaleCase{"lc_collate_against_lang", nullptr, "en_GB.UTF-8", "sv_SE.UTF-8", false},
        LocaleCase{"lc_all_before_lc_collate", "sv_SE.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8", true},
        LocaleCase{"lc_all_against_lc_collate", "en_GB.UTF-8", "sv_SE.UTF-8", "sv_SE.UTF-8", false},
        LocaleCase{"an_empty_variable_is_not_set", "", "sv_SE.UTF-8", nullptr, true},
        LocaleCase{"a_modifier_is_left_out", nullptr, nullptr, "sv_SE@euro", true},
        LocaleCase{"c_is_no_language", "C", nullptr, "sv_SE.UTF-8", false},
        LocaleCase{"posix_is_no_language", nullptr, "POSIX", "sv_SE.UTF-8", false},
        LocaleCase{"nothing_set_is_no_language", nullptr, nullptr, nullptr, false}),
    RowName());

TEST(RefreshFileListTest, AMissingFolderListsNothing) {
    TempFolder folder;
    FileListView list{folder / "missing", "*.qna", {"stale"}, 0};
    RefreshFileList(list);
    EXPECT_TRUE(list.names.empty());
}

}  // namespace

}  // namespace larkspan
