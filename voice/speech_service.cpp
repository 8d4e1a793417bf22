// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/speech_service.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include <QHash>
#include <QLocale>
#include <QSemaphore>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <QVoice>

namespace larkspan {

using namespace std::chrono_literals;

namespace {

// A service that has not answered within this after it was asked for
// does not answer: reaching it takes two seconds on a busy machine.
constexpr auto kAnswersWithin = 30s;
// Nor one that has not said its words within this: the slowest voice says
// some seven characters a second, four and a margin leave room for any.
constexpr auto kSaysWithinAtLeast = 10s;
constexpr auto kSaysWithinPerCharacter = 250ms;
// Qt tells no utterance from another: when words are cut short for new
// ones, the end of the old comes a few milliseconds before the new begin.
// An end that no beginning follows within this is the end of the new.
constexpr auto kEndSettlesWithin = 250ms;
// How long the program's end waits for the thread to leave the service.
constexpr unsigned long kLeavesWithinMs = 2000;

// The language the user reads, which a study is most likely written in.
// The C locale of a bare session names none; its messages are English.
QLocale UserLocale() {
    const QLocale user;
    return user.language() == QLocale::C ? QLocale(QLocale::English) : user;
}

// espeak-ng offers each of its voices in a hundred variants, listed as
// "voice+variant"; a menu of them all would run to hundreds of entries of
// the same few voices, so only the voices themselves are offered.
bool IsVariantOfAnother(const QString& name, const QHash<QString, QVoice>& voices) {
    const qsizetype plus = name.indexOf(QLatin1Char('+'));
    return plus > 0 && voices.contains(name.left(plus));
}

}  // namespace

// The one way back from the service's thread to the window's. The window's
// end cuts it before it waits for the thread, so that nothing is ever told
// to a service that has gone.
struct SpeechLink {
    std::mutex mutex;
    SpeechService* service;

    template <typename Call>
    void Tell(Call call) {
        const std::lock_guard lock(mutex);
        if (service) {
            QMetaObject::invokeMethod(
                service, [service = service, call = std::move(call)] { call(*service); },
                Qt::QueuedConnection);
        }
    }
};

// Lives on the service's thread and is the only one there to touch the
// service. Qt's speech-dispatcher engine reports its states from a thread of
// its own, queued to this one.
class SpeechWorker : public QObject {
public:
    explicit SpeechWorker(std::shared_ptr<SpeechLink> link) : link_(std::move(link)) {}

    void Start(const QString& wanted, double rate) {
        speech_ = new QTextToSpeech(this);  // reaches the service: a second or two
        if (speech_->engine().isEmpty() ||
            speech_->errorReason() == QTextToSpeech::ErrorReason::Initialization) {
            const QString why = speech_->errorString();
            link_->Tell([why](SpeechService& service) {
                service.WorkerUnavailable(why.isEmpty() ? SpeechService::WhyUnavailable() : why);
            });
            return;
        }
        QStringList names = FindVoices();
        if (names.isEmpty()) {
            const QString why = QStringLiteral("No voice is installed for the %1 language.")
                                    .arg(QLocale::languageToString(UserLocale().language()));
            link_->Tell([why](SpeechService& service) { service.WorkerUnavailable(why); });
            return;
        }
        const QString voice = voices_.contains(wanted) ? wanted : DefaultVoice(names);
        speech_->setVoice(voices_.value(voice));
        speech_->setRate(rate);
        connect(speech_, &QTextToSpeech::stateChanged, this, &SpeechWorker::StateChanged);
        connect(speech_, &QTextToSpeech::errorOccurred, this,
                [this](QTextToSpeech::ErrorReason, const QString& why) { Fail(why); });
        settling_.setSingleShot(true);
        connect(&settling_, &QTimer::timeout, this, [this] {
            const quint64 said = std::exchange(current_, 0);
            link_->Tell([said](SpeechService& service) { service.WorkerFinished(said); });
        });
        usable_ = true;
        link_->Tell([names, voice](SpeechService& service) { service.WorkerReady(names, voice); });
    }

    void Say(quint64 serial, const QString& words) {
        if (!usable_) {
            return;
        }
        // Words not yet begun would otherwise wait their turn behind the old.
        if (current_ != 0) {
            speech_->stop();
        }
        current_ = serial;
        begun_ = false;
        settling_.stop();
        speech_->say(words);
    }

    void Stop() {
        if (usable_ && current_ != 0) {
            speech_->stop();
        }
        current_ = 0;
        settling_.stop();
    }

    // Leaves the service: Qt's engine closes its connection as it goes.
    void Close() {
        Stop();
        usable_ = false;
        delete std::exchange(speech_, nullptr);
    }

    void SetVoice(const QString& name) {
        if (usable_ && voices_.contains(name)) {
            speech_->setVoice(voices_.value(name));
        }
    }

