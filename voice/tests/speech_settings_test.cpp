// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/speech_settings.h"

#include <gtest/gtest.h>

#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

struct LoadRow {
    const char* name;
    const char* file;  // nullptr: there is none
    SpeechSettings read;
};

class LoadSpeechSettingsTest : public ::testing::TestWithParam<LoadRow> {};

TEST_P(LoadSpeechSettingsTest, ReadsWhatItUnderstandsAndDefaultsTheRest) {
    const LoadRow& row = GetParam();
    const TempFolder program;
    if (row.file) {
        WriteFile(program / "settings.ini", row.file);
    }
    EXPECT_EQ(LoadSpeechSettings(program.path()), row.read);
}

const LoadRow kLoadRows[] = {
    {"without_a_file_read_aloud_is_off", nullptr, {}},
    {"every_setting",
     "read-aloud=on\nvoice=English (America)\nrate=slower\n",
     {true, "English (America)", SpeechRate::Slower}},
    {"as_a_windows_editor_leaves_it",
     "read-aloud = on\r\n\r\nrate= faster \r\n",
     {true, "", SpeechRate::Faster}},
    {"what_is_not_understood_is_the_default", "read-aloud=yes\nrate=fastest\nvoice\n", {}},
    {"a_comment_is_no_setting", "#read-aloud=on\n", {}},
    {"the_last_of_two_holds", "rate=slower\nrate=faster", {false, "", SpeechRate::Faster}},
};

INSTANTIATE_TEST_SUITE_P(Table, LoadSpeechSettingsTest, ::testing::ValuesIn(kLoadRows), RowName());

TEST(SaveSpeechSettingsTest, KeepsTheSettingsAndEveryOtherLine) {
    const TempFolder program;
    WriteFile(program / "settings.ini", "# mine\nzoom=2\nread-aloud=off\nvoice=Old\n");
    WriteFile(program / "default.ini", "T\r\nQ-q\r\n");
    const SpeechSettings settings{true, "English (Scotland)", SpeechRate::Faster};
    ASSERT_TRUE(SaveSpeechSettings(program.path(), settings));
    EXPECT_EQ(ReadFile(program / "settings.ini"),
              "# mine\nzoom=2\nread-aloud=on\nvoice=English (Scotland)\nrate=faster\n");
    EXPECT_EQ(LoadSpeechSettings(program.path()), settings);
    EXPECT_EQ(ReadFile(program / "default.ini"), "T\r\nQ-q\r\n");
    EXPECT_EQ(NamesIn(program.path()), (std::set<std::string>{"default.ini", "settings.ini"}));
}

TEST(SaveSpeechSettingsTest, AFolderThatCannotBeWrittenKeepsNothingAndSaysSo) {
    const TempFolder program;
    EXPECT_FALSE(
        SaveSpeechSettings(program / "gone", SpeechSettings{true, "", SpeechRate::Normal}));
    EXPECT_TRUE(NamesIn(program.path()).empty());
}

}  // namespace

}  // namespace larkspan
