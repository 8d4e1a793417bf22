// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include "testing/row_name.h"
#include "window/help_texts.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

bool IsInside(const QWidget* widget, const QWidget* ancestor) {
    for (; widget; widget = widget->parentWidget()) {
        if (widget == ancestor) {
            return true;
        }
    }
    return false;
}

QString Plain(const std::string& crlfText) {
    return QString::fromStdString(crlfText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString ShownText(const QWidget* area) {
    return static_cast<const QTextEdit*>(area)->toPlainText();
}

// Where each control sits, in logical pixels of 15 twips, and how it reads.
struct PlaceCase {
    const char* name;
    form1_layout::Control control;
    QRect place;
    QString caption;  // the words a user reads on it
    double points;
    bool bold;
    bool visible;
};

QString CaptionOf(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        return button->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) {
        return frame->title();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    return {};
}

class ControlPlaceTest : public WindowTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ControlPlaceTest, SitsWhereDesignedWithItsCaptionAndFont) {
    const PlaceCase& c = GetParam();
    Open("T\r\n");
    const QWidget* widget = Find(c.control);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), c.place);
    EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), c.points);
    EXPECT_EQ(widget->font().bold(), c.bold);
    EXPECT_EQ(widget->isVisible(), c.visible);
    EXPECT_EQ(CaptionOf(widget), c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Legend, ControlPlaceTest,
    ::testing::Values(
        PlaceCase{"step_back", kStepBack, {128, 368, 81, 25}, "<<", 8.25, true, true},
        PlaceCase{"library_list", kLibraryList, {304, 312, 209, 45}, "", 8.25, false, true},
        PlaceCase{"stop_pause", kStopPause, {40, 368, 81, 25}, "Stop/Pause", 8.25, false, true},
        PlaceCase{"start", kStart, {40, 336, 81, 25}, "Start", 8.25, false, true},
        PlaceCase{"speed_list", kSpeedList, {136, 336, 73, 21}, "", 8.25, false, true},
        PlaceCase{"step", kStep, {40, 304, 169, 25}, "Step", 8.25, false, true},
        PlaceCase{"studies_frame",
                  kStudiesFrame,
                  {288, 288, 233, 113},
                  "Studies (Double Click To Load a New Study)",
                  8.25,
                  false,
                  true},
        PlaceCase{
            "refresh_in_its_frame", kRefresh, {16, 80, 209, 25}, "Refresh", 8.25, false, true},
        PlaceCase{"speed_frame",
                  kSpeedFrame,
                  {32, 288, 193, 113},
                  "Speed  And Control:",
                  8.25,
                  false,
                  true},
        PlaceCase{"text_area", kTextArea, {8, 24, 529, 257}, "", 14.25, false, true},
        PlaceCase{"picture", kPicture, {80, 24, 385, 257}, "", 8.25, false, true},
        PlaceCase{"credit_notice",
                  kCreditNotice,
                  {48, 416, 465, 33},
                  QString::fromStdString(CreditNotice()),
                  8.25,
                  true,
                  true},
        PlaceCase{"running_light", kRunningLight, {16, 344, 10, 10}, "", 8.25, false, false},
        PlaceCase{"stopped_light", kStoppedLight, {16, 344, 10, 10}, "", 8.25, false, false},
        PlaceCase{"title_shows_the_first_line", kTitle, {16, 0, 465, 25}, "T", 12, true, true},
        PlaceCase{"no_picture_notice",
                  kNoPictureNotice,
                  {96, 64, 369, 193},
                  "The Image Requested in this study is not available. Please check the study "
                  "file for the location of the picture file. You may now continue with the study",
                  18,
                  true,
                  true}),
    RowName());

TEST_F(WindowTest, RefreshSitsInItsFrameAndTheTextAreaIsInArial) {
    Open("T\r\n");
    EXPECT_EQ(Find(kRefresh)->parentWidget(), Find(kStudiesFrame));
    EXPECT_EQ(Find<QTextEdit>(kTextArea)->font().family(), QStringLiteral("Arial"));
}

