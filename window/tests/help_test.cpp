// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <QMenuBar>

#include "study/build_info.h"
#include "testing/row_name.h"
#include "window/tests/help_boxes.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

std::vector<ShownBox> Choose(Form1& form, const char* item) {
    BoxCloser closer;
    QAction* action = form.findChild<QAction*>(QString::fromLatin1(item));
    EXPECT_NE(action, nullptr) << item;
    if (action) {
        action->trigger();
    }
    return closer.boxes;
}

class HelpItemTest : public WindowTest, public ::testing::WithParamInterface<HelpItemBoxes> {};

TEST_P(HelpItemTest, ShowsItsBoxesWithOneOkButton) {
    Open("T\r\n");
    QStringList titles;
    for (const ShownBox& box : Choose(*form, GetParam().name)) {
        titles << box.title;
        EXPECT_EQ(box.buttons, QStringList{"OK"});
        EXPECT_FALSE(box.hasIcon);
        EXPECT_TRUE(box.plainText);
    }
    EXPECT_EQ(titles, GetParam().titles);
}

INSTANTIATE_TEST_SUITE_P(Table, HelpItemTest, ::testing::ValuesIn(HelpMenuBoxes()), RowName());

TEST_F(WindowTest, BasicHelpTeachesTheKeys) {
    Open("T\r\n");
    const auto boxes = Choose(*form, "Basic");
    ASSERT_EQ(boxes.size(), 1u);
    const QStringList lines = boxes[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              "1. Use the STEP BUTTON to manually step through the Q & A. After pressing the "
              "button, use the keyboard ENTER KEY to step through the Q&A.");
    EXPECT_EQ(lines[2],
              "3. Use the STOP/PAUSE BUTTON to stop the auto step through & the '<<' BUTTON to "
              "step back in the Q&A");
}

TEST_F(WindowTest, RollingYourOwnShowsTheRealLibraryAndTheSample) {
    Open("T\r\n");
    const auto boxes = Choose(*form, "RollingYourOwn");
    ASSERT_EQ(boxes.size(), 2u);
    const QStringList first = boxes[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first[1],
              "2. Place the new file in the 'QNA' directory of the software directory. "
              "In your case the path is " +
                  QString::fromStdString((program / "QNA").string()));

    const QStringList sample = boxes[1].text.split(QLatin1Char('\n'));
    ASSERT_EQ(sample.size(), 13);
    EXPECT_EQ(sample[0], "SAMPLE STUDY FILE: ");
    EXPECT_EQ(sample[1], "");
    EXPECT_EQ(sample[4], "MATHEMATICS:");
    EXPECT_EQ(sample[8], QString::fromUtf8("A-1. 5+5=10\u2026."));
    EXPECT_EQ(sample[10], "P-C:\\mypictures\\pic1.jpg");
    EXPECT_TRUE(sample[12].startsWith("Only text following the Q- or A- or P- will appear"));
}

TEST_F(WindowTest, AboutShowsTheVersion) {
    Open("T\r\n");
    const auto boxes = Choose(*form, "About");
    ASSERT_EQ(boxes.size(), 1u);
    const QStringList lines = boxes[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Larkspan");
    EXPECT_EQ(lines[1], QStringLiteral("VERSION: ") + build_info::kVersion);
}

TEST_F(WindowTest, AStudyWithoutLinesIsReportedWhenStepped) {
    Open("");
    BoxCloser closer;
    Click(kStep);
    Click(kStart);
    ASSERT_EQ(closer.boxes.size(), 2u);
    EXPECT_EQ(closer.boxes[0].title, "NO STUDY QUESTIONS:");
    EXPECT_EQ(closer.boxes[0].text,
              "There are no questions in the current study. Please load a study");
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_FALSE(Find(kRunningLight)->isVisible());
}

}  // namespace

}  // namespace larkspan
