// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include <QObject>
#include <QTimer>

namespace larkspan {

// The time the speech service's deadlines are kept in: the desktop's in the
// program, one that a test advances by hand in the tests.
class SpeechClock {
public:
    using Alarm = long;

    virtual ~SpeechClock() = default;

    // Calls `due` on the caller's thread once `after` has passed, unless the
    // alarm is called off first.
    virtual Alarm After(std::chrono::milliseconds after, std::function<void()> due) = 0;
    virtual void CallOff(Alarm alarm) = 0;

    // The program's clock.
    static SpeechClock& Desktop();
};

// One deadline on a clock, started again or stopped as a whole.
class Deadline {
public:
    Deadline(SpeechClock& clock, std::function<void()> missed)
        : clock_(clock), missed_(std::move(missed)) {}
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() { Stop(); }

    void Start(std::chrono::milliseconds within) {
        Stop();
        alarm_ = clock_.After(within, [this] {
            alarm_ = 0;
            missed_();
        });
    }

    void Stop() {
        if (alarm_ != 0) {
            clock_.CallOff(std::exchange(alarm_, 0));
        }
    }

    bool Running() const { return alarm_ != 0; }

private:
    SpeechClock& clock_;
    std::function<void()> missed_;
    SpeechClock::Alarm alarm_ = 0;
};

}  // namespace larkspan
