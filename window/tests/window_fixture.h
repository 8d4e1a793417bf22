// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "picture/picture_decoder.h"
#include "testing/temp_folder.h"
#include "window/form1.h"
#include "window/form1_layout.h"

namespace larkspan {

// What a message box showed, read off the box itself.
struct ShownBox {
    QString title;
    QString text;
    QStringList buttons;
    bool hasIcon = true;
    bool buttonHasIcon = true;
    bool plainText = false;
};

// Answers every message box that opens while it lives, by reading it and
// pressing its first button, the way a user would.
class BoxCloser {
public:
    BoxCloser() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            ShownBox shown;
            shown.title = box->windowTitle();
            shown.text = box->text();
            shown.buttonHasIcon = false;
            for (QAbstractButton* button : box->buttons()) {
                shown.buttons << button->text().remove(QLatin1Char('&'));
                shown.buttonHasIcon = shown.buttonHasIcon || !button->icon().isNull();
            }
            shown.hasIcon = box->icon() != QMessageBox::NoIcon;
            shown.plainText = box->textFormat() == Qt::PlainText;
            boxes.push_back(shown);
            box->buttons().value(0)->click();
        });
        timer_.start();
    }

    std::vector<ShownBox> boxes;

private:
    QTimer timer_;
};

// The picture decoder works on threads of its own, which outlive a window
// until their decode ends. Waits until they are done and what they decoded
// has been handed over.
inline void WaitForPictureDecoding() {
    ASSERT_TRUE(QTest::qWaitFor([] { return PictureDecoder::BusyThreads() == 0; }, 30000));
    QCoreApplication::processEvents();
}

// A program folder made in code, with the window opened on it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(program / "QNA");
        WriteFile(program / "QNA" / "history.qna", "HISTORY:\r\nQ-When\r\nA-1066\r\n");
        WriteFile(program / "QNA" / "math.qna", "MATHEMATICS:\r\nQ-1 + 1\r\nA-2\r\nQ-2 + 2\r\n");
    }

    // The test's process must not end under a decoding thread.
    void TearDown() override {
        form.reset();
        WaitForPictureDecoding();
    }

    void Open(std::string_view currentStudy) {
        WriteFile(program / "default.ini", currentStudy);
        form = std::make_unique<Form1>(program.path());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    template <typename Widget = QWidget>
    Widget* Find(const char* name) const {
        auto* widget = form->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A control of the legend, such as form1_layout::kStep.
    template <typename Widget = QWidget>
    Widget* Find(const form1_layout::Control& control) const {
        return Find<Widget>(control.name);
    }

    QTimer* Timer() const { return form->findChild<QTimer*>(); }

    // One tick of Timer1, delivered the way the timer itself delivers it: a
    // stopped timer delivers none. Sent to a stopped timer anyway, a tick
    // would carry the id -1, which is the stopped timer's own, and would
    // still reach its timeout, so that a test of what a stop stops would
    // see the window tick on.
    void Tick() const {
        if (Timer()->isActive()) {
            QTimerEvent tick(Timer()->timerId());
            QCoreApplication::sendEvent(Timer(), &tick);
        }
    }

    void Click(const form1_layout::Control& control) const {
        QTest::mouseClick(Find(control), Qt::LeftButton);
    }

    TempFolder program;
    std::unique_ptr<Form1> form;
};

}  // namespace larkspan
