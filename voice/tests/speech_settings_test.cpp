// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/speech_settings.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

namespace fs = std::filesystem;

// One settings file's text and what loading it must give. A row whose `read` is `{}` expects a
// default-constructed SpeechSettings.
struct LoadRow {
    const char* name;
    const char* file;  // nullptr: there is none
    SpeechSettings read;
};

class LoadSpeechSettingsTest : public ::testing::TestWithParam<LoadRow> {};

TEST_P(LoadSpeechSettingsTest, ReadsWhatItUnderstandsAndDefaultsTheRest) {
    const LoadRow& row = GetParam();
    const TempFolder program;
    // A null `file` writes nothing, so that row loads from an empty folder, which is not the same
    // case as an empty file.
    if (row.file) {
        WriteFile(program / "settings.ini", row.file);
    }
    EXPECT_EQ(LoadSpeechSettings(program.path()), row.read);
}

// Spaces around a name or value do not count: `rate= faster ` reads as Faster. A line without `=`,
// such as `voice`, sets nothing.
const LoadRow kLoadRows[] = {
    {"without_a_file_read_aloud_is_off", nullptr, {}},
    {"every_setting",
     "read-aloud=on\nvoice=English (America)\nrate=slower\n",
     {true, "English (America)", SpeechRate::Slower}},
    {"as_a_windows_editor_leaves_it",
     "read-aloud = on\r\n\r\nrate= faster \r\n",
     {true, "", SpeechRate::Faster}},
    {"lone_cr_ends_a_line", "zoom=2\rread-aloud=on\rrate=slower\r", {true, "", SpeechRate::Slower}},
    {"what_is_not_understood_is_the_default", "read-aloud=yes\nrate=fastest\nvoice\n", {}},
    {"a_comment_is_no_setting", "#read-aloud=on\n", {}},
    {"the_last_of_two_holds", "rate=slower\nrate=faster", {false, "", SpeechRate::Faster}},
};

// A TEST_P body runs only for the rows an instantiation hands it, so a new case needs no more than
// a new row in the table.
INSTANTIATE_TEST_SUITE_P(Table, LoadSpeechSettingsTest, ::testing::ValuesIn(kLoadRows), RowName());

// What every save here writes. The old files hold other values, such as `read-aloud=off`, so an
// untouched file cannot pass for a saved one.
const SpeechSettings kChosen{true, "English (Scotland)", SpeechRate::Faster};
// kChosen as a new file holds it, in the order in which a save adds lines that are missing. It
// must change together with kChosen.
constexpr const char* kOurLines = "read-aloud=on\nvoice=English (Scotland)\nrate=faster\n";

// The user's own lines, some seventy thousand bytes of them.
std::string UsersLines() {
    std::string lines = "# my own notes, kept beside the program's\n";
    // Stops at the first line that brings the text to 70,000 bytes. The text is the same on every
    // call, which the row relies on: it calls once to write the file and again to compare.
    for (int i = 0; lines.size() < 70'000; ++i) {
        lines += "note" + std::to_string(i) + " = something the user wrote down\n";
    }
    return lines;
}

mode_t ModeOf(const fs::path& file) {
    // Zeroed because EXPECT_EQ does not return: after a failed lstat the mode is 0. lstat reports
    // a link itself, not its target, and opens nothing, so a FIFO does not block it. The result
    // carries the file type as well as the permissions, hence the `& 07777` in callers.
    struct stat status {};
    EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file;
    return status.st_mode;
}

// A settings file as a user may have it, and what a save must leave of it.
struct SaveRow {
    const char* name;
    // Prepares the folders before the save. `elsewhere` lies outside the program's folder, for a
    // file that a link points to.
    std::function<void(const fs::path& program, const fs::path& elsewhere)> make;
    bool kept;  // the choices were written
    std::function<void(const fs::path& program, const fs::path& elsewhere)> check;
};

class SaveSpeechSettingsTest : public ::testing::TestWithParam<SaveRow> {};

