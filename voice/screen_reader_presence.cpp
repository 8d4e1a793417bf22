// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/screen_reader_presence.h"

#include <memory>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace larkspan {

namespace {

constexpr int kAskEveryMs = 2000;
constexpr int kAnswersWithinMs = 1000;

const QString kBus = QStringLiteral("org.a11y.Bus");
const QString kBusPath = QStringLiteral("/org/a11y/bus");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// Calls `answered` with the reply to `call` on `bus` once it comes; a bus
// that is not there answers with an error.
template <typename Answered>
void AskAsync(QDBusConnection bus, const QDBusMessage& call, QObject* context, Answered answered) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswersWithinMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, answered](QDBusPendingCallWatcher*) {
                         watcher->deleteLater();
                         answered(watcher->reply());
                     });
}

QVariant Unwrapped(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

}  // namespace

ScreenReaderPresence::ScreenReaderPresence(bool watching, QObject* parent) : QObject(parent) {
    if (!watching) {
        return;
    }
    again_.setInterval(kAskEveryMs);
    connect(&again_, &QTimer::timeout, this, &ScreenReaderPresence::Ask);
    again_.start();
    Ask();
}

void ScreenReaderPresence::Ask() {
    // A session without a bus has no screen reader that could hear us.
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected() || asking_) {
        return;
    }
    asking_ = true;
    QDBusMessage status =
        QDBusMessage::createMethodCall(kBus, kBusPath, kProperties, QStringLiteral("Get"));
    status << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
    AskAsync(session, status, this, [this](const QDBusMessage& reply) {
        Update(Unwrapped(reply).toBool(), registered_);
        AskRegistry();
    });
}

// The applications registered with the accessibility bus, each asked its
// name: Orca registers as "orca".
void ScreenReaderPresence::AskRegistry() {
    if (!accessibilityBus_) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("GetAddress")),
            QDBus::Block, kAnswersWithinMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            asking_ = false;
            return;
        }
        accessibilityBus_ = QDBusConnection::connectToBus(reply.arguments().constFirst().toString(),
                                                          QStringLiteral("larkspan-presence"));
    }
    if (!accessibilityBus_->isConnected()) {
        accessibilityBus_.reset();
        asking_ = false;
        return;
    }
    const QDBusConnection bus = *accessibilityBus_;
    AskAsync(bus,
             QDBusMessage::createMethodCall(kRegistry, kRoot, kAccessible,
                                            QStringLiteral("GetChildren")),
             this, [this, bus](const QDBusMessage& reply) {
                 QList<std::pair<QString, QString>> children;
                 if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                     const QDBusArgument listed =
                         qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
                     listed.beginArray();
                     while (!listed.atEnd()) {
                         QString service;
                         QDBusObjectPath path;
                         listed.beginStructure();
                         listed >> service >> path;
                         listed.endStructure();
                         children.append({service, path.path()});
                     }
                     listed.endArray();
                 }
                 if (children.isEmpty()) {
                     Update(enabled_, false);
                     asking_ = false;
                     return;
                 }
                 auto left = std::make_shared<qsizetype>(children.size());
                 auto found = std::make_shared<bool>(false);
                 for (const auto& [service, path] : children) {
                     QDBusMessage name = QDBusMessage::createMethodCall(service, path, kProperties,
                                                                        QStringLiteral("Get"));
                     name << kAccessible << QStringLiteral("Name");
                     AskAsync(bus, name, this, [this, left, found](const QDBusMessage& answer) {
                         *found = *found || Unwrapped(answer).toString().compare(
                                                QStringLiteral("orca"), Qt::CaseInsensitive) == 0;
                         if (--*left == 0) {
                             Update(enabled_, *found);
                             asking_ = false;
                         }
                     });
                 }
             });
}

void ScreenReaderPresence::Update(bool enabled, bool registered) {
    const bool was = Running();
    enabled_ = enabled;
    registered_ = registered;
    if (Running() != was) {
        emit Changed(Running());
    }
}

}  // namespace larkspan
