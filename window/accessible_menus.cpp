// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/accessible_menus.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "window/accessible_controls.h"

namespace larkspan {

namespace {

// An item's text as it is read: "&&" is an ampersand, a lone "&" marks the
// letter that follows.
QString WithoutMarker(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        plain += text[i];
    }
    return plain;
}

// The letter that "&" marks in an item's text, upper case; empty for none.
QString MarkedLetter(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&') {
                return text[i + 1].toUpper();
            }
            ++i;
        }
    }
    return {};
}

class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // `owner` is the menu bar or menu that shows the item.
    MenuItemAccessible(QAction* action, QWidget* owner) : action_(action), owner_(owner) {}

    bool isValid() const override { return action_ && owner_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(owner_);
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && action_->menu()
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int childCount() const override { return action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return WithoutMarker(action_->text());
            case QAccessible::Accelerator:
                return action_->shortcut().toString(QKeySequence::NativeText);
            // What the item does, and for a disabled one why it cannot: the
            // Speech items say so in their status tips.
            case QAccessible::Description:
                return action_->statusTip();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        QRect place;
        if (const auto* bar = qobject_cast<const QMenuBar*>(owner_)) {
            place = bar->actionGeometry(action_);
        } else if (const auto* menu = qobject_cast<const QMenu*>(owner_)) {
            place = menu->actionGeometry(action_);
        }
        return place.isNull() ? place : place.translated(owner_->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override {
        return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!owner_->isVisible() || !action_->isVisible()) {
            state.invisible = true;
        }
        QAction* active = nullptr;
        if (const auto* bar = qobject_cast<const QMenuBar*>(owner_)) {
            active = bar->activeAction();
        } else if (const auto* menu = qobject_cast<const QMenu*>(owner_)) {
            active = menu->activeAction();
        }
        state.focused = active == action_;
        state.disabled = action_->isSeparator() || !action_->isEnabled();
        state.checked = action_->isChecked();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override {
        if (action_->isSeparator()) {
            return {};
        }
        return {action_->menu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString& name) override {
        if (!action_->isEnabled()) {
            return;
        }
        if (name == pressAction()) {
            action_->trigger();
        } else if (name == showMenuAction()) {
            if (action_->menu()->isVisible()) {
                action_->menu()->hide();
            } else if (auto* bar = qobject_cast<QMenuBar*>(owner_)) {
                bar->setActiveAction(action_);
            } else if (auto* menu = qobject_cast<QMenu*>(owner_)) {
                menu->setActiveAction(action_);
            }
        }
    }

    // In AT-SPI's form, "mnemonic;sequence;shortcut" (ATK's
    // atk_action_get_keybinding): the key that chooses the item while it is
    // in view, the keys that reach it from anywhere in the window, and the
    // shortcut. Qt joins the list with ";".
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction() && name != showMenuAction()) {
            return {};
        }
        const QString letter = MarkedLetter(action_->text());
        QString mnemonic = letter;
        QString sequence;
        if (qobject_cast<const QMenuBar*>(owner_)) {
            // A menu of the menu bar opens with Alt and its letter, wherever
            // the focus is in the window.
            if (!letter.isEmpty()) {
                mnemonic = sequence = QKeySequence(Qt::ALT | QKeySequence(letter)[0].key())
                                          .toString(QKeySequence::NativeText);
            }
        } else if (const auto* menu = qobject_cast<const QMenu*>(owner_)) {
            const QString way = WayTo(menu);
            if (!way.isEmpty() && !letter.isEmpty()) {
                sequence = way + u':' + letter;
            }
        }
        const QString shortcut = action_->shortcut().toString(QKeySequence::NativeText);
        if (mnemonic.isEmpty() && sequence.isEmpty() && shortcut.isEmpty()) {
            return {};
        }
        return {mnemonic, sequence, shortcut};
    }

private:
    // The keys that open `menu` from the menu bar, colon-separated; empty when
    // some menu on the way has no letter, or the menu hangs from no menu bar.
    static QString WayTo(const QMenu* menu) {
        const QAction* opener = menu->menuAction();
        for (QObject* shower : opener->associatedObjects()) {
            if (qobject_cast<QMenuBar*>(shower)) {
                const QString letter = MarkedLetter(opener->text());
                return letter.isEmpty() ? QString()
                                        : QKeySequence(Qt::ALT | QKeySequence(letter)[0].key())
                                              .toString(QKeySequence::NativeText);
            }
            if (auto* parent = qobject_cast<QMenu*>(shower); parent && parent != menu) {
                const QString way = WayTo(parent);
                const QString letter = MarkedLetter(opener->text());
                return way.isEmpty() || letter.isEmpty() ? QString() : way + u':' + letter;
            }
        }
        return {};
    }

    QPointer<QAction> action_;
    QPointer<QWidget> owner_;
};

void DescribeItems(QWidget* owner) {
    for (QAction* action : owner->actions()) {
        accessible_controls::ReplaceQtsDescription(new MenuItemAccessible(action, owner));
        if (QMenu* menu = action->menu()) {
            DescribeItems(menu);
        }
    }
}

}  // namespace

void DescribeMenuItems(QMenuBar* menuBar) {
    DescribeItems(menuBar);
}

}  // namespace larkspan
