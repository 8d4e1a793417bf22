// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

namespace larkspan {

// Whether a screen reader runs, as the desktop's accessibility bus tells:
// the session's status says so (org.a11y.Status's ScreenReaderEnabled, which
// GNOME sets when it starts one), or an Orca has registered with the bus, as
// one started by hand does. Asked without waiting, at start and every few
// seconds after, since a screen reader may start or stop at any time.
class ScreenReaderPresence : public QObject {
    Q_OBJECT
public:
    // `watching`: whether a screen reader could hear the program at all;
    // on a platform without assistive technology, such as Qt's offscreen
    // one, none runs as far as the program is concerned, and none is asked.
    explicit ScreenReaderPresence(bool watching, QObject* parent = nullptr);

    bool Running() const { return enabled_ || registered_; }

signals:
    void Changed(bool running);

private:
    void Ask();
    void AskRegistry();
    void Update(bool enabled, bool registered);

    QTimer again_;
    std::optional<QDBusConnection> accessibilityBus_;
    bool enabled_ = false;
    bool registered_ = false;
    bool asking_ = false;
};

}  // namespace larkspan
