// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <QProxyStyle>
#include <QStyleFactory>

#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

// Some desktop styles put an icon on every standard dialog button, a check
// mark on OK.
class ButtonIconStyle : public QProxyStyle {
public:
    ButtonIconStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

class MessageBoxStyleTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        previousStyle_ = QApplication::style()->name();
        QApplication::setStyle(new ButtonIconStyle);
    }
    void TearDown() override { QApplication::setStyle(previousStyle_); }

private:
    QString previousStyle_;
};

TEST_F(MessageBoxStyleTest, ABoxHasItsTextAndAPlainOkButtonWhateverTheStyle) {
    Open("");
    BoxCloser closer;
    for (const char* item : {"Basic", "About"}) {
        form->findChild<QAction*>(QString::fromLatin1(item))->trigger();
    }
    Click(kStep);  // "NO STUDY QUESTIONS:"
    ASSERT_EQ(closer.boxes.size(), 3u);
    for (const ShownBox& box : closer.boxes) {
        EXPECT_EQ(box.buttons, QStringList{"OK"}) << box.title.toStdString();
        EXPECT_FALSE(box.hasIcon) << box.title.toStdString();
        EXPECT_FALSE(box.buttonHasIcon) << box.title.toStdString();
    }
}

}  // namespace

}  // namespace larkspan
