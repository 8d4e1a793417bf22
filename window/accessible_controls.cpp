// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/accessible_controls.h"

#include <map>

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include "window/accessible_texts.h"
#include "window/controls.h"

namespace larkspan {

namespace accessible_controls {

namespace {

void Tell(QObject* about, QAccessible::Event event) {
    QAccessibleEvent told(about, event);
    QAccessible::updateAccessibility(&told);
}

QAccessible::State Hidden(QAccessible::State state) {
    state.invisible = true;
    state.offscreen = true;
    return state;
}

// What the announcer said last, as the name of an object that is never shown.
class SpokenNotice : public QWidget {
public:
    using QWidget::QWidget;
    QString words;
};

class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(SpokenNotice* notice)
        : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? static_cast<const SpokenNotice*>(widget())->words
                                      : QString();
    }
    QAccessible::State state() const override { return Hidden(QAccessibleWidget::state()); }
};

// A label that reports itself hidden while it is covered. Uncovered, it is
// replaced by a fresh one (see SetCovered).
class CoverableAccessible : public QAccessibleWidget {
public:
    CoverableAccessible(QLabel* label, QAccessible::Role role) : QAccessibleWidget(label, role) {}

    QString text(QAccessible::Text t) const override {
        QString said = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && said.isEmpty()) {
            said = static_cast<const QLabel*>(widget())->text();
        }
        return said;
    }

    QAccessible::State state() const override {
        const QAccessible::State state = QAccessibleWidget::state();
        return covered_ ? Hidden(state) : state;
    }

    bool Covered() const { return covered_; }

    void Cover() {
        covered_ = true;
        // Hidden, to the reader, as if the label itself were.
        if (widget()->isVisible()) {
            Tell(widget(), QAccessible::ObjectHide);
        }
    }

private:
    bool covered_ = false;
};

// Orca takes a combo box's value from its selected child, through the
// selection interface that Qt 6.4 does not offer, and otherwise from the
// text of a combo box without children. So the list is given no children
// and its value as its text; the open list is read by its own focus.
class SpeedListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SpeedListAccessible(QComboBox* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
    QString Value() const {
        return accessible_texts::IntervalValue(List()->currentText().toStdString());
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Value() : QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // Not List()->view(): that would build the popup before it is wanted.
        const auto* popup = List()->findChild<const QAbstractItemView*>();
        state.expanded = popup && popup->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    QStringList actionNames() const override {
        return QStringList(showMenuAction()) << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction()) {
            List()->showPopup();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

    // The value, read only: nothing to select, the caret at its start.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return Value().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Value().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

// One name in the library list. Qt's own says that the current name has the
// focus even after the focus has left the list, and offers to toggle its
// selection instead of loading it.
class StudyAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    StudyAccessible(StudyList* list, int row) : list_(list), row_(row) {}

    QListWidgetItem* Item() const { return list_ ? list_->item(row_) : nullptr; }

    bool isValid() const override { return Item() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const QListWidgetItem* item = Item();
        return item && t == QAccessible::Name ? item->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const QListWidgetItem* item = Item();
        if (!item) {
            return {};
        }
        const QRect place = list_->visualItemRect(item);
        return {list_->viewport()->mapToGlobal(place.topLeft()), place.size()};
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State state;
        const QListWidgetItem* item = Item();
        if (!item) {
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = item->isSelected();
        state.focused = list_->hasFocus() && list_->currentRow() == row_;
        if (!list_->isVisible() ||
            !list_->viewport()->rect().intersects(list_->visualItemRect(item))) {
            state = Hidden(state);
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    // The first action is the one a screen reader's command to activate an
    // item runs.
    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionDescription(const QString& name) const override {
        return name == pressAction() ? QString::fromUtf8(accessible_texts::kLoadStudy)
                                     : QAccessibleActionInterface::localizedActionDescription(name);
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && list_) {
            list_->Choose(row_);
        }
    }
    // Enter loads only the name that has the focus: no key belongs to every name.
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<StudyList> list_;
    int row_;
};

class StudyListAccessible : public QAccessibleWidget {
public:
    explicit StudyListAccessible(StudyList* list) : QAccessibleWidget(list, QAccessible::List) {
        // A name's description stands for its row: when the rows change, the
        // old ones go.
        const QAbstractItemModel* model = list->model();
        const auto forget = [this] { ForgetStudies(); };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &connections_, forget);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &connections_, forget);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &connections_, forget);
        QObject::connect(model, &QAbstractItemModel::modelReset, &connections_, forget);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &connections_, forget);
    }
    ~StudyListAccessible() override { ForgetStudies(); }

    StudyList* List() const { return static_cast<StudyList*>(widget()); }

    int childCount() const override { return List()->count(); }

    QAccessibleInterface* child(int row) const override {
        if (row < 0 || row >= childCount()) {
            return nullptr;
        }
        auto known = studies_.find(row);
        if (known == studies_.end()) {
            known = studies_
                        .emplace(row, QAccessible::registerAccessibleInterface(
                                          new StudyAccessible(List(), row)))
                        .first;
        }
        return QAccessible::accessibleInterface(known->second);
    }

    int indexOfChild(const QAccessibleInterface* study) const override {
        for (const auto& [row, id] : studies_) {
            if (QAccessible::accessibleInterface(id) == study) {
                return row;
            }
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = List()->viewport()->mapFromGlobal(QPoint(x, y));
        const QListWidgetItem* item = List()->itemAt(at);
        return item ? child(List()->row(item)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        return List()->hasFocus() ? child(List()->currentRow()) : nullptr;
    }

private:
    void ForgetStudies() {
        for (const auto& [row, id] : studies_) {
            QAccessible::deleteAccessibleInterface(id);
        }
        studies_.clear();
    }

    mutable std::map<int, QAccessible::Id> studies_;
    // Qt drops this description as the list goes, before the list's model,
    // which tells of its own end as a reset: the connections go with it.
    QObject connections_;
};

}  // namespace

// Qt makes a description of a widget the first time one is asked for, which
// can be while the widget is still being built and is only a plain QWidget.
void ReplaceQtsDescription(QAccessibleInterface* ours) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(ours->object())) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    QAccessible::registerAccessibleInterface(ours);
}

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    auto* notice = new SpokenNotice(this);
    notice_ = notice;
    setObjectName(QStringLiteral("Announcer"));
    notice_->setObjectName(QStringLiteral("AnnouncerNotice"));
    hide();
    ReplaceQtsDescription(new QAccessibleWidget(this, QAccessible::StatusBar));
    ReplaceQtsDescription(new NoticeAccessible(notice));
}

