// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include "testing/row_name.h"
#include "testing/temp_folder.h"
#include "window/tests/help_boxes.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

// A key pressed on the window, and then, when a menu opened, one on the menu.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Qt::Key menuKey;       // Qt::Key_unknown: no menu key
    const char* helpItem;  // the Help item whose boxes open, if any
    bool quits;
};

class KeyboardTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardTest, TheMenusAreReachedFromTheKeyboard) {
    const KeyCase& c = GetParam();
    Open("T\r\nQ-q\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Click(kStart);  // a quit must stop auto-play as Exit does
    ASSERT_TRUE(Timer()->isActive());

    BoxCloser closer;
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    if (c.menuKey != Qt::Key_unknown) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, c.menuKey);
    }
    QStringList titles;
    for (const ShownBox& box : closer.boxes) {
        titles << box.title;
    }
    EXPECT_EQ(titles, c.helpItem ? HelpBoxTitles(c.helpItem) : QStringList());
    EXPECT_EQ(form->isVisible(), !c.quits);
    EXPECT_EQ(Timer()->isActive(), !c.quits);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyboardTest,
    ::testing::Values(
        KeyCase{"alt_f_x_exits", Qt::Key_F, Qt::AltModifier, Qt::Key_X, nullptr, true},
        KeyCase{"ctrl_q_quits_as_exit_does", Qt::Key_Q, Qt::ControlModifier, Qt::Key_unknown,
                nullptr, true},
        KeyCase{"alt_h_b_shows_the_basic_help", Qt::Key_H, Qt::AltModifier, Qt::Key_B, "Basic",
                false},
        KeyCase{"f1_shows_the_basic_help", Qt::Key_F1, Qt::NoModifier, Qt::Key_unknown, "Basic",
                false},
        KeyCase{"alt_h_r_shows_rolling_your_own", Qt::Key_H, Qt::AltModifier, Qt::Key_R,
                "RollingYourOwn", false},
        KeyCase{"alt_h_p_shows_about_using_pictures", Qt::Key_H, Qt::AltModifier, Qt::Key_P,
                "AboutUsingPictures", false},
        KeyCase{"alt_h_a_shows_about", Qt::Key_H, Qt::AltModifier, Qt::Key_A, "About", false}),
    RowName());

// A key on the Studies list, on the name that has the focus.
struct ListKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool selected;  // the name with the focus is selected too
    bool loads;
};

class ListKeyTest : public WindowTest, public ::testing::WithParamInterface<ListKeyCase> {};

TEST_P(ListKeyTest, EnterLoadsTheStudyAsADoubleClickDoes) {
    const ListKeyCase& c = GetParam();
    Open("T\r\nQ-q\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setCurrentIndex(speed->findText("30"));
    auto* library = Find<QListWidget>(kLibraryList);
    library->setFocus();
    library->selectionModel()->setCurrentIndex(
        library->model()->index(1, 0),
        c.selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    ASSERT_EQ(library->item(1)->isSelected(), c.selected);

    QTest::keyClick(library, c.key, c.modifiers);
    EXPECT_EQ(form->State().Label2, c.loads ? "MATHEMATICS:" : "T");
    EXPECT_EQ(ReadFile(program / "default.ini"),
              c.loads ? ReadFile(program / "QNA" / "math.qna") : "T\r\nQ-q\r\n");
    EXPECT_EQ(speed->currentText(), "30");  // the interval survives, as after a double click
    EXPECT_EQ(QApplication::focusWidget(), library);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListKeyTest,
    ::testing::Values(
        ListKeyCase{"return_loads_the_selected_name", Qt::Key_Return, Qt::NoModifier, true, true},
        ListKeyCase{"keypad_enter_loads_it", Qt::Key_Enter, Qt::KeypadModifier, true, true},
        // What a screen reader has just read is the name with the focus.
        ListKeyCase{"return_loads_the_name_with_the_focus_even_unselected", Qt::Key_Return,
                    Qt::NoModifier, false, true},
        ListKeyCase{"space_only_selects", Qt::Key_Space, Qt::NoModifier, false, false}),
    RowName());

TEST_F(WindowTest, EnterOnTheStudiesListWithoutANameLoadsNothing) {
    Open("T\r\nQ-q\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* library = Find<QListWidget>(kLibraryList);
    library->setFocus();
    library->setCurrentRow(-1);
    QTest::keyClick(library, Qt::Key_Return);
    EXPECT_EQ(form->State().Label2, "T");
    EXPECT_EQ(ReadFile(program / "default.ini"), "T\r\nQ-q\r\n");
}

// A letter marked twice in one menu would open neither item at once.
TEST_F(WindowTest, NoMnemonicIsMarkedTwiceInOneMenu) {
    Open("T\r\n");
    const auto mnemonics = [](const QList<QAction*>& actions) {
        QStringList keys;
        for (const QAction* action : actions) {
            if (action->isSeparator()) {
                continue;
            }
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            EXPECT_FALSE(key.isEmpty()) << action->text().toStdString();
            keys << key.toString();
        }
        return keys;
    };
    QList<QList<QAction*>> menus{form->menuBar()->actions()};
    for (const QAction* menu : form->menuBar()->actions()) {
        menus << menu->menu()->actions();
    }
    for (const QList<QAction*>& actions : menus) {
        const QStringList keys = mnemonics(actions);
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
            << keys.join(' ').toStdString();
    }
}

}  // namespace

}  // namespace larkspan
