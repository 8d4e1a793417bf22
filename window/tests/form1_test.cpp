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

// The face a control was designed in.
enum class Face { Sans, Arial };

// How each control reads, and whether it shows at the start.
struct PlaceCase {
    const char* name;
    form1_layout::Control control;
    QString caption;  // the words a user reads on it
    Face face;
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

// The faces that draw a design's face with its widths where the face itself
// is missing, as Linux desktops have them.
QStringList FacesOf(Face face) {
    QStringList faces = {"Liberation Sans", "Arimo"};
    if (face == Face::Sans) {
        faces << "MS Sans Serif"
              << "Microsoft Sans Serif";
    } else {
        faces << "Arial";
    }
    return faces;
}

class ControlPlaceTest : public WindowTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ControlPlaceTest, SitsWhereDesignedWithItsCaptionAndFont) {
    const PlaceCase& c = GetParam();
    Open("T\r\n");
    const QWidget* widget = Find(c.control);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), PixelRect(c.control.place));
    const QFontInfo used(widget->font());
    EXPECT_TRUE(FacesOf(c.face).contains(used.family())) << used.family().toStdString();
    EXPECT_DOUBLE_EQ(used.pointSizeF(), c.points);
    EXPECT_EQ(used.bold(), c.bold);
    EXPECT_EQ(widget->isVisible(), c.visible);
    EXPECT_EQ(CaptionOf(widget), c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Legend, ControlPlaceTest,
    ::testing::Values(
        PlaceCase{"step_back", kStepBack, "<<", Face::Sans, 8.25, true, true},
        PlaceCase{"library_list", kLibraryList, "", Face::Sans, 8.25, false, true},
        PlaceCase{"stop_pause", kStopPause, "Stop/Pause", Face::Sans, 8.25, false, true},
        PlaceCase{"start", kStart, "Start", Face::Sans, 8.25, false, true},
        PlaceCase{"speed_list", kSpeedList, "", Face::Sans, 8.25, false, true},
        PlaceCase{"step", kStep, "Step", Face::Sans, 8.25, false, true},
        PlaceCase{"studies_frame", kStudiesFrame, "Studies (Double Click To Load a New Study)",
                  Face::Sans, 8.25, false, true},
        PlaceCase{"refresh_in_its_frame", kRefresh, "Refresh", Face::Sans, 8.25, false, true},
        PlaceCase{"speed_frame", kSpeedFrame, "Speed  And Control:", Face::Sans, 8.25, false, true},
        PlaceCase{"text_area", kTextArea, "", Face::Arial, 14.25, false, true},
        PlaceCase{"picture", kPicture, "", Face::Sans, 8.25, false, true},
        PlaceCase{"credit_notice", kCreditNotice, QString::fromStdString(CreditNotice()),
                  Face::Sans, 8.25, true, true},
        PlaceCase{"running_light", kRunningLight, "", Face::Sans, 8.25, false, false},
        PlaceCase{"stopped_light", kStoppedLight, "", Face::Sans, 8.25, false, false},
        PlaceCase{"title_shows_the_first_line", kTitle, "T", Face::Sans, 12, true, true},
        PlaceCase{"no_picture_notice", kNoPictureNotice,
                  "The Image Requested in this study is not available. Please check the study "
                  "file for the location of the picture file. You may now continue with the study",
                  Face::Sans, 18, true, true}),
    RowName());

bool Contains(const QWidget* outer, const QWidget* inner) {
    return outer->geometry().contains(inner->geometry());
}

