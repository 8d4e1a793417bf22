// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/controls.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>

#include "lettering/qt_text.h"
#include "stepping/display_text.h"

namespace larkspan {

PushButton::PushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void PushButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

PictureView::PictureView(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) {
        emit clicked();
    }
}

CentredTextArea::CentredTextArea(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Like a text box, a word longer than a line is broken where the line ends.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    document()->setDefaultTextOption(option);
}

bool CentredTextArea::SetText(std::string_view text) {
    // Setting the same text again would lose the user's selection and scroll.
    if (shown_ == text) {
        return false;
    }
    shown_ = text;
    setPlainText(ToDisplayText(text, kMostCharactersShown));
    return true;
}

void CentredTextArea::SetColors(QColor back, QColor text) {
    // The text colour belongs to the area, the back colour to the part that
    // shows the text: a change of card colour then repaints only that part,
    // not the scroll bar beside it. And only for a real change.
    if (palette().color(QPalette::Text) != text) {
        QPalette colors = palette();
        colors.setColor(QPalette::Text, text);
        setPalette(colors);
    }
    if (viewport()->palette().color(QPalette::Base) != back) {
        QPalette colors = viewport()->palette();
        colors.setColor(QPalette::Base, back);
        viewport()->setPalette(colors);
    }
}

StudyList::StudyList(QWidget* parent) : QListWidget(parent) {
    // Not QAbstractItemView::activated: with a style that opens items on a
    // single click it would load a study when the user only meant to pick it.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit chosen(row(item)); });
}

void StudyList::Choose(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    setCurrentRow(row);
    emit chosen(row);
}

void StudyList::keyPressEvent(QKeyEvent* event) {
    // The name that has the focus is the one a screen reader has just read,
    // whether or not it is selected yet.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        Choose(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void StudyList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // Qt tells assistive technology that the list has the focus, but not
    // which name in it, until the name changes; and it tells of the list
    // only once this has returned, which a screen reader then takes for
    // the focus instead of the name. So the name is told after it.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus() && currentRow() >= 0) {
            QAccessibleEvent focused(this, QAccessible::Focus);
            focused.setChild(currentRow());
            QAccessible::updateAccessibility(&focused);
        }
    });
}

SpeedList::SpeedList(QWidget* parent) : QComboBox(parent) {}

void SpeedList::keyPressEvent(QKeyEvent* event) {
    const int before = currentIndex();
    QComboBox::keyPressEvent(event);
    if (currentIndex() != before) {
        emit stepped();
    }
}

FrameBox::FrameBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
    setAutoFillBackground(true);
}

void FrameBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height() / 2;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, line, -1, -1));

    const int captionLeft = 6;
    const QRect caption(captionLeft, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter, title());
}

}  // namespace larkspan