    void SetRate(double rate) {
        if (usable_) {
            speech_->setRate(rate);
        }
    }

private:
    // The voices of the user's language in every country, sorted by name.
    QStringList FindVoices() {
        const QLocale::Language language = UserLocale().language();
        for (const QLocale& locale : speech_->availableLocales()) {
            if (locale.language() != language) {
                continue;
            }
            speech_->setLocale(locale);
            for (const QVoice& voice : speech_->availableVoices()) {
                voices_.insert(voice.name(), voice);
            }
        }
        QStringList names;
        for (auto it = voices_.cbegin(); it != voices_.cend(); ++it) {
            if (!IsVariantOfAnother(it.key(), voices_)) {
                names << it.key();
            }
        }
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return QString::localeAwareCompare(a, b) < 0;
        });
        return names;
    }

    // The first voice of the user's own country, else of the language.
    QString DefaultVoice(const QStringList& names) const {
        const QLocale::Territory territory = UserLocale().territory();
        const auto own = std::find_if(names.begin(), names.end(), [&](const QString& name) {
            return voices_.value(name).locale().territory() == territory;
        });
        return own != names.end() ? *own : names.front();
    }

    void StateChanged(QTextToSpeech::State state) {
        if (current_ == 0) {
            return;
        }
        if (state == QTextToSpeech::Speaking) {
            begun_ = true;
            settling_.stop();
        } else if (state == QTextToSpeech::Ready && begun_) {
            settling_.start(kEndSettlesWithin);
        }
    }

    void Fail(const QString& why) {
        current_ = 0;
        settling_.stop();
        link_->Tell([why](SpeechService& service) { service.WorkerFailed(why); });
    }

    const std::shared_ptr<SpeechLink> link_;
    QTextToSpeech* speech_ = nullptr;
    bool usable_ = false;
    QHash<QString, QVoice> voices_;
    QTimer settling_{this};
    quint64 current_ = 0;  // the words being said; 0 for none
    bool begun_ = false;
};

// The window's deadlines are its own: a service that hangs holds the
// thread that calls it, and would hold any deadline kept there.
SpeechService::SpeechService(QObject* parent) : QObject(parent) {
    answering_.setSingleShot(true);
    connect(&answering_, &QTimer::timeout, this,
            [this] { WorkerUnavailable(QStringLiteral("The speech service does not answer.")); });
    saying_.setSingleShot(true);
    connect(&saying_, &QTimer::timeout, this,
            [this] { WorkerFailed(QStringLiteral("The speech service stopped answering.")); });
}

SpeechService::~SpeechService() {
    if (!thread_) {
        return;
    }
    {
        const std::lock_guard lock(link_->mutex);
        link_->service = nullptr;
    }
    thread_->quit();
    // A service that hangs holds the thread in a call; it is left to end
    // with the program rather than hold the program's end.
    if (thread_->wait(kLeavesWithinMs)) {
        delete thread_;
    }
}

QString SpeechService::WhyUnavailable() {
    if (QTextToSpeech::availableEngines().isEmpty()) {
        return QStringLiteral(
            "No speech service is installed: Read Aloud speaks through speech-dispatcher, "
            "with a voice such as espeak-ng.");
    }
    return {};
}

void SpeechService::Start(const QString& voice, double rate) {
    if (thread_) {
        return;
    }
    link_ = std::make_shared<SpeechLink>();
    link_->service = this;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("Speech"));
    worker_ = new SpeechWorker(link_);
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    answering_.start(kAnswersWithin);
    Post([voice, rate](SpeechWorker& worker) { worker.Start(voice, rate); });
}

void SpeechService::Say(const QString& words) {
    if (gone_) {
        return;
    }
    ++serial_;
    Post([serial = serial_, words](SpeechWorker& worker) { worker.Say(serial, words); });
    const std::chrono::milliseconds within =
        kSaysWithinAtLeast + kSaysWithinPerCharacter * words.size();
    if (ready_) {
        saying_.start(within);
    } else {
        pending_ = within;  // counted once the service has answered
    }
}

void SpeechService::Stop() {
    // The end of what is silenced now is none of the next words'.
    ++serial_;
    saying_.stop();
    pending_.reset();
    Post([](SpeechWorker& worker) { worker.Stop(); });
}

void SpeechService::Close(std::chrono::milliseconds within) {
    if (!worker_ || gone_) {
        return;
    }
    Stop();
    gone_ = true;
    answering_.stop();
    const auto done = std::make_shared<QSemaphore>();
    Post([done](SpeechWorker& worker) {
        worker.Close();
        done->release();
    });
    (void)done->tryAcquire(1, static_cast<int>(within.count()));
}

void SpeechService::SetVoice(const QString& name) {
    Post([name](SpeechWorker& worker) { worker.SetVoice(name); });
}

void SpeechService::SetRate(double rate) {
    Post([rate](SpeechWorker& worker) { worker.SetRate(rate); });
}

void SpeechService::Post(std::function<void(SpeechWorker&)> call) {
    if (worker_) {
        QMetaObject::invokeMethod(
            worker_, [worker = worker_, call = std::move(call)] { call(*worker); },
            Qt::QueuedConnection);
    }
}

// What the service's thread says is heard only while the service has not
// been given up on.
void SpeechService::WorkerReady(const QStringList& voices, const QString& voice) {
    if (gone_) {
        return;
    }
    answering_.stop();
    ready_ = true;
    if (pending_) {
        saying_.start(*std::exchange(pending_, std::nullopt));
    }
    emit Ready(voices, voice);
}

void SpeechService::WorkerUnavailable(const QString& why) {
    if (gone_) {
        return;
    }
    gone_ = true;
    answering_.stop();
    saying_.stop();
    emit Unavailable(why);
}

void SpeechService::WorkerFinished(quint64 serial) {
    if (serial == serial_ && !gone_) {
        saying_.stop();
        emit Finished();
    }
}

void SpeechService::WorkerFailed(const QString& why) {
    if (!gone_) {
        saying_.stop();
        emit Failed(why);
    }
}

}  // namespace larkspan