// A save returns an empty string when it kept the choices and a reason otherwise. `check` runs in
// both cases, since a refused save must also leave the folder as it was.
TEST_P(SaveSpeechSettingsTest, KeepsTheChoicesOrLeavesTheFileAsItWas) {
    const SaveRow& row = GetParam();
    const TempFolder program;
    const TempFolder elsewhere;
    row.make(program.path(), elsewhere.path());
    const std::string why = SaveSpeechSettings(program.path(), kChosen);
    EXPECT_EQ(why.empty(), row.kept) << why;
    row.check(program.path(), elsewhere.path());
}

const SaveRow kSaveRows[] = {
    {"the_users_own_lines_are_kept_byte_for_byte",
     [](const fs::path& program, const fs::path&) {
         WriteFile(program / "settings.ini", UsersLines() + "read-aloud=off\nvoice=Old\n");
     },
     true,
     [](const fs::path& program, const fs::path&) {
         EXPECT_EQ(ReadFile(program / "settings.ini"),
                   UsersLines() + "read-aloud=on\nvoice=English (Scotland)\nrate=faster\n");
     }},
    {"every_line_keeps_its_own_end",
     [](const fs::path& program, const fs::path&) {
         // Mixes all three line ends, and the last line has none. That line must be given an end
         // before anything is added, or `read-aloud=on` would run on from `  d `.
         WriteFile(program / "settings.ini", "a=1\r\nrate=slower\r\nb = 2\nc\r  d ");
     },
     true,
     [](const fs::path& program, const fs::path&) {
         EXPECT_EQ(ReadFile(program / "settings.ini"),
                   "a=1\r\nrate=faster\r\nb = 2\nc\r  d \r\nread-aloud=on\r\n"
                   "voice=English (Scotland)\r\n");
     }},
    {"lone_cr_line_ends_stay_lone_cr",
     [](const fs::path& program, const fs::path&) {
         // There is no `\n` at all here, so the added lines must end in `\r` too.
         WriteFile(program / "settings.ini", "zoom=2\rread-aloud=off\rmine\r");
     },
     true,
     [](const fs::path& program, const fs::path&) {
         EXPECT_EQ(ReadFile(program / "settings.ini"),
                   "zoom=2\rread-aloud=on\rmine\rvoice=English (Scotland)\rrate=faster\r");
         // Loading it back shows that the loader splits the lines where the save did.
         EXPECT_EQ(LoadSpeechSettings(program), kChosen);
     }},
    {"a_file_too_big_to_be_settings_is_left_alone",
     [](const fs::path& program, const fs::path&) {
         WriteFile(program / "settings.ini", "read-aloud=off\n");
         fs::resize_file(program / "settings.ini", 1'000'000'000);  // sparse: no disk used
     },
     false,
     [](const fs::path& program, const fs::path&) {
         EXPECT_EQ(fs::file_size(program / "settings.ini"), 1'000'000'000u);
         // No half-written or temporary file may stay behind either.
         EXPECT_EQ(NamesIn(program), std::set<std::string>{"settings.ini"});
     }},
    {"a_fifo_is_left_alone_and_waited_on_by_nobody",
     [](const fs::path& program, const fs::path&) {
         // Opening a FIFO to read normally blocks until a writer comes, so a save that did so
         // would hang here. A failed ASSERT leaves only this lambda; the test still goes on to the
         // save.
         ASSERT_EQ(::mkfifo((program / "settings.ini").c_str(), 0600), 0);
     },
     false,
     [](const fs::path& program, const fs::path&) {
         EXPECT_TRUE(S_ISFIFO(ModeOf(program / "settings.ini")));
         EXPECT_EQ(NamesIn(program), std::set<std::string>{"settings.ini"});
     }},
    {"a_symbolic_link_is_written_through_to_its_file",
     [](const fs::path& program, const fs::path& elsewhere) {
         WriteFile(elsewhere / "real.ini", "mine=1\nread-aloud=off\n");
         fs::create_symlink(elsewhere / "real.ini", program / "settings.ini");
     },
     true,
     [](const fs::path& program, const fs::path& elsewhere) {
         // Renaming a new file over the link would turn it into a plain file and leave real.ini
         // with its old lines.
         EXPECT_TRUE(fs::is_symlink(program / "settings.ini"));
         EXPECT_EQ(ReadFile(elsewhere / "real.ini"),
                   "mine=1\nread-aloud=on\nvoice=English (Scotland)\nrate=faster\n");
         EXPECT_EQ(LoadSpeechSettings(program), kChosen);
     }},
    {"a_hard_link_is_left_alone_rather_than_split_from_its_other_name",
     [](const fs::path& program, const fs::path&) {
         WriteFile(program / "other.ini", "read-aloud=off\n");
         fs::create_hard_link(program / "other.ini", program / "settings.ini");
     },
     false,
     [](const fs::path& program, const fs::path&) {
         // Replacing the file by a rename would drop this count to 1 and leave other.ini behind as
         // a separate file.
         EXPECT_EQ(fs::hard_link_count(program / "settings.ini"), 2u);
         EXPECT_EQ(ReadFile(program / "settings.ini"), "read-aloud=off\n");
     }},
    {"a_read_only_file_stays_as_it_is_and_read_only",
     [](const fs::path& program, const fs::path&) {
         WriteFile(program / "settings.ini", "read-aloud=off\n");
         // Renaming over a file needs write permission on the folder only, so a read-only file
         // could still be replaced; the mode and the text are both checked for that.
         fs::permissions(program / "settings.ini", fs::perms(0444));
     },
     false,
     [](const fs::path& program, const fs::path&) {
         EXPECT_EQ(ModeOf(program / "settings.ini") & 07777, 0444u);
         EXPECT_EQ(ReadFile(program / "settings.ini"), "read-aloud=off\n");
     }},
    {"a_file_keeps_its_mode",
     [](const fs::path& program, const fs::path&) {
         WriteFile(program / "settings.ini", "read-aloud=off\n");
         fs::permissions(program / "settings.ini", fs::perms(0640));
     },
     true,
     [](const fs::path& program, const fs::path&) {
         EXPECT_EQ(ModeOf(program / "settings.ini") & 07777, 0640u);
         EXPECT_EQ(ReadFile(program / "settings.ini"), kOurLines);
     }},
    {"without_a_file_one_is_made_with_only_ours", [](const fs::path&, const fs::path&) {}, true,
     [](const fs::path& program, const fs::path&) {
         EXPECT_EQ(ReadFile(program / "settings.ini"), kOurLines);
         EXPECT_EQ(NamesIn(program), std::set<std::string>{"settings.ini"});
     }},
    {"a_folder_that_is_gone_keeps_nothing_and_says_so",
     [](const fs::path& program, const fs::path&) { fs::remove(program); }, false,
     [](const fs::path& program, const fs::path&) { EXPECT_FALSE(fs::exists(program)); }},
};

INSTANTIATE_TEST_SUITE_P(Table, SaveSpeechSettingsTest, ::testing::ValuesIn(kSaveRows), RowName());

// A plain TEST does not use the fixture class of this name. The table's tests run in the suite
// `Table/SaveSpeechSettingsTest`, so the two kinds do not mix.
TEST(SaveSpeechSettingsTest, LeavesTheCurrentStudyAlone) {
    const TempFolder program;
    WriteFile(program / "default.ini", "T\r\nQ-q\r\n");
    // ASSERT, because after a failed save an unchanged default.ini would prove nothing.
    ASSERT_EQ(SaveSpeechSettings(program.path(), kChosen), "");
    EXPECT_EQ(ReadFile(program / "default.ini"), "T\r\nQ-q\r\n");
    EXPECT_EQ(NamesIn(program.path()), (std::set<std::string>{"default.ini", "settings.ini"}));
}

}  // namespace

}  // namespace larkspan