TEST_F(WindowTest, TheControlsLieWhereAUserLooksForThem) {
    Open("T\r\n");
    const QWidget* client = form->centralWidget();
    for (const QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(client->rect().contains(control->geometry()))
            << control->objectName().toStdString();
    }
    EXPECT_EQ(Find(kRefresh)->parentWidget(), Find(kStudiesFrame));
    EXPECT_TRUE(Find(kStudiesFrame)->rect().contains(Find(kRefresh)->geometry()));

    // The text area covers the picture area, and a picture the notice that
    // says it is not available.
    EXPECT_TRUE(Contains(Find(kTextArea), Find(kPicture)));
    EXPECT_TRUE(Contains(Find(kPicture), Find(kNoPictureNotice)));
    EXPECT_LE(Find(kTitle)->geometry().bottom(), Find(kTextArea)->geometry().top());

    // Below the text area, the two frames side by side, and the credit below
    // them.
    const QRect speed = Find(kSpeedFrame)->geometry();
    const QRect studies = Find(kStudiesFrame)->geometry();
    EXPECT_GT(speed.top(), Find(kTextArea)->geometry().bottom());
    EXPECT_LT(speed.right(), studies.left());
    EXPECT_GT(Find(kCreditNotice)->geometry().top(), std::max(speed.bottom(), studies.bottom()));

    // The controls of auto-play in their frame, none over another; the
    // lights left of it, at the height of Start.
    const std::vector<const QWidget*> controls = {Find(kStep), Find(kStart), Find(kSpeedList),
                                                  Find(kStopPause), Find(kStepBack)};
    for (const QWidget* control : controls) {
        EXPECT_TRUE(Contains(Find(kSpeedFrame), control)) << control->objectName().toStdString();
        for (const QWidget* other : controls) {
            EXPECT_TRUE(control == other || !control->geometry().intersects(other->geometry()))
                << control->objectName().toStdString() << " " << other->objectName().toStdString();
        }
    }
    EXPECT_TRUE(Contains(Find(kStudiesFrame), Find(kLibraryList)));
    for (const QWidget* light : {Find(kRunningLight), Find(kStoppedLight)}) {
        EXPECT_LT(light->geometry().right(), speed.left());
        EXPECT_LE(Find(kStart)->geometry().top(), light->geometry().top());
        EXPECT_GE(Find(kStart)->geometry().bottom(), light->geometry().bottom());
    }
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
            if (!item->isSeparator()) {
                items << QString(item->text()).remove(QLatin1Char('&'));
            }
        }
        menus << QString(menu->text()).remove(QLatin1Char('&')) + ": " +
                     items.join(QLatin1String(", "));
    }
    EXPECT_EQ(menus,
              QStringList(
                  {QString::fromUtf8("File: Open\u2026, Open Library Folder, Import\u2026, Exit"),
                   "View: Zoom In, Zoom Out, Actual Size", "Speech: Read Aloud, Voice, Rate",
                   QString::fromUtf8("Review: Review Due Cards, Progress\u2026, Desired Retention, "
                                     "New Cards a Day\u2026"),
                   "Help: Basic, RollingYourOwn, AboutUsingPictures, User Guide, About"}));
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
    const auto topAt = [&](const QWidget* control) {
        return client->childAt(control->geometry().center());
    };

    EXPECT_TRUE(IsInside(topAt(Find(kPicture)), Find(kTextArea)));
    EXPECT_TRUE(IsInside(topAt(Find(kNoPictureNotice)), Find(kTextArea)));
    EXPECT_TRUE(IsInside(topAt(Find(kLibraryList)), Find(kLibraryList)));
    EXPECT_TRUE(IsInside(topAt(Find(kStep)), Find(kStep)));

    // The green light blinks by sliding under the frame and the Start
    // button.
    Click(kStart);
    const QWidget* light = Find(kRunningLight);
    EXPECT_EQ(topAt(light), light);
    Tick();
    EXPECT_TRUE(Contains(Find(kSpeedFrame), light));
    EXPECT_FALSE(IsInside(topAt(light), light));
    Tick();
    EXPECT_EQ(topAt(light), light);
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

TEST_F(WindowTest, AfterStopPauseATickChangesNothing) {
    Open("T\r\nQ-q\r\nA-a\r\n");
    Click(kStart);
    Tick();
    Click(kStopPause);
    const QPoint light = Find(kRunningLight)->pos();
    const int countdown = form->State().TxtCountdown;
    const long cursor = form->State().TxtCurrentListIndex;
    Tick();
    EXPECT_EQ(Find(kRunningLight)->pos(), light);
    EXPECT_EQ(form->State().TxtCountdown, countdown);
    EXPECT_EQ(form->State().TxtCurrentListIndex, cursor);
}

TEST_F(WindowTest, ClosingWhileAutoPlayRunsEndsWithoutAnotherStep) {
    Open("T\r\nQ-q\r\nA-a\r\n");
    Click(kStart);
    const long cursor = form->State().TxtCurrentListIndex;
    form->close();
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_FALSE(form->isVisible());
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
