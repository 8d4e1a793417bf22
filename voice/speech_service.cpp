// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/speech_service.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <QLocale>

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

// The ways between the window's thread and the speech thread: the calls
// for the speech thread, which it takes in turn, and what it tells the
// window, which the window takes in at its next event. Each way is a queue
// under one lock, so that what is handed over is seen whole on the other
// side. The window's end cuts the way back before it lets the thread go,
// so that nothing is ever told to a service that has gone.
struct SpeechLink {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void(SpeechWorker&)>> calls;
    std::deque<std::function<void(SpeechService&)>> told;
    SpeechService* service = nullptr;
    bool leaving = false;  // the thread is to leave once its calls are done
    bool left = false;     // it has
    bool closed = false;   // it has left the service

    void Post(std::function<void(SpeechWorker&)> call) {
        const std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
        changed.notify_all();
    }

    template <typename Call>
    void Tell(Call call) {
        const std::lock_guard lock(mutex);
        if (service) {
            told.push_back(std::move(call));
            // By name: the call event carries nothing of ours.
            QMetaObject::invokeMethod(service, "TakeTold", Qt::QueuedConnection);
        }
    }
};

// Lives on the speech thread and is the only one there to touch the
// engine. What the engine reports from threads of its own is queued to
// this one, with the window's calls.
class SpeechWorker {
public:
    SpeechWorker(std::shared_ptr<SpeechLink> link, SpeechService::EngineMaker makeEngine)
        : link_(std::move(link)), makeEngine_(std::move(makeEngine)) {}
    ~SpeechWorker() { Close(); }

    // Takes the calls in turn until the window lets the thread go.
    static void Run(std::shared_ptr<SpeechLink> link, SpeechService::EngineMaker makeEngine) {
        {
            SpeechWorker worker(link, std::move(makeEngine));
            for (;;) {
                std::unique_lock lock(link->mutex);
                link->changed.wait(lock, [&] { return link->leaving || !link->calls.empty(); });
                if (link->calls.empty()) {
                    break;
                }
                const std::function<void(SpeechWorker&)> call = std::move(link->calls.front());
                link->calls.pop_front();
                lock.unlock();
                call(worker);
            }
        }
        const std::lock_guard lock(link->mutex);
        link->left = true;
        link->changed.notify_all();
    }

    void Start(const QString& wanted, double rate) {
        engine_ = makeEngine_ ? makeEngine_() : nullptr;
        if (!engine_) {
            return Unavailable(SpeechService::WhyUnavailable());
        }
        // Reaches the service: a second or two.
        const std::string why = engine_->Open({
            .begun = [](SpeechEngine::MessageId) {},
            .ended =
                [link = link_](SpeechEngine::MessageId id) {
                    link->Post([id](SpeechWorker& worker) { worker.Ended(id); });
                },
            .lost = [link = link_] { link->Post([](SpeechWorker& worker) { worker.Lost(); }); },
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
    if (!link_) {
        return;
    }
    std::unique_lock lock(link_->mutex);
    link_->service = nullptr;
    link_->leaving = true;
    link_->changed.notify_all();
    // A service that hangs holds the thread in a call; it is left to end
    // with the program rather than hold the program's end.
    if (link_->changed.wait_for(lock, std::chrono::milliseconds(kLeavesWithinMs),
                                [this] { return link_->left; })) {
        lock.unlock();
        thread_.join();
    } else {
        lock.unlock();
        thread_.detach();
    }
}

QString SpeechService::WhyUnavailable() {
    return QString::fromStdString(WhySpeechEngineIsUnavailable());
}

void SpeechService::Start(const QString& voice, double rate) {
    if (link_) {
        return;
    }
    link_ = std::make_shared<SpeechLink>();
    link_->service = this;
    thread_ = std::thread(&SpeechWorker::Run, link_, makeEngine_);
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
    if (!link_ || gone_) {
        return;
    }
    Stop();
    gone_ = true;
    answering_.Stop();
    Post([link = link_](SpeechWorker& worker) {
        worker.Close();
        const std::lock_guard lock(link->mutex);
        link->closed = true;
        link->changed.notify_all();
    });
    std::unique_lock lock(link_->mutex);
    (void)link_->changed.wait_for(lock, within, [this] { return link_->closed; });
}

void SpeechService::SetVoice(const QString& name) {
    Post([name](SpeechWorker& worker) { worker.SetVoice(name); });
}

void SpeechService::SetRate(double rate) {
    Post([rate](SpeechWorker& worker) { worker.SetRate(rate); });
}

void SpeechService::Post(std::function<void(SpeechWorker&)> call) {
    if (link_) {
        link_->Post(std::move(call));
    }
}

void SpeechService::TakeTold() {
    std::deque<std::function<void(SpeechService&)>> told;
    {
        const std::lock_guard lock(link_->mutex);
        told.swap(link_->told);
    }
    for (const auto& each : told) {
        each(*this);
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
