// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <QListWidget>
#include <QScrollBar>
#include <QTextEdit>

#include "testing/row_name.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

// The window is drawn after every event. An event that leaves the card as
// it was must leave the user's selection in it, and where it is scrolled
// to, as they were: someone who has marked a long answer to copy it loses
// the mark at every tick otherwise.
enum class Redraw { Refresh, Blink, StepOntoABlankLine };

struct RedrawCase {
    const char* name;
    Redraw redraw;
};

class TextAreaRedrawTest : public WindowTest, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(TextAreaRedrawTest, KeepsTheSelectionAndWhereItIsScrolledTo) {
    const Redraw redraw = GetParam().redraw;
    std::string question = "Q-";
    for (int i = 0; i < 60; ++i) {
        question += "a question long enough to scroll ";
    }
    Open("T\r\n" + question + "\r\n\r\n");
    Click(kStep);  // the title
    Click(kStep);  // the question
    if (redraw == Redraw::Blink) {
        Click(kStart);  // which steps onto the blank line and adds its notice
    }
    auto* area = Find<QTextEdit>(kTextArea);
    const QString text = area->toPlainText();

    // The user marks the last lines, the way a keyboard does it.
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, area->viewport()->rect().center());
    QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(area, Qt::Key_Up, Qt::ShiftModifier);
    const QTextCursor marked = area->textCursor();
    const int scrolled = area->verticalScrollBar()->value();
    ASSERT_TRUE(marked.hasSelection());
    ASSERT_GT(scrolled, 0);

    switch (redraw) {
        case Redraw::Refresh: {
            WriteFile(program / "QNA" / "added.qna", "ADDED:\r\n");
            Click(kRefresh);
            EXPECT_EQ(Find<QListWidget>(kLibraryList)->count(), 3);  // it did draw
            break;
        }
        case Redraw::Blink: {
            const int left = Find(kRunningLight)->x();
            Tick();
            EXPECT_NE(Find(kRunningLight)->x(), left);
            break;
        }
        case Redraw::StepOntoABlankLine:
            Click(kStep);
            EXPECT_EQ(form->State().TxtCurrentListIndex, 2);
            break;
    }

    EXPECT_EQ(area->toPlainText(), text);
    EXPECT_EQ(area->textCursor().anchor(), marked.anchor());
    EXPECT_EQ(area->textCursor().position(), marked.position());
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
}

INSTANTIATE_TEST_SUITE_P(Table, TextAreaRedrawTest,
                         ::testing::Values(RedrawCase{"a_refresh", Redraw::Refresh},
                                           RedrawCase{"a_tick_that_only_blinks", Redraw::Blink},
                                           RedrawCase{"a_step_onto_a_line_that_shows_nothing_new",
                                                      Redraw::StepOntoABlankLine}),
                         RowName());

}  // namespace

}  // namespace larkspan
