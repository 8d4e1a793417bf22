// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/speech_service.h"

#include <algorithm>
#include <mutex>

#include <QLocale>
#include <QSemaphore>
#include <QThread>

namespace larkspan {

using namespace std::chrono_literals;

namespace {

// How long the program's end waits for the thread to leave the service.
constexpr unsigned long kLeavesWithinMs = 2000;
// A moment of silence reaches the sound server within this, or none is
// there: on a busy machine the voice takes a second to start.
constexpr auto kSoundsWithin = 5s;

// The language the user reads, which a study is most likely written in.
// The C locale of a bare session names none; its messages are English.
QLocale UserLocale() {
    const QLocale user;
    return user.language() == QLocale::C ? QLocale(QLocale::English) : user;
}

// speech-dispatcher names a language as "en-US"; QLocale reads "en_US".
QLocale LocaleOf(const EngineVoice& voice) {
    return QLocale(QString::fromStdString(voice.language).replace(QLatin1Char('-'), u'_'));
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
// engine. What the engine reports from threads of its own is queued to
// this one.
class SpeechWorker : public QObject {
public:
    SpeechWorker(std::shared_ptr<SpeechLink> link, SpeechService::EngineMaker makeEngine)
        : link_(std::move(link)), makeEngine_(std::move(makeEngine)) {}
    ~SpeechWorker() override { Close(); }

    void Start(const QString& wanted, double rate) {
        engine_ = makeEngine_ ? makeEngine_() : nullptr;
        if (!engine_) {
            return Unavailable(SpeechService::WhyUnavailable());
        }
        // Reaches the service: a second or two.
        const std::string why = engine_->Open({
            .begun = [](SpeechEngine::MessageId) {},
            .ended = [this](SpeechEngine::MessageId id) { Queue([this, id] { Ended(id); }); },
            .lost = [this] { Queue([this] { Lost(); }); },
        });
        if (!why.empty()) {
            return Unavailable(QString::fromStdString(why));
        }
        const QStringList names = FindVoices();
        if (names.isEmpty()) {
            return Unavailable(QStringLiteral("No voice is installed for the %1 language.")
                                   .arg(QLocale::languageToString(UserLocale().language())));
        }
        const QString voice = names.contains(wanted) ? wanted : DefaultVoice(names);
        engine_->SetVoice(voice.toStdString());
        SetRate(rate);
        if (!engine_->Sounds(kSoundsWithin)) {
            return Unavailable(QStringLiteral(
                "speech-dispatcher found no sound server to speak into, so nothing it says can "
                "be heard."));
        }
        usable_ = true;
        link_->Tell([names, voice](SpeechService& service) { service.WorkerReady(names, voice); });
    }

    void Say(quint64 serial, const QString& words) {
        if (!usable_) {
            return Fail(lost_ ? kEnded : QStringLiteral("The speech service cannot be reached."));
        }
        // Words not yet said end here, rather than run on under the new.
        if (current_) {
            engine_->Cancel();
        }
        const SpeechEngine::MessageId id = engine_->Say(words.toStdString());
        if (id < 0) {
            current_.reset();
            return Fail(QStringLiteral("The speech service did not take the words."));
        }
        current_ = Said{serial, id};
        link_->Tell([serial](SpeechService& service) { service.WorkerTook(serial); });
    }

    void Stop() {
        if (usable_ && current_) {
            engine_->Cancel();
        }
        current_.reset();
    }

    void Close() {
        Stop();
        usable_ = false;
        if (engine_) {
            engine_->Close();
            engine_.reset();
        }
    }

    void SetVoice(const QString& name) {
        if (usable_) {
            engine_->SetVoice(name.toStdString());
        }
    }

    void SetRate(double rate) {
        if (engine_) {
            engine_->SetRate(std::clamp(static_cast<int>(rate * 100), -100, 100));
        }
    }

private:
    struct Said {
        quint64 serial;              // the window's
        SpeechEngine::MessageId id;  // the service's
    };

    inline static const QString kEnded = QStringLiteral("The speech service has ended.");

    template <typename Call>
    void Queue(Call call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    }

    // Ends of words that were cut for newer ones name another message.
    void Ended(SpeechEngine::MessageId id) {
        if (current_ && current_->id == id) {
            const quint64 serial = current_->serial;
            current_.reset();
            link_->Tell([serial](SpeechService& service) { service.WorkerFinished(serial); });
        }
    }

    void Lost() {
        lost_ = true;
        usable_ = false;
        current_.reset();
        Fail(kEnded);
    }

    void Fail(const QString& why) {
        link_->Tell([why](SpeechService& service) { service.WorkerFailed(why); });
    }

    void Unavailable(const QString& why) {
        link_->Tell([why](SpeechService& service) { service.WorkerUnavailable(why); });
    }

    // The voices of the user's language in every country, sorted by name.
    // espeak-ng offers each of its voices in a hundred variants, listed as
    // "voice+variant"; a menu of them all would run to hundreds of entries
    // of the same few voices, so only the voices themselves are offered.
    QStringList FindVoices() {
        const QLocale::Language language = UserLocale().language();
        QStringList names;
        for (const EngineVoice& voice : engine_->Voices()) {
            const QString name = QString::fromStdString(voice.name);
            if (LocaleOf(voice).language() == language && !name.contains(QLatin1Char('+'))) {
                names << name;
                territories_.insert({name, LocaleOf(voice).territory()});
            }
        }
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return QString::localeAwareCompare(a, b) < 0;
        });
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }

