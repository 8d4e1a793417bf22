// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/accessible_menus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "window/accessible_controls.h"
#include "window/accessible_texts.h"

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
            // Speech items say so in their status tips. An item that opens
            // a menu says so, as no role that Qt 6.4 tells a screen reader
            // of does.
            case QAccessible::Description:
                if (action_->statusTip().isEmpty() && action_->menu() &&
                    qobject_cast<const QMenu*>(owner_)) {
                    return QString::fromUtf8(accessible_texts::kSubmenu);
                }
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

    // Qt 6.4 tells a screen reader neither that an item can be checked nor
    // of a check menu item: a check box or a radio button in a menu is what
    // a screen reader reads with its state, checked or not.
    QAccessible::Role role() const override {
        if (action_->isSeparator()) {
            return QAccessible::Separator;
        }
        if (action_->isCheckable()) {
            const QActionGroup* group = action_->actionGroup();
            return group && group->exclusionPolicy() != QActionGroup::ExclusionPolicy::None
                       ? QAccessible::RadioButton
                       : QAccessible::CheckBox;
        }
        return QAccessible::MenuItem;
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
        state.checkable = action_->isCheckable();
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

// The description of `action` in `owner`: ours, made now for an item added
// since the menus were described (the voices, once the service lists them).
QAccessibleInterface* ItemIn(QWidget* owner, QAction* action) {
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(action);
    if (dynamic_cast<MenuItemAccessible*>(known)) {
        return known;
    }
    auto* ours = new MenuItemAccessible(action, owner);
    accessible_controls::ReplaceQtsDescription(ours);
    return ours;
}

// A menu whose items may be check boxes and radio buttons: Qt's own takes
// any child but a plain item or a separator for none of its own, and a
// screen reader then drops the item as gone.
class MenuAccessible : public QAccessibleWidget {
public:
    explicit MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QMenu* Menu() const { return static_cast<QMenu*>(widget()); }

    int childCount() const override { return static_cast<int>(Menu()->actions().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = Menu()->actions();
        return index >= 0 && index < actions.size() ? ItemIn(Menu(), actions[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(
                           Menu()->actions().indexOf(qobject_cast<QAction*>(child->object())))
                     : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QAction* action = Menu()->actionAt(Menu()->mapFromGlobal(QPoint(x, y)));
        return action && !action->isSeparator() ? ItemIn(Menu(), action) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        QAction* active = Menu()->activeAction();
        return active ? ItemIn(Menu(), active) : nullptr;
    }

    QString text(QAccessible::Text t) const override {
        const QString said = QAccessibleWidget::text(t);
        return said.isEmpty() && t == QAccessible::Name ? Menu()->windowTitle() : said;
    }

    // The item that opens it, as Qt's own has it.
    QAccessibleInterface* parent() const override {
        QAction* opener = Menu()->menuAction();
        QList<QObject*> owners = opener->associatedObjects();
        owners.prepend(Menu()->parentWidget());
        for (QObject* owner : owners) {
            auto* shower = qobject_cast<QWidget*>(owner);
            if ((qobject_cast<QMenu*>(owner) || qobject_cast<QMenuBar*>(owner)) &&
                shower->actions().contains(opener)) {
                return ItemIn(shower, opener);
            }
        }
        return QAccessibleWidget::parent();
    }
};

void DescribeItems(QWidget* owner) {
    if (auto* menu = qobject_cast<QMenu*>(owner)) {
        accessible_controls::ReplaceQtsDescription(new MenuAccessible(menu));
    }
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
