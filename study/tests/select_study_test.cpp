// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/select_study.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "study/load_study.h"
#include "study/study_text.h"
#include "testing/recording_platform.h"
#include "testing/study_lines.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

class SelectStudyTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(program / "QNA");
        WriteFile(program / "QNA" / "history.qna", "HISTORY:\r\nQ-When\r\nA-1066\r\nA-Then\r\n");
        WriteFile(program / "QNA" / "math.qna", "MATHEMATICS:\r\nQ-1 + 1\r\nA-2\r\n");
        WriteFile(program / "default.ini", "OLD:\r\nQ-old\r\n");
        LoadStudy(state, program.path());
    }

    void Select(const std::string& name) {
        const auto& names = state.File1.names;
        const auto it = std::find(names.begin(), names.end(), name);
        state.File1.listIndex = it == names.end() ? -1 : it - names.begin();
        SelectStudy(state, program.path(), platform);
    }

    TempFolder program;
    Form1State state;
    RecordingPlatform platform;
};

TEST_F(SelectStudyTest, ReplacesTheCurrentStudy) {
    state.TxtCurrentListIndex = 1;
    Select("history.qna");

    EXPECT_EQ(Lines(state.List1),
              (std::vector<std::string>{"HISTORY:", "Q-When", "A-1066", "A-Then"}));
    EXPECT_EQ(state.Label2, "HISTORY:");
    EXPECT_EQ(state.TxtFortune.text, "HISTORY:");
    EXPECT_EQ(state.TxtCurrentListIndex, -1);
    EXPECT_EQ(ReadFile(program / "default.ini"), ReadFile(program / "QNA" / "history.qna"));
    EXPECT_EQ(NamesIn(program.path()), (std::set<std::string>{"QNA", "default.ini"}));
}

TEST_F(SelectStudyTest, ChoosingTheSameStudyTwiceDoublesNothing) {
    Select("math.qna");
    const auto once = Lines(state.List1);
    Select("math.qna");
    EXPECT_EQ(Lines(state.List1), once);
    EXPECT_EQ(once.size(), 3u);
}

TEST_F(SelectStudyTest, KeepsTheChosenInterval) {
    state.Combo1.SetText("30");
    Select("math.qna");
    EXPECT_EQ(state.Combo1.Text(), "30");
}

TEST_F(SelectStudyTest, LeavesAutoPlayAndThePictureAsTheyWere) {
    state.Timer1.enabled = true;
    state.TxtCountdown = 3;
    state.ImageOn = {true, kLightHiddenLeft};
    state.TxtFortune.visible = false;
    Select("math.qna");
    EXPECT_TRUE(state.Timer1.enabled);
    EXPECT_EQ(state.TxtCountdown, 3);
    EXPECT_EQ(state.ImageOn.left, kLightHiddenLeft);
    EXPECT_FALSE(state.TxtFortune.visible);
    EXPECT_EQ(state.TxtFortune.text, "MATHEMATICS:");  // written into the hidden text area
}

// A study that has gone keeps the previous current study: it is loaded
// again, the program goes on, and a box says that the chosen one was not
// loaded. A double click with nothing selected chose nothing to speak of.
TEST_F(SelectStudyTest, AFailedCopyKeepsThePreviousStudyAndSaysSo) {
    fs::remove(program / "QNA" / "math.qna");
    Select("math.qna");  // still listed, no longer there
    EXPECT_EQ(Lines(state.List1), (std::vector<std::string>{"OLD:", "Q-old"}));
    EXPECT_EQ(ReadFile(program / "default.ini"), "OLD:\r\nQ-old\r\n");
    const std::vector<RecordingPlatform::Message> box = {
        {"The study math.qna could not be loaded. The current study stays as it was.",
         "STUDY NOT LOADED:"}};
    EXPECT_EQ(platform.messages, box);

    platform.messages.clear();
    Select("");  // nothing selected
    EXPECT_EQ(Lines(state.List1), (std::vector<std::string>{"OLD:", "Q-old"}));
    EXPECT_EQ(NamesIn(program.path()), (std::set<std::string>{"QNA", "default.ini"}));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SelectStudyTest, ALibraryEntryThatIsNotARegularFileKeepsThePreviousStudy) {
    ASSERT_EQ(::mkfifo((program / "QNA" / "pipe.qna").c_str(), 0600), 0);
    state.File1.names.push_back("pipe.qna");
    Select("pipe.qna");
    EXPECT_EQ(ReadFile(program / "default.ini"), "OLD:\r\nQ-old\r\n");
    EXPECT_EQ(platform.messages.size(), 1u);
}

// A study too big to read is not copied: the program goes on with an empty
// study, as when the current study is too big, and the previous current
// study is kept on disk.
TEST_F(SelectStudyTest, AStudyBiggerThanAnyStudyLoadsAsEmptyWithoutACopy) {
    WriteFile(program / "QNA" / "huge.qna", "HUGE:\r\nQ-a\r\n");
    fs::resize_file(program / "QNA" / "huge.qna", kLargestStudyBytes + 1);  // sparse
    RefreshStudyList(state, program.path());
    state.Combo1.SetText("30");
    Select("huge.qna");
    EXPECT_TRUE(state.List1.Empty());
    EXPECT_EQ(state.TxtCurrentListIndex, -1);
    EXPECT_EQ(state.Combo1.Text(), "30");
    EXPECT_EQ(state.File1.names, (std::vector<std::string>{"history.qna", "huge.qna", "math.qna"}));
    ASSERT_EQ(fs::file_size(program / "default.ini"), 13u);
    EXPECT_EQ(ReadFile(program / "default.ini"), "OLD:\r\nQ-old\r\n");
    EXPECT_EQ(NamesIn(program.path()), (std::set<std::string>{"QNA", "default.ini"}));
    EXPECT_TRUE(platform.messages.empty());

    Select("math.qna");
    EXPECT_EQ(state.List1.Count(), 3);
}

TEST_F(SelectStudyTest, ReplacesACurrentStudyThatWasAFifo) {
    fs::remove(program / "default.ini");
    ASSERT_EQ(::mkfifo((program / "default.ini").c_str(), 0600), 0);
    Select("math.qna");
    EXPECT_EQ(state.Label2, "MATHEMATICS:");
    EXPECT_EQ(state.List1.Count(), 3);
}

TEST(RefreshStudyListTest, SeesFilesAddedSinceTheLastLook) {
    TempFolder program;
    Form1State state;
    LoadStudy(state, program.path());
    WriteFile(program / "QNA" / "new.qna", "NEW:");
    EXPECT_TRUE(state.File1.names.empty());

    RefreshStudyList(state, program.path());
    EXPECT_EQ(state.File1.names, std::vector<std::string>{"new.qna"});

    fs::remove_all(program / "QNA");
    RefreshStudyList(state, program.path());
    EXPECT_TRUE(state.File1.names.empty());
}

}  // namespace

}  // namespace larkspan
