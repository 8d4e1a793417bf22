// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace larkspan {

// Qt's stock controls with the few habits the program relies on.

// A push button that Enter and Return press as well as Space. Qt gives a
// button outside a dialog Space alone, but the help teaches Enter.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    PushButton(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The picture area: stretches its picture to its box, is transparent without
// one, and reports a click.
class PictureView : public QLabel {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The large text area: every line centred, vertical scroll bar always there,
// read-only but focusable and selectable, so it always shows what it was told.
class CentredTextArea : public QTextEdit {
    Q_OBJECT
public:
    explicit CentredTextArea(QWidget* parent);

    // Text with CR LF (or lone CR) line breaks. Past kMostCharactersShown
    // UTF-16 units it is cut short with an ellipsis. Says whether the text
    // was new.
    bool SetText(std::string_view text);
    void SetColors(QColor back, QColor text);

private:
    std::optional<std::string> shown_;
};

// The library list. A study is chosen by a double click on its name, by
// Enter on the name that has the focus, or by the name's accessible action,
// all three in the same way; a single click only selects.
class StudyList : public QListWidget {
    Q_OBJECT
public:
    explicit StudyList(QWidget* parent);

    // Selects the name at `row` and chooses it, as a double click on it does.
    void Choose(int row);

signals:
    void chosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// The step interval list. Its arrow keys change its entry without a word to
// a screen reader, which reads an entry chosen from the open list as the
// focus comes back to it: `stepped` tells the window of the first alone.
class SpeedList : public QComboBox {
    Q_OBJECT
public:
    explicit SpeedList(QWidget* parent);

signals:
    // A key pressed on the closed list changed its entry.
    void stepped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A group frame drawn with its caption in the top border line and filled,
// so that what lies behind it (the green light when it blinks off) is
// hidden. Qt's own styles put the caption above the border, where it would
// crowd the controls placed just inside the frame's top.
class FrameBox : public QGroupBox {
    Q_OBJECT
public:
    FrameBox(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace larkspan
