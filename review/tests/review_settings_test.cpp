// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "review/review_settings.h"

#include <gtest/gtest.h>

#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

// Checks how the review settings are read from and written to settings.ini, working on real files
// in a temporary program folder of each test's own. A table of file texts runs through one
// parameterised test, which loads each text and compares both settings. The save tests write a
// file first, save over it and compare the whole text afterwards, so a lost, moved or doubled line
// fails as surely as a wrong value.
struct SettingRow {
    const char* name;
    const char* file;
    double retention;
    int newCards;
};

class ReviewSettingsTest : public ::testing::TestWithParam<SettingRow> {};

TEST_P(ReviewSettingsTest, ReadsWhatItUnderstandsAndKeepsTheDefaultOtherwise) {
    const SettingRow& row = GetParam();
    TempFolder program;
    WriteFile(program / "settings.ini", row.file);
    const ReviewSettings settings = LoadReviewSettings(program.path());
    // Compared exactly, with no tolerance: 85 in the file has to load as the very double that 0.85
    // is here.
    EXPECT_EQ(settings.desiredRetention, row.retention);
    EXPECT_EQ(settings.newCardsPerDay, row.newCards);
}

// Retention is a whole percentage in the file and a fraction once loaded, so 85 gives 0.85. A
// value that is refused leaves its setting at the default, 0.90 or 20, and the load goes on.
const SettingRow kSettingRows[] = {
    {"no_file_gives_the_defaults", "", 0.90, 20},
    {"both_read", "review-retention=85\nreview-new-cards=7\n", 0.85, 7},
    {"blanks_and_windows_line_ends", " review-retention = 95 \r\nreview-new-cards= 0\r\n", 0.95, 0},
    {"a_retention_review_does_not_offer", "review-retention=87\n", 0.90, 20},
    {"a_fraction", "review-retention=0.8\nreview-new-cards=2.5\n", 0.90, 20},
    {"too_many_new_cards", "review-new-cards=10000\n", 0.90, 20},
    {"fewer_than_none", "review-new-cards=-1\n", 0.90, 20},
    {"a_comment", "#review-retention=80\n", 0.90, 20},
};

INSTANTIATE_TEST_SUITE_P(Table, ReviewSettingsTest, ::testing::ValuesIn(kSettingRows), RowName());

TEST(ReviewSettingsSaveTest, EveryOtherLineIsKeptAndOursWrittenOnce) {
    TempFolder program;
    WriteFile(program / "settings.ini",
              "read-aloud=on\n# a note\nreview-retention=80\nvoice=English\nreview-new-cards=3\n");
    ReviewSettings settings;
    settings.desiredRetention = 0.95;
    settings.newCardsPerDay = 40;
    // An empty string means the save succeeded; anything else is the reason it failed.
    ASSERT_EQ(SaveReviewSettings(program.path(), settings), "");
    // Each of ours where it was.
    EXPECT_EQ(ReadFile(program / "settings.ini"),
              "read-aloud=on\n# a note\nreview-retention=95\nvoice=English\nreview-new-cards=40\n");
    EXPECT_EQ(LoadReviewSettings(program.path()), settings);
}

// Review's choices and the Speech menu's share one file: what one writes
// never costs the other, nor the user, a line.
TEST(ReviewSettingsSaveTest, AFileThatCannotBeReadWholeIsLeftAsItWas) {
    TempFolder program;
    std::string mine = "read-aloud=on\r\n";
    // Grows the file past 2 MiB, a size at which the save is expected to refuse instead of writing
    // back only part of it.
    while (mine.size() < 2 * 1024 * 1024) {
        mine += "# a note of the user's own, kept in the program's settings\r\n";
    }
    WriteFile(program / "settings.ini", mine);
    ReviewSettings settings;
    settings.newCardsPerDay = 7;
    EXPECT_NE(SaveReviewSettings(program.path(), settings), "");
    EXPECT_EQ(ReadFile(program / "settings.ini"), mine);
}

TEST(ReviewSettingsSaveTest, KeepsTheLineEndsAndTheSpeechMenusLines) {
    TempFolder program;
    // The last line has no line end, so the save has to add one before its own lines, or zoom=150
    // and review-retention=90 would run together.
    WriteFile(program / "settings.ini", "read-aloud=on\r\nvoice=English\r\nzoom=150");
    ReviewSettings settings;
    settings.newCardsPerDay = 5;
    ASSERT_EQ(SaveReviewSettings(program.path(), settings), "");
    EXPECT_EQ(ReadFile(program / "settings.ini"),
              "read-aloud=on\r\nvoice=English\r\nzoom=150\r\nreview-retention=90\r\n"
              "review-new-cards=5\r\n");
}

}  // namespace

}  // namespace larkspan