    // The first voice of the user's own country, else of the language.
    QString DefaultVoice(const QStringList& names) const {
        const QLocale::Territory territory = UserLocale().territory();
        const auto own = std::find_if(names.begin(), names.end(), [&](const QString& name) {
            const auto found = territories_.find(name);
            return found != territories_.end() && found->second == territory;
        });
        return own != names.end() ? *own : names.front();
    }

    const std::shared_ptr<SpeechLink> link_;
    const SpeechService::EngineMaker makeEngine_;
    std::unique_ptr<SpeechEngine> engine_;
    std::map<QString, QLocale::Territory> territories_;
    bool usable_ = false;
    bool lost_ = false;
    std::optional<Said> current_;  // the words being said
};

namespace {

SpeechService::EngineMaker& MakerOfNewServices() {
    static SpeechService::EngineMaker maker;
    return maker;
}

SpeechClock*& ClockOfNewServices() {
    static SpeechClock* clock = nullptr;
    return clock;
}

}  // namespace

void SpeechService::UseInNewServices(EngineMaker makeEngine, SpeechClock* clock) {
    MakerOfNewServices() = std::move(makeEngine);
    ClockOfNewServices() = MakerOfNewServices() ? clock : nullptr;
}

SpeechService::SpeechService(QObject* parent)
    : SpeechService(MakerOfNewServices() ? MakerOfNewServices() : EngineMaker(MakeSpeechEngine),
                    ClockOfNewServices() ? *ClockOfNewServices() : SpeechClock::Desktop(), parent) {
}

SpeechService::SpeechService(EngineMaker makeEngine, SpeechClock& clock, QObject* parent)
    : QObject(parent),
      makeEngine_(std::move(makeEngine)),
      answering_(
          clock,
          [this] { WorkerUnavailable(QStringLiteral("The speech service does not answer.")); }),
      taking_(clock,
              [this] { WorkerFailed(QStringLiteral("The speech service stopped answering.")); }),
      saying_(clock,
              [this] { WorkerFailed(QStringLiteral("The speech service stopped answering.")); }) {}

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
    return QString::fromStdString(WhySpeechEngineIsUnavailable());
}

void SpeechService::Start(const QString& voice, double rate) {
    if (thread_) {
        return;
    }
    link_ = std::make_shared<SpeechLink>();
    link_->service = this;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("Speech"));
    worker_ = new SpeechWorker(link_, makeEngine_);
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    answering_.Start(kAnswersWithin);
    Post([voice, rate](SpeechWorker& worker) { worker.Start(voice, rate); });
}

void SpeechService::Say(const QString& words) {
    if (gone_) {
        return;
    }
    ++serial_;
    saying_.Stop();
    saysWithin_ = kSaysWithinAtLeast + kSaysWithinPerCharacter * words.size();
    Post([serial = serial_, words](SpeechWorker& worker) { worker.Say(serial, words); });
    if (ready_) {
        taking_.Start(kTakesWordsWithin);
    } else {
        pending_ = kTakesWordsWithin;  // counted once the service has answered
    }
}

void SpeechService::Stop() {
    // The end of what is silenced now is none of the next words'.
    ++serial_;
    taking_.Stop();
    saying_.Stop();
    pending_.reset();
    Post([](SpeechWorker& worker) { worker.Stop(); });
}

void SpeechService::Close(std::chrono::milliseconds within) {
    if (!worker_ || gone_) {
        return;
    }
    Stop();
    gone_ = true;
    answering_.Stop();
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
    answering_.Stop();
    ready_ = true;
    if (pending_) {
        taking_.Start(*std::exchange(pending_, std::nullopt));
    }
    emit Ready(voices, voice);
}

void SpeechService::WorkerUnavailable(const QString& why) {
    if (gone_) {
        return;
    }
    gone_ = true;
    answering_.Stop();
    taking_.Stop();
    saying_.Stop();
    emit Unavailable(why);
}

// The service has the words: from now on they take as long as they take to
// say.
void SpeechService::WorkerTook(quint64 serial) {
    if (serial == serial_ && !gone_ && taking_.Running()) {
        taking_.Stop();
        saying_.Start(saysWithin_);
    }
}

void SpeechService::WorkerFinished(quint64 serial) {
    // An end that comes after newer words were given is the end of older
    // words, cut short or said while the newer were on their way.
    if (serial == serial_ && !gone_) {
        taking_.Stop();
        saying_.Stop();
        emit Finished();
    }
}

void SpeechService::WorkerFailed(const QString& why) {
    if (!gone_) {
        taking_.Stop();
        saying_.Stop();
        emit Failed(why);
    }
}

}  // namespace larkspan
