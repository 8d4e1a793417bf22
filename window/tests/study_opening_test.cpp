// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Opening a study named from outside the Studies list in the running
// window: File > Open, a drop, a later start of the program.

#include "window/study_opening.h"

#include <gtest/gtest.h>

#include "stepping/auto_play.h"
#include "study/load_study.h"
#include "testing/recording_platform.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

namespace fs = std::filesystem;

constexpr char kOldStudy[] = "OLD:\r\nQ-old\r\n";
constexpr char kNewStudy[] = "NEW:\nQ-new\n";

struct OpeningCase {
    const char* name;
    std::vector<std::string> studies;
    // Named from the folder "named" in the test's folder, or by the full
    // path to it when empty.
    bool relative = false;
    bool changes = true;
    std::vector<std::string> told;
};

class OpeningTest : public ::testing::TestWithParam<OpeningCase> {
protected:
    void SetUp() override {
        fs::create_directories(program / "QNA");
        fs::create_directory(named);
        WriteFile(program / "default.ini", kOldStudy);
        WriteFile(named / "new.qna", kNewStudy);
        WriteFile(named / "other.qna", "OTHER:\nQ-other\n");
        WriteFile(named / "empty.qna", "");
        LoadStudy(state, program.path());
    }

    TempFolder program;
    TempFolder elsewhere;
    const fs::path named = elsewhere / "named";
    Form1State state;
    RecordingPlatform platform;
};

TEST_P(OpeningTest, OpensTheFirstAsTheCommandLineDoes) {
    const OpeningCase& c = GetParam();
    std::vector<std::string> studies = c.studies;
    if (!c.relative) {
        for (std::string& study : studies) {
            study = (named / study).string();
        }
    }
    // Stepped on and playing by itself, at an interval of the user's own.
    state.Combo1.SetText("3");
    StartAutoPlay(state, platform);
    platform.messages.clear();

    EXPECT_EQ(
        OpenNamedStudies(state, program.path(), platform, studies, c.relative ? named : fs::path()),
        c.changes);

    EXPECT_EQ(ReadFile(program / "default.ini"), c.changes ? kNewStudy : kOldStudy);
    EXPECT_EQ(state.Label2, c.changes ? "NEW:" : "OLD:");
    EXPECT_EQ(state.TxtCurrentListIndex, c.changes ? -1 : 0);
    EXPECT_EQ(state.Combo1.Text(), "3");
    EXPECT_TRUE(state.Timer1.enabled);
    std::vector<std::string> told;
    for (const RecordingPlatform::Message& message : platform.messages) {
        EXPECT_EQ(message.title, "");
        told.push_back(message.text);
    }
    EXPECT_EQ(told, c.told);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpeningTest,
    ::testing::Values(
        OpeningCase{"a_study_from_elsewhere_becomes_current", {"new.qna"}, false, true, {}},
        OpeningCase{
            "a_relative_name_is_taken_from_where_it_was_named", {"new.qna"}, true, true, {}},
        OpeningCase{"a_missing_study_changes_nothing_and_says_so_as_named",
                    {"missing.qna"},
                    true,
                    false,
                    {"Larkspan cannot open the study \"missing.qna\": there is no such file.\rIt "
                     "shows the study chosen last instead."}},
        OpeningCase{"an_empty_study_changes_nothing",
                    {"empty.qna"},
                    true,
                    false,
                    {"Larkspan cannot open the study \"empty.qna\": it is empty.\rIt shows the "
                     "study chosen last instead."}},
        OpeningCase{"of_several_the_first_opens_and_the_rest_are_named",
                    {"new.qna", "other.qna"},
                    true,
                    true,
                    {"Larkspan opens one study at a time, the first one named: \"new.qna\". Not "
                     "opened:\r\"other.qna\""}}),
    RowName());

TEST(StudiesNotOpenedTest, NamesEveryStudyButTheFirst) {
    EXPECT_EQ(DescribeStudiesNotOpened({"a.qna"}), "");
    EXPECT_EQ(DescribeStudiesNotOpened({"a.qna", "b.qna", "c d.qna"}),
              "Larkspan opens one study at a time, the first one named: \"a.qna\". Not "
              "opened:\r\"b.qna\"\r\"c d.qna\"");
}

}  // namespace

}  // namespace larkspan
