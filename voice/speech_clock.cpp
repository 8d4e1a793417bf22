// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/speech_clock.h"

#include <memory>
#include <mutex>

namespace larkspan {

namespace {

// Qt's timers, one per alarm; each lives on the thread that set it.
class DesktopClock final : public SpeechClock {
public:
    Alarm After(std::chrono::milliseconds after, std::function<void()> due) override {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        Alarm alarm;
        {
            const std::lock_guard lock(mutex_);
            alarm = ++last_;
            timers_[alarm] = timer;
        }
        QObject::connect(timer, &QTimer::timeout, timer, [this, alarm, due = std::move(due)] {
            Forget(alarm);
            due();
        });
        timer->start(after);
        return alarm;
    }

    void CallOff(Alarm alarm) override { Forget(alarm); }

private:
    void Forget(Alarm alarm) {
        QTimer* timer = nullptr;
        {
            const std::lock_guard lock(mutex_);
            if (const auto found = timers_.find(alarm); found != timers_.end()) {
                timer = found->second;
                timers_.erase(found);
            }
        }
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }

    std::mutex mutex_;
    Alarm last_ = 0;
    std::map<Alarm, QTimer*> timers_;
};

}  // namespace

SpeechClock& SpeechClock::Desktop() {
    static DesktopClock clock;
    return clock;
}

}  // namespace larkspan