TEST_F(WindowTest, TheWindowIsFixedCentredAndCaptioned) {
    Open("");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Larkspan - Self Study Virtual Educator"));
    EXPECT_EQ(form->centralWidget()->size(), QSize(551, 458));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_LE((form->geometry().center() - screen.center()).manhattanLength(), 2);

    QStringList menus;
    for (QAction* menu : form->menuBar()->actions()) {
        QStringList items;
        for (QAction* item : menu->menu()->actions()) {
            items << QString(item->text()).remove(QLatin1Char('&'));
        }
        menus << QString(menu->text()).remove(QLatin1Char('&')) + ": " +
                     items.join(QLatin1String(", "));
    }
    EXPECT_EQ(menus, QStringList({"File: Exit", "Speech: Read Aloud, Voice, Rate",
                                  "Help: Basic, RollingYourOwn, AboutUsingPictures, About"}));
}

TEST_F(WindowTest, AtStartTheStudyIsShownAndNoLightIsLit) {
    Open("MATHEMATICS:\r\nQ-1 + 1\r\n");
    EXPECT_EQ(Find<QLabel>(kTitle)->text(), "MATHEMATICS:");
    EXPECT_EQ(ShownText(Find(kTextArea)), "MATHEMATICS:");
    EXPECT_EQ(Find<QComboBox>(kSpeedList)->currentText(), "8");
    const QListWidget* library = Find<QListWidget>(kLibraryList);
    ASSERT_EQ(library->count(), 2);
    EXPECT_EQ(library->item(0)->text(), "history.qna");
    EXPECT_EQ(library->item(1)->text(), "math.qna");
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_EQ(QApplication::focusWidget(), Find(kStep));
}

TEST_F(WindowTest, WhatLiesOnTopWhereControlsOverlap) {
    Open("T\r\n");
    const QWidget* client = form->centralWidget();
    const auto topAt = [&](QPoint point) { return client->childAt(point); };

    EXPECT_TRUE(IsInside(topAt({270, 150}), Find(kTextArea)));     // over Image1 and Label3
    EXPECT_TRUE(IsInside(topAt({310, 340}), Find(kLibraryList)));  // inside Frame2
    EXPECT_TRUE(IsInside(topAt({100, 320}), Find(kStep)));         // inside Frame1

    // The green light blinks by sliding under the frame and the Start button.
    Click(kStart);
    QWidget* light = Find(kRunningLight);
    light->move(53, light->y());
    EXPECT_FALSE(IsInside(topAt({57, 348}), light));
    light->move(16, light->y());
    EXPECT_EQ(topAt({20, 348}), light);
}

