// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <algorithm>
#include <vector>

#include <QAccessible>
#include <QString>
#include <QStringList>

#include "window/tests/window_fixture.h"

namespace larkspan {

// What the window told assistive technology: about which object (and which
// of its children, or -1), what, and for an object that showed, the name it
// had then.
struct Told {
    const QObject* about;
    int child;
    QAccessible::Event event;
    QString name;
};

// Where the bridge built into the test program writes what it is told,
// while a test records.
extern std::vector<Told>* recording;

inline QAccessibleInterface* Accessible(const QObject* object) {
    return QAccessible::queryAccessibleInterface(const_cast<QObject*>(object));
}

// The name a screen reader says for a control: its own, or that of the
// label it names as its label.
inline QString SpokenName(const QWidget* widget) {
    QAccessibleInterface* control = Accessible(widget);
    const auto labels = control->relations(QAccessible::Label);
    if (!labels.isEmpty()) {
        return labels.first().first->text(QAccessible::Name);
    }
    return control->text(QAccessible::Name);
}

// Seen by a screen reader: neither hidden nor out of view.
inline bool Shown(const QObject* object) {
    const QAccessible::State state = Accessible(object)->state();
    return !state.invisible && !state.offscreen;
}

class AccessibilityTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        recording = &told;
    }
    void TearDown() override {
        recording = nullptr;
        WindowTest::TearDown();
    }

    // The events told about the control called `name`, in order.
    std::vector<QAccessible::Event> ToldAbout(const form1_layout::Control& name) const {
        const QWidget* control = Find(name);
        std::vector<QAccessible::Event> events;
        for (const Told& t : told) {
            if (t.about == control) {
                events.push_back(t.event);
            }
        }
        return events;
    }

    bool NameToldAbout(const form1_layout::Control& name) const {
        const auto events = ToldAbout(name);
        return std::find(events.begin(), events.end(), QAccessible::NameChanged) != events.end();
    }

    // The names of the lights a screen reader finds shown.
    QStringList ShownLights() const {
        QStringList shown;
        for (const form1_layout::Control& light :
             {form1_layout::kRunningLight, form1_layout::kStoppedLight}) {
            if (Shown(Find(light))) {
                shown << SpokenName(Find(light));
            }
        }
        return shown;
    }

    // What the window said of its own accord since recording began or was
    // cleared, in order.
    QStringList Announced() const {
        const QWidget* notice = Find("AnnouncerNotice");
        QStringList said;
        for (const Told& t : told) {
            if (t.about == notice && t.event == QAccessible::ObjectShow) {
                said << t.name;
            }
        }
        return said;
    }

    std::vector<Told> told;
};

}  // namespace larkspan
