// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;

namespace larkspan {

class StudyList;

// What the window tells assistive technology beyond what Qt's own
// descriptions of its controls say: where those say too little (the speed
// list's value, the library list's action), too much (a label behind the
// text area) or nothing (a step).
namespace accessible_controls {

// Makes `ours` the description that assistive technology gets of its
// object from now on, in place of the one Qt made, if any.
void ReplaceQtsDescription(QAccessibleInterface* ours);

// Tells a screen reader, unasked and without moving the focus, what an event
// changed: the card a step shows, that auto-play runs or stopped.
class Announcer : public QWidget {
public:
    explicit Announcer(QWidget* parent);

    // Says `words` now; nothing for empty words.
    void Announce(const QString& words);

    // The object whose showing carries the words, as its name.
    QWidget* Notice() const { return notice_; }

private:
    QWidget* notice_;
};

// A label or picture that other controls can lie over: while they cover it,
// it tells assistive technology that it is hidden, as it is to the eye.
void DescribeAsCoverable(QLabel* label, QAccessible::Role role);
void SetCovered(QLabel* label, bool covered);

// The speed list gives its entry as its value with its unit ("8 seconds"),
// the way Orca reads a combo box without children.
void DescribeSpeedList(QComboBox* list);

// The library list's names, each with the action that chooses it and a
// focused state only while the list has the focus.
void DescribeStudyList(StudyList* list);

}  // namespace accessible_controls

}  // namespace larkspan
