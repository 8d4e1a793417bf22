// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "voice/speech_clock.h"
#include "voice/speech_engine.h"

namespace larkspan {

// A clock that stands still until the test moves it.
class FakeSpeechClock final : public SpeechClock {
public:
    using Ms = std::chrono::milliseconds;

    Ms Now() const { return Ms(now_.load()); }

    Alarm After(Ms after, std::function<void()> due) override {
        alarms_[++last_] = {Now() + after, std::move(due)};
        return last_;
    }

    void CallOff(Alarm alarm) override { alarms_.erase(alarm); }

    // Moves the clock on by `by`, ringing each alarm that falls due on the
    // way at its own time, in order.
    void Advance(Ms by) {
        const Ms until = Now() + by;
        for (;;) {
            auto next = std::min_element(alarms_.begin(), alarms_.end(), [](auto& a, auto& b) {
                return a.second.at < b.second.at;
            });
            if (next == alarms_.end() || next->second.at > until) {
                break;
            }
            now_ = next->second.at.count();
            const std::function<void()> due = std::move(next->second.due);
            alarms_.erase(next);
            due();
        }
        now_ = until.count();
    }

private:
    struct Pending {
        Ms at;
        std::function<void()> due;
    };
    std::atomic<long long> now_ = 0;
    Alarm last_ = 0;
    std::map<Alarm, Pending> alarms_;
};

// What the speech worker asked of the engine, in order, at the time of the
// fake clock it was asked at (read on the test's thread when it was asked:
// the test holds the clock still while the worker works).
struct EngineCall {
    std::string what;  // "open", "say", "cancel", "voice", "rate", "sounds", "close"
    std::string words;
    SpeechEngine::MessageId id = -1;
    std::chrono::milliseconds at{0};

    friend bool operator==(const EngineCall&, const EngineCall&) = default;
};

// The state a fake engine and its test share; the engine may outlive the
// test's hold on it, on the worker's thread.
struct FakeSpeechService {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<EngineCall> calls;
    SpeechEngine::Events events;
    const FakeSpeechClock* clock = nullptr;
    std::string refuses;     // Open's answer
    bool sounds = true;      // Sounds' answer
    bool frozen = false;     // every call waits until it thaws
    bool cancelEnds = true;  // a cancel ends what it cut, as speech-dispatcher does
    SpeechEngine::MessageId last = 0;
    std::vector<SpeechEngine::MessageId> unended;

    void Record(std::string what, std::string words = {}, SpeechEngine::MessageId id = -1) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !frozen; });
        calls.push_back({std::move(what), std::move(words), id, clock ? clock->Now() : Ms{0}});
        changed.notify_all();
    }

    // The calls made so far, once `count` have been made (or half a minute
    // of the desktop's time has passed, for a worker that never makes them).
    std::vector<EngineCall> CallsOnce(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return calls.size() >= count; });
        return calls;
    }

    void Freeze() {
        const std::lock_guard lock(mutex);
        frozen = true;
    }

    void Thaw() {
        const std::lock_guard lock(mutex);
        frozen = false;
        changed.notify_all();
    }

    // The service says the message to its end.
    void End(SpeechEngine::MessageId id) {
        {
            const std::lock_guard lock(mutex);
            std::erase(unended, id);
        }
        events.ended(id);
    }

    // The service goes away, as a killed speech-dispatcher does.
    void Lose() { events.lost(); }

private:
    using Ms = std::chrono::milliseconds;
};

class FakeSpeechEngine final : public SpeechEngine {
public:
    explicit FakeSpeechEngine(std::shared_ptr<FakeSpeechService> service)
        : service_(std::move(service)) {}

    std::string Open(Events events) override {
        service_->Record("open");
        const std::lock_guard lock(service_->mutex);
        service_->events = std::move(events);
        return service_->refuses;
    }

    std::vector<EngineVoice> Voices() override {
        return {{"English (America)", "en-US"},
                {"English (America)+Annie", "en-US"},
                {"English (Great Britain)", "en-GB"},
                {"German", "de"}};
    }

    void SetVoice(const std::string& name) override { service_->Record("voice", name); }

    void SetRate(int rate) override { service_->Record("rate", std::to_string(rate)); }

    bool Sounds(std::chrono::milliseconds) override {
        service_->Record("sounds");
        const std::lock_guard lock(service_->mutex);
        return service_->sounds;
    }

    MessageId Say(const std::string& words) override {
        MessageId id;
        {
            const std::lock_guard lock(service_->mutex);
            id = ++service_->last;
            service_->unended.push_back(id);
        }
        service_->Record("say", words, id);
        return id;
    }

    bool Cancel() override {
        service_->Record("cancel");
        std::vector<MessageId> cut;
        {
            const std::lock_guard lock(service_->mutex);
            if (service_->cancelEnds) {
                cut = std::exchange(service_->unended, {});
            }
        }
        for (const MessageId id : cut) {
            service_->events.ended(id);
        }
        return true;
    }

    void Close() override { service_->Record("close"); }

private:
    std::shared_ptr<FakeSpeechService> service_;
};

}  // namespace larkspan