// Orca 43 speaks few things that happen away from the focus: an alert,
// notification or tooltip that shows, and a change of the focused control's
// name, description or value. The change of name or description it would
// take from the event, where Qt 6.4 sends the object instead of the new
// text, so it says nothing; and the focus is wherever the user left it
// while auto-play steps. A notification that shows is spoken wherever the
// focus is, and inside a status bar Orca says it without calling it a
// notification. Neither object ever reports itself showing, so a review of
// the window does not come upon them.
void Announcer::Announce(const QString& words) {
    if (words.isEmpty()) {
        return;
    }
    static_cast<SpokenNotice*>(notice_)->words = words;
    Tell(notice_, QAccessible::ObjectShow);
}

void DescribeAsCoverable(QLabel* label, QAccessible::Role role) {
    ReplaceQtsDescription(new CoverableAccessible(label, role));
}

void SetCovered(QLabel* label, bool covered) {
    auto* coverable =
        dynamic_cast<CoverableAccessible*>(QAccessible::queryAccessibleInterface(label));
    if (!coverable || coverable->Covered() == covered) {
        return;
    }
    if (covered) {
        coverable->Cover();
        return;
    }
    // A screen reader keeps the states it read of an object and follows only
    // its showing from Qt's events, not its visibility; one that first read
    // the label covered would go on taking it for hidden. A new description
    // is a new object to it, which it reads afresh.
    ReplaceQtsDescription(new CoverableAccessible(label, coverable->role()));
    if (label->isVisible()) {
        Tell(label, QAccessible::ObjectShow);
    }
}

void DescribeSpeedList(QComboBox* list) {
    ReplaceQtsDescription(new SpeedListAccessible(list));
}

void DescribeStudyList(StudyList* list) {
    ReplaceQtsDescription(new StudyListAccessible(list));
}

}  // namespace accessible_controls

}  // namespace larkspan