TEST_F(WindowTest, StepByClickAndByEnter) {
    Open("SCIENCE:\r\nQ-what is water\r\nA-h2o\r\nQ-and ice\r\n");
    Click(kStep);  // the title line: nothing new
    EXPECT_EQ(ShownText(Find(kTextArea)), "SCIENCE:");
    QTest::keyClick(Find(kStep), Qt::Key_Return);
    EXPECT_EQ(ShownText(Find(kTextArea)), Plain("QUESTION:\r\n-----------\r\nWHAT IS WATER"));
    QTest::keyClick(Find(kStep), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(ShownText(Find(kTextArea)), Plain("ANSWER:\r\n-----------\r\nH2O"));
    QTest::keyClick(Find(kStep), Qt::Key_Space);
    EXPECT_EQ(form->State().TxtCurrentListIndex, 3);

    Click(kStepBack);
    EXPECT_EQ(ShownText(Find(kTextArea)), Plain("ANSWER:\r\n-----------\r\nH2O"));
    EXPECT_EQ(form->State().TxtCurrentListIndex, 2);
}

TEST_F(WindowTest, TheTextAreaIsCentredScrollableAndReadOnly) {
    Open(
        "T\r\nQ-a question long enough to need more than one line in the text area, and more "
        "than that, so that it wraps\r\n");
    auto* area = Find<QTextEdit>(kTextArea);
    Click(kStep);
    Click(kStep);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(area->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(area->focusPolicy(), Qt::StrongFocus);

    const QString before = area->toPlainText();
    area->setFocus();
    QTest::keyClicks(area, "typed");
    QTest::keyClick(area, Qt::Key_Backspace);
    EXPECT_EQ(area->toPlainText(), before);
}

TEST_F(WindowTest, ATenMegabyteLineIsShownCutShortWithoutFreezingTheWindow) {
    Open("T\r\nQ-" + std::string(10 << 20, 'x') + "\r\n");
    Click(kStep);
    Click(kStep);
    form->centralWidget()->grab();  // lays the text out
    const QString shown = ShownText(Find(kTextArea));
    EXPECT_TRUE(shown.startsWith("QUESTION:\n-----------\nXXX"));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(shown.size(), 10001);
    EXPECT_EQ(form->State().TxtFortune.text.size(), (10u << 20) + 24);  // the record has it all
}

TEST_F(WindowTest, ATenMegabyteTitleIsShownCutShort) {
    Open("T" + std::string(10 << 20, 'x') + "\r\nQ-q\r\n");
    form->centralWidget()->grab();
    const auto* title = Find<QLabel>(kTitle);
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width());
    EXPECT_EQ(ShownText(Find(kTextArea)).size(), 10001);
    Click(kStep);
    Click(kStep);
    EXPECT_EQ(ShownText(Find(kTextArea)), Plain("QUESTION:\r\n-----------\r\nQ"));
}

TEST_F(WindowTest, TheTextAreaShowsItsColours) {
    Open("T\r\nQ-q\r\nA-a\r\n");
    auto* area = Find<QTextEdit>(kTextArea);
    const auto backAt = [&] { return area->viewport()->grab().toImage().pixelColor(5, 200); };
    EXPECT_EQ(backAt(), QColor(0, 255, 255));
    Click(kStep);
    Click(kStep);
    EXPECT_EQ(backAt(), QColor(192, 255, 255));
    EXPECT_EQ(area->palette().color(QPalette::Text), QColor(0, 0, 192));
    Click(kStep);
    EXPECT_EQ(backAt(), QColor(0, 255, 255));
}

TEST_F(WindowTest, TheSpeedListTakesOnlyItsEntriesAndRunsNothing) {
    Open("T\r\nQ-q\r\n");
    auto* speed = Find<QComboBox>(kSpeedList);
    EXPECT_FALSE(speed->isEditable());
    ASSERT_EQ(speed->count(), 14);
    EXPECT_EQ(speed->itemText(0), "60");
    EXPECT_EQ(speed->itemText(13), "1");

    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_Down);
    EXPECT_EQ(form->State().Combo1.Text(), "7");  // down: a shorter interval
    QTest::keyClick(speed, Qt::Key_Up);
    QTest::keyClick(speed, Qt::Key_Up);
    EXPECT_EQ(form->State().Combo1.Text(), "9");
    EXPECT_EQ(form->State().TxtCurrentListIndex, -1);
    EXPECT_FALSE(Timer()->isActive());
}

