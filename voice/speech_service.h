// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <QObject>
#include <QString>
#include <QStringList>

#include "voice/speech_clock.h"
#include "voice/speech_engine.h"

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
    using EngineMaker = std::function<std::unique_ptr<SpeechEngine>()>;

    // A service that has not taken words within this does not answer: it
    // takes them at once, before it says anything.
    static constexpr std::chrono::milliseconds kTakesWordsWithin{2000};
    // Nor one that has not said them within this: the slowest voice says
    // some seven characters a second, four and a margin leave room for any.
    static constexpr std::chrono::milliseconds kSaysWithinAtLeast{10'000};
    static constexpr std::chrono::milliseconds kSaysWithinPerCharacter{250};
    // Nor one that has not answered within this after it was asked for:
    // reaching it takes two seconds on a busy machine.
    static constexpr std::chrono::milliseconds kAnswersWithin{30'000};

    // The build's engine, on the desktop's clock, or what UseInNewServices
    // gave.
    explicit SpeechService(QObject* parent = nullptr);
    // The tests' engine and clock.
    SpeechService(EngineMaker makeEngine, SpeechClock& clock, QObject* parent = nullptr);
    ~SpeechService() override;

    // Why nothing can be said at all, as far as is known without reaching
    // the service: empty when it is worth trying.
    static QString WhyUnavailable();

    // For the window's tests: the engine and clock of every service made
    // from now on by the constructor without them; an empty maker brings the
    // build's engine and the desktop's clock back.
    static void UseInNewServices(EngineMaker makeEngine, SpeechClock* clock);

    // Reaches the service in the background, the first time only. `voice`
    // names the voice wanted, `rate` runs from -1 (slowest) to 1.
    void Start(const QString& voice, double rate);
    bool Started() const { return link_ != nullptr; }

    // Says `words` in place of whatever is still being said.
    void Say(const QString& words);
    // Silences whatever is being said or still waits to be.
    void Stop();
    // Silences the service and leaves it, waiting up to `within` for that
    // to be done, for a program about to end: the service speaks on after its
    // client has gone. Nothing is said after this.
    void Close(std::chrono::milliseconds within);
    void SetVoice(const QString& name);
    void SetRate(double rate);

    // Whether the service has taken the words given last and is saying
    // them: they are then given as long as they take to say, not the short
    // while a service has to take them.
    bool SayingWords() const { return saying_.Running(); }

signals:
    // The service answers: the voices of the user's language, by name, and
    // the one that speaks.
    void Ready(const QStringList& voices, const QString& voice);
    // The service cannot be had: nothing will be said in this run.
    void Unavailable(const QString& why);
    // The words given last have been said to their end, or cut short by
    // another client's speech.
    void Finished();
    // The service failed while it spoke or was about to.
    void Failed(const QString& why);

private slots:
    // Takes in what the speech thread has told since it was last asked.
    void TakeTold();

private:
    friend class SpeechWorker;
    friend struct SpeechLink;
    void Post(std::function<void(SpeechWorker&)> call);
    void WorkerReady(const QStringList& voices, const QString& voice);
    void WorkerUnavailable(const QString& why);
    void WorkerTook(quint64 serial);
    void WorkerFinished(quint64 serial);
    void WorkerFailed(const QString& why);

    EngineMaker makeEngine_;
    std::shared_ptr<SpeechLink> link_;  // to the speech thread, once started
    std::thread thread_;
    quint64 serial_ = 0;  // of the words given last
    // The service's deadlines are kept here, on the window's thread: a
    // service that hangs holds the thread that calls it, and would hold any
    // deadline kept there.
    Deadline answering_;  // from Start until the service answers
    Deadline taking_;     // from Say until the service has taken the words
    Deadline saying_;     // from then until it has said them
    std::optional<std::chrono::milliseconds> pending_;  // Say's, before the service answered
    std::chrono::milliseconds saysWithin_{0};           // the words given last
    bool ready_ = false;
    bool gone_ = false;  // unavailable: whatever it says later is not heard
};

}  // namespace larkspan
