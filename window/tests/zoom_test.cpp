// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/zoom.h"

#include <cmath>
#include <cstdlib>

#include <QAccessible>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextEdit>

#include "testing/row_name.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

constexpr const Control* kEveryControl[] = {
    &kNoPictureNotice, &kTitle,      &kStoppedLight, &kRunningLight, &kCreditNotice, &kPicture,
    &kTextArea,        &kSpeedFrame, &kStudiesFrame, &kRefresh,      &kStep,         &kSpeedList,
    &kStart,           &kStopPause,  &kLibraryList,  &kStepBack};

TEST(ZoomStepsTest, GoUpAndDownByStepsAndStayWithinTheirRange) {
    EXPECT_EQ(zoom::Larger(100), 125);
    EXPECT_EQ(zoom::Larger(300), 300);
    EXPECT_EQ(zoom::Smaller(125), 100);
    EXPECT_EQ(zoom::Smaller(100), 100);
    // What a settings file holds may be anything.
    EXPECT_EQ(zoom::Step(160), 150);
    EXPECT_EQ(zoom::Step(0), 100);
    EXPECT_EQ(zoom::Step(-200), 100);
    EXPECT_EQ(zoom::Step(301), 100);
}

class ZoomTest : public WindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Open("MATHEMATICS:\r\nQ-1 + 1\r\nA-2\r\n");
    }

    QAction* Item(const char* name) const { return Find<QAction>(name); }

    // Zooms as the View menu does, and lets the controls lay out their
    // parts, as they do before the window is next painted.
    void Zoom(int percent) {
        form->SetZoom(percent);
        QCoreApplication::processEvents();
    }

    // The client area as the screen shows it, without the menu bar, whose
    // height follows its face's rather than the design's.
    QImage Client() const { return form->centralWidget()->grab().toImage(); }
};

TEST_P(ZoomTest, EveryControlIsPlacedAndSizedInProportion) {
    const int percent = GetParam();
    Zoom(percent);
    for (const Control* control : kEveryControl) {
        const QRect designed = PixelRect(control->place);
        const QRect expected{
            zoom::Pixels(designed.x(), percent), zoom::Pixels(designed.y(), percent),
            zoom::Pixels(designed.width(), percent), zoom::Pixels(designed.height(), percent)};
        EXPECT_EQ(Find(*control)->geometry(), expected) << control->name;
    }
    EXPECT_EQ(form->centralWidget()->size(),
              QSize(zoom::Pixels(TwipsToPixels(kClientWidth), percent),
                    zoom::Pixels(TwipsToPixels(kClientHeight), percent)));
    EXPECT_DOUBLE_EQ(Find(kTextArea)->font().pointSizeF(), kTextAreaPointSize * percent / 100);
    EXPECT_DOUBLE_EQ(Find(kTitle)->font().pointSizeF(),
                     form1_layout::kTitlePointSize * percent / 100);
    EXPECT_DOUBLE_EQ(Find(kStep)->font().pointSizeF(), kDefaultPointSize * percent / 100);
    // The parts a style draws grow with their control: the scroll bar keeps
    // its share of the text area.
    const auto* area = Find<QTextEdit>(kTextArea);
    EXPECT_NEAR(
        area->verticalScrollBar()->width(),
        zoom::Pixels(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent), percent), 1);
}

TEST_P(ZoomTest, ScreenReadersAreToldWhereEachControlNowIs) {
    const int percent = GetParam();
    Zoom(percent);
    for (const Control* control : kEveryControl) {
        QWidget* widget = Find(*control);
        if (!widget->isVisible()) {
            continue;
        }
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(described, nullptr) << control->name;
        EXPECT_EQ(described->rect(), QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()))
            << control->name;
    }
}

TEST_P(ZoomTest, ThePictureAndTheLightsGrowAndTheLightBlinksAsFar) {
    const int percent = GetParam();
    Zoom(percent);
    Click(kStart);
    const int left = Find(kRunningLight)->x();
    Tick();
    const int moved = Find(kRunningLight)->x();
    EXPECT_EQ(std::abs(moved - left), std::abs(zoom::Pixels(TwipsToPixels(800), percent) -
                                               zoom::Pixels(TwipsToPixels(240), percent)));
    const QPixmap light = Find<QLabel>(kRunningLight)->pixmap();
    EXPECT_EQ(light.size(), Find(kRunningLight)->size());
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ZoomTest, ::testing::ValuesIn(zoom::kSteps),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "at_" + std::to_string(info.param) + "_percent";
                         });

