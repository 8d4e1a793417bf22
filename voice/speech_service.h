// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QThread;

namespace larkspan {

class SpeechWorker;
struct SpeechLink;

// The desktop's speech service. Reaching it takes a second or two and a
// service that hangs would hang whoever waits on it, so it is driven from a
// thread of its own: every call here returns at once, and what the service
// does comes back as signals on the window's thread.
class SpeechService : public QObject {
    Q_OBJECT
public:
    explicit SpeechService(QObject* parent = nullptr);
    ~SpeechService() override;

    // Why nothing can be said at all, as far as is known without reaching
    // the service: empty when it is worth trying.
    static QString WhyUnavailable();

    // Reaches the service in the background, the first time only. `voice`
    // names the voice wanted, `rate` runs from -1 (slowest) to 1.
    void Start(const QString& voice, double rate);
    bool Started() const { return worker_ != nullptr; }

    // Says `words` in place of whatever is still being said.
    void Say(const QString& words);
    // Silences whatever is being said or still waits to be.
    void Stop();
    // Silences the service and leaves it, waiting up to `within` for that
    // to be done, for a program about to end: the service speaks on after its
    // client has gone, and its library's reader keeps a lock on the stream
    // it reads, which the C library's flush at the end would wait on for
    // good. Nothing is said after this.
    void Close(std::chrono::milliseconds within);
    void SetVoice(const QString& name);
    void SetRate(double rate);

signals:
    // The service answers: the voices of the user's language, by name, and
    // the one that speaks.
    void Ready(const QStringList& voices, const QString& voice);
    // The service cannot be had: nothing will be said in this run.
    void Unavailable(const QString& why);
    // The words given last have been said to their end.
    void Finished();
    // The service failed while it spoke or was about to.
    void Failed(const QString& why);

private:
    friend class SpeechWorker;
    void Post(std::function<void(SpeechWorker&)> call);
    void WorkerReady(const QStringList& voices, const QString& voice);
    void WorkerUnavailable(const QString& why);
    void WorkerFinished(quint64 serial);
    void WorkerFailed(const QString& why);

    std::shared_ptr<SpeechLink> link_;
    QThread* thread_ = nullptr;
    SpeechWorker* worker_ = nullptr;
    quint64 serial_ = 0;                                // of the words given last
    QTimer answering_;                                  // from Start until the service answers
    QTimer saying_;                                     // from Say until the words have been said
    std::optional<std::chrono::milliseconds> pending_;  // Say's, before the service answered
    bool ready_ = false;
    bool gone_ = false;  // unavailable: whatever it says later is not heard
};

}  // namespace larkspan