TEST_F(WindowTest, StartAndStopRunTheTimerAndTheLights) {
    Open("T\r\nQ-q\r\nA-a\r\n");
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setCurrentIndex(speed->findText("1"));
    Click(kStart);
    EXPECT_TRUE(Timer()->isActive());
    EXPECT_EQ(Timer()->interval(), 1000);
    EXPECT_EQ(Timer()->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(Find(kRunningLight)->isVisible());
    EXPECT_FALSE(Find(kStoppedLight)->isVisible());
    EXPECT_TRUE(
        ShownText(Find(kTextArea)).endsWith("READY.......THE STUDY WILL BEGIN IN 1 SECONDS"));

    const int timerId = Timer()->timerId();
    Tick();
    EXPECT_EQ(ShownText(Find(kTextArea)), Plain("QUESTION:\r\n-----------\r\nQ"));
    EXPECT_EQ(Find(kRunningLight)->x(), 53);
    Tick();
    EXPECT_EQ(Find(kRunningLight)->x(), 16);
    Click(kStart);  // Start while running keeps the timer's second going
    EXPECT_EQ(Timer()->timerId(), timerId);

    Click(kStopPause);
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_FALSE(Find(kRunningLight)->isVisible());
    EXPECT_TRUE(Find(kStoppedLight)->isVisible());
}

TEST_F(WindowTest, ADoubleClickLoadsAStudyAndKeepsTheInterval) {
    Open("T\r\nQ-q\r\n");
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setCurrentIndex(speed->findText("30"));
    auto* library = Find<QListWidget>(kLibraryList);

    const QRect history = library->visualItemRect(library->item(0));
    QTest::mouseClick(library->viewport(), Qt::LeftButton, {}, history.center());
    EXPECT_EQ(form->State().File1.listIndex, 0);  // a single click only selects
    EXPECT_EQ(form->State().Label2, "T");

    const QRect math = library->visualItemRect(library->item(1));
    QTest::mouseClick(library->viewport(), Qt::LeftButton, {}, math.center());
    QTest::mouseDClick(library->viewport(), Qt::LeftButton, {}, math.center());
    EXPECT_EQ(Find<QLabel>(kTitle)->text(), "MATHEMATICS:");
    EXPECT_EQ(ShownText(Find(kTextArea)), "MATHEMATICS:");
    EXPECT_EQ(form->State().List1.Count(), 4);
    EXPECT_EQ(speed->currentText(), "30");
    EXPECT_EQ(ReadFile(program / "default.ini"), ReadFile(program / "QNA" / "math.qna"));
}

TEST_F(WindowTest, RefreshListsNewStudies) {
    Open("T\r\n");
    WriteFile(program / "QNA" / "added.qna", "ADDED:\r\n");
    auto* library = Find<QListWidget>(kLibraryList);
    EXPECT_EQ(library->count(), 2);
    Click(kRefresh);
    ASSERT_EQ(library->count(), 3);
    EXPECT_EQ(library->item(0)->text(), "added.qna");
}

TEST_F(WindowTest, AnEmptyStudyDuringAutoPlayOpensOneBoxAtATime) {
    Open("T\r\nQ-q\r\n");
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setCurrentIndex(speed->findText("1"));
    Click(kStart);
    auto* library = Find<QListWidget>(kLibraryList);
    WriteFile(program / "QNA" / "empty.qna", "");
    Click(kRefresh);
    ASSERT_EQ(library->item(0)->text(), "empty.qna");
    const QPoint empty = library->visualItemRect(library->item(0)).center();
    QTest::mouseClick(library->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseDClick(library->viewport(), Qt::LeftButton, {}, empty);
    ASSERT_TRUE(form->State().List1.Empty());

    // While the box is open the timer keeps firing; those ticks must not
    // open boxes of their own behind it.
    std::vector<int> boxesOpen;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        Tick();
        Tick();
        const QWidgetList windows = QApplication::topLevelWidgets();
        boxesOpen.push_back(
            static_cast<int>(std::count_if(windows.begin(), windows.end(), [](QWidget* w) {
                return qobject_cast<QMessageBox*>(w) && w->isVisible();
            })));
        if (boxesOpen.size() == 3) {
            EXPECT_EQ(box->text(),
                      "There are no questions in the current study. Please load a study");
            box->buttons().value(0)->click();
        }
    });
    ticker.start();
    Tick();
    ticker.stop();
    EXPECT_EQ(boxesOpen, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(Timer()->isActive());  // auto-play goes on once the box is closed
}

TEST_F(WindowTest, ClosingWhileAutoPlayRunsEndsWithoutAnotherStep) {
    Open("T\r\nQ-q\r\nA-a\r\n");
    Click(kStart);
    const long cursor = form->State().TxtCurrentListIndex;
    form->close();
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_FALSE(form->isVisible());
    Tick();
    Click(kStep);
    EXPECT_EQ(form->State().TxtCurrentListIndex, cursor);
}

TEST_F(WindowTest, ExitEndsTheProgram) {
    Open("T\r\n");
    Click(kStart);
    QAction* exit = form->findChild<QAction*>("Exit");
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Timer()->isActive());
}

}  // namespace

}  // namespace larkspan