class ZoomItemsTest : public ZoomTest {};

TEST_F(ZoomItemsTest, TheViewMenuGoesByStepsAndBackToTheDesignedWindow) {
    const QImage designed = Client();
    EXPECT_FALSE(Item("ZoomOut")->isEnabled());
    EXPECT_FALSE(Item("ActualSize")->isEnabled());
    Item("ZoomIn")->trigger();
    EXPECT_EQ(form->Zoom(), 125);
    EXPECT_TRUE(Item("ZoomOut")->isEnabled());
    for (int i = 0; i < 10; ++i) {
        Item("ZoomIn")->trigger();
    }
    EXPECT_EQ(form->Zoom(), 300);
    EXPECT_FALSE(Item("ZoomIn")->isEnabled());
    Item("ZoomOut")->trigger();
    EXPECT_EQ(form->Zoom(), 250);
    Item("ActualSize")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Zoom(), 100);
    // Back at actual size, the window is the one designed, to the pixel.
    EXPECT_EQ(Client(), designed);
}

TEST_F(ZoomItemsTest, TheKeysAreTheDesktopsZoomKeys) {
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(form->Zoom(), 125);
    QTest::keyClick(form.get(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(form->Zoom(), 150);
    QTest::keyClick(form.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(form->Zoom(), 125);
    QTest::keyClick(form.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(form->Zoom(), 100);
}

// The zoom comes back at the next start, kept among whatever else the
// settings file holds; anything not understood there is Actual Size.
TEST_F(WindowTest, TheZoomIsKeptForTheNextStart) {
    WriteFile(program / "settings.ini", "# mine\r\nread-aloud=off\r\n");
    Open("MATHEMATICS:\r\nQ-1 + 1\r\n");
    form->SetZoom(150);
    EXPECT_EQ(ReadFile(program / "settings.ini"), "# mine\r\nread-aloud=off\r\nzoom=150\r\n");
    form.reset();
    Open("MATHEMATICS:\r\nQ-1 + 1\r\n");
    EXPECT_EQ(form->Zoom(), 150);
    EXPECT_EQ(Find(kStep)->geometry(), zoom::Rect(PixelRect(kStep.place), 150));
    EXPECT_TRUE(Find<QAction>("ActualSize")->isEnabled());
    for (const char* kept : {"zoom=1000", "zoom=big", "zoom=-5"}) {
        form.reset();
        WriteFile(program / "settings.ini", std::string(kept) + "\n");
        Open("MATHEMATICS:\r\nQ-1 + 1\r\n");
        EXPECT_EQ(form->Zoom(), 100) << kept;
    }
}

// What differs between the window at 200% and the window at 100% drawn
// twice as large is where text is set: a face at twice its size is hinted
// on its own, not doubled. Everything else lies where it did.
TEST_F(ZoomItemsTest, AtTwiceTheSizeTheWindowIsTheDesignedOneTwiceAsLarge) {
    const QImage designed = Client().convertToFormat(QImage::Format_RGB32);
    Zoom(200);
    const QImage zoomed = Client().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(zoomed.size(), designed.size() * 2);
    const QImage doubled =
        designed.scaled(zoomed.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    long differing = 0;
    for (int y = 0; y < zoomed.height(); ++y) {
        for (int x = 0; x < zoomed.width(); ++x) {
            const QColor a = QColor::fromRgb(zoomed.pixel(x, y));
            const QColor b = QColor::fromRgb(doubled.pixel(x, y));
            const int distance = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                 std::abs(a.blue() - b.blue());
            differing += distance > 3 * 64;
        }
    }
    const double share = static_cast<double>(differing) / (zoomed.width() * zoomed.height());
    EXPECT_LT(share, 0.03) << differing << " pixels differ";
}

}  // namespace

}  // namespace larkspan
