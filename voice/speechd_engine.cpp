// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// speech-dispatcher through its own C library rather than through Qt's
// plugin for it: the plugin speaks at a screen reader's priority, so that the
// screen reader's words wait behind a card, and it silences every client's
// speech where it means its own. Here the words go at the priority of text,
// which a screen reader's messages cut short, and a cut cancels this
// connection's messages only. Each event names its message, so the end of
// words that were cut is never taken for the end of the words after them.

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <libspeechd.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <signal.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "voice/speech_engine.h"

namespace larkspan {

namespace {

// The library calls back with a message's id and its client's, and nothing
// of the caller's own: each connection finds its engine by its client id.
class SpeechdEngine;
std::mutex registryMutex;
std::map<std::size_t, SpeechdEngine*>& Registry() {
    static std::map<std::size_t, SpeechdEngine*> engines;
    return engines;
}

// A moment of silence, which a voice hands to the sound server as sound.
constexpr const char* kSilence = "<speak><break time=\"50ms\"/></speak>";

class SpeechdEngine final : public SpeechEngine {
public:
    ~SpeechdEngine() override { Close(); }

    std::string Open(Events events) override {
        // A write to a service that has gone raises SIGPIPE, which would end
        // the program; blocked on this thread, and on the library's reader
        // that it starts, the write fails instead.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        events_ = std::move(events);
        char* error = nullptr;
        connection_ = spd_open2("larkspan", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        if (!connection_) {
            std::string why = "speech-dispatcher cannot be reached";
            why += error ? std::string(": ") + error : std::string(".");
            std::free(error);
            return why;
        }
        client_ = static_cast<std::size_t>(spd_get_client_id(connection_));
        {
            const std::lock_guard lock(registryMutex);
            Registry()[client_] = this;
        }
        connection_->callback_begin = &SpeechdEngine::Begun;
        connection_->callback_end = &SpeechdEngine::Ended;
        connection_->callback_cancel = &SpeechdEngine::Ended;
        spd_set_notification_on(connection_, SPD_BEGIN);
        spd_set_notification_on(connection_, SPD_END);
        spd_set_notification_on(connection_, SPD_CANCEL);
        WatchConnection();
        return {};
    }

    std::vector<EngineVoice> Voices() override {
        std::vector<EngineVoice> voices;
        if (lost_) {
            return voices;
        }
        SPDVoice** listed = spd_list_synthesis_voices(connection_);
        for (SPDVoice** voice = listed; voice && *voice; ++voice) {
            voices.push_back({(*voice)->name ? (*voice)->name : "",
                              (*voice)->language ? (*voice)->language : ""});
        }
        free_spd_voices(listed);
        return voices;
    }

    void SetVoice(const std::string& name) override {
        if (!lost_) {
            spd_set_synthesis_voice(connection_, name.c_str());
        }
    }

    void SetRate(int rate) override {
        if (!lost_) {
            spd_set_voice_rate(connection_, rate);
        }
    }

    bool Sounds(std::chrono::milliseconds within) override {
        if (lost_) {
            return false;
        }
        std::unique_lock lock(mutex_);
        probing_ = true;
        probeEnded_.clear();
        lock.unlock();
        spd_set_data_mode(connection_, SPD_DATA_SSML);
        const MessageId probe = spd_say(connection_, SPD_TEXT, kSilence);
        spd_set_data_mode(connection_, SPD_DATA_TEXT);
        lock.lock();
        const bool ended = probe >= 0 && ended_.wait_for(lock, within, [&] {
            return lost_ || probeEnded_.contains(probe);
        }) && !lost_;
        probing_ = false;
        return ended;
    }

    MessageId Say(const std::string& words) override {
        return lost_ ? -1 : spd_say(connection_, SPD_TEXT, words.c_str());
    }

    bool Cancel() override { return !lost_ && spd_cancel(connection_) == 0; }

    void Close() override {
        if (watcher_.joinable()) {
            const std::uint64_t one = 1;
            (void)::write(stop_, &one, sizeof one);
            watcher_.join();
            ::close(stop_);
            ::close(watched_);
        }
        if (!connection_) {
            return;
        }
        {
            const std::lock_guard lock(registryMutex);
            Registry().erase(client_);
        }
        spd_close(std::exchange(connection_, nullptr));
    }

private:
    static void Begun(std::size_t message, std::size_t client, SPDNotificationType) {
        const std::lock_guard lock(registryMutex);
        if (const auto found = Registry().find(client); found != Registry().end()) {
            found->second->Tell(static_cast<MessageId>(message), false);
        }
    }

    static void Ended(std::size_t message, std::size_t client, SPDNotificationType) {
        const std::lock_guard lock(registryMutex);
        if (const auto found = Registry().find(client); found != Registry().end()) {
            found->second->Tell(static_cast<MessageId>(message), true);
        }
    }

    void Tell(MessageId message, bool ended) {
        {
            const std::lock_guard lock(mutex_);
            if (probing_) {
                if (ended) {
                    probeEnded_.insert(message);
                    ended_.notify_all();
                }
                return;
            }
        }
        if (ended) {
            events_.ended(message);
        } else {
            events_.begun(message);
        }
    }

    // The library's reader ends without a word when the service goes away;
    // the socket's end is watched apart from it, on a copy of the socket
    // that the reader's own close cannot take away.
    void WatchConnection() {
        watched_ = ::dup(connection_->socket);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        if (watched_ < 0 || stop_ < 0) {
            return;
        }
        watcher_ = std::thread([this] {
            pollfd watched[2] = {{watched_, POLLRDHUP, 0}, {stop_, POLLIN, 0}};
            for (;;) {
                const int ready = ::poll(watched, 2, -1);
                if (ready < 0 && errno == EINTR) {
                    continue;
                }
                if (ready < 0 || watched[1].revents != 0) {
                    return;
                }
                if (watched[0].revents != 0) {
                    break;
                }
            }
            {
                const std::lock_guard lock(mutex_);
                lost_ = true;
                ended_.notify_all();
            }
            events_.lost();
        });
    }

    Events events_;
    SPDConnection* connection_ = nullptr;
    std::size_t client_ = 0;
    std::atomic<bool> lost_ = false;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool probing_ = false;
    std::set<MessageId> probeEnded_;
    int watched_ = -1;
    int stop_ = -1;
    std::thread watcher_;
};

bool Runs(const std::filesystem::path& program) {
    return ::access(program.c_str(), X_OK) == 0;
}

}  // namespace

std::unique_ptr<SpeechEngine> MakeSpeechEngine() {
    return std::make_unique<SpeechdEngine>();
}

// The library reaches the service at SPEECHD_ADDRESS, else at its socket in
// the user's runtime folder, else starts it as SPEECHD_CMD or its own
// program says.
std::string WhySpeechEngineIsUnavailable() {
    namespace fs = std::filesystem;
    std::error_code error;
    const char* address = std::getenv("SPEECHD_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* command = std::getenv("SPEECHD_CMD");
    if ((address && *address) ||
        (runtime && fs::exists(fs::path(runtime) / "speech-dispatcher" / "speechd.sock", error)) ||
        Runs(command && *command ? command : "/usr/bin/speech-dispatcher")) {
        return {};
    }
    return "No speech service is installed: Read Aloud speaks through speech-dispatcher, with a "
           "voice such as espeak-ng.";
}

}  // namespace larkspan
