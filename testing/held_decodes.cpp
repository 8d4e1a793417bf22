// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/held_decodes.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace larkspan {

class HeldDecodes::Job {
public:
    enum class Phase { Taken, Decoding, Decoded, Ending, Ended };

    explicit Job(std::string path) : path(std::move(path)) {}

    const std::string path;
    // All guarded by the gate's mutex.
    Phase phase = Phase::Taken;
    bool given = false;  // to the test, by Taken
    bool mayDecode = false;
    bool mayEnd = false;
    ReadBytes read;
    bool holdThreadAtEnd = false;
    // The decoder's own flag while its thread holds the job, then what it
    // said as the job ended.
    const std::atomic<bool>* abandoned = nullptr;
    bool abandonedAtEnd = false;
    DecodedPicture result;
};

class HeldDecodes::Gate : public DecodeSeam, public std::enable_shared_from_this<Gate> {
public:
    DecodedPicture Decode(const std::string& path, QSize size,
                          const std::atomic<bool>& abandoned) override {
        std::unique_lock lock(mutex_);
        auto job = std::make_shared<Job>(path);
        job->abandoned = &abandoned;
        if (auto read = reads_.find(path); read != reads_.end()) {
            job->read = std::move(read->second);
            reads_.erase(read);
        }
        job->holdThreadAtEnd = holdAtEnd_.erase(path) > 0;
        jobs_.push_back(job);
        changed_.notify_all();
        changed_.wait(lock, [&] { return job->mayDecode || free_; });
        job->phase = Job::Phase::Decoding;
        LoaderSeams seams;
        seams.read = job->read;
        lock.unlock();

        DecodedPicture decoded = DecodePicture(path, size, kDecodeBudget, &abandoned, seams);

        lock.lock();
        job->result = decoded;
        job->phase = Job::Phase::Decoded;
        changed_.notify_all();
        changed_.wait(lock, [&] { return job->mayEnd || free_; });
        job->phase = Job::Phase::Ending;
        current_ = job;
        if (job->holdThreadAtEnd) {
            endHold_.gate = shared_from_this();
        }
        return decoded;
    }

    std::chrono::milliseconds StepWait(std::chrono::milliseconds) override {
        std::function<void()> action;
        bool wait = false;
        {
            const std::lock_guard lock(mutex_);
            action = std::exchange(whenAStepWaits_, nullptr);
            wait = stepsWait_;
        }
        if (action) {
            action();
        }
        return wait ? std::chrono::milliseconds(kDeadline) : std::chrono::milliseconds(0);
    }

    void Ended(const std::string&) override {
        const std::lock_guard lock(mutex_);
        if (current_) {
            current_->abandonedAtEnd = current_->abandoned->load();
            current_->abandoned = nullptr;
            current_->phase = Job::Phase::Ended;
            current_.reset();
        }
        changed_.notify_all();
    }

    template <typename Predicate>
    bool WaitUntil(Predicate holds) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kDeadline, holds);
    }

    JobHandle Taken(const std::string& path) {
        std::unique_lock lock(mutex_);
        JobHandle found;
        changed_.wait_for(lock, kDeadline, [&] {
            const auto job = std::find_if(jobs_.begin(), jobs_.end(), [&](const JobHandle& job) {
                return job->path == path && !job->given;
            });
            if (job != jobs_.end()) {
                found = *job;
            }
            return found != nullptr;
        });
        if (found) {
            found->given = true;
        }
        return found;
    }

    bool Let(const JobHandle& job, bool Job::*may, Job::Phase until) {
        if (!job) {
            return false;
        }
        std::unique_lock lock(mutex_);
        (*job).*may = true;
        changed_.notify_all();
        return changed_.wait_for(lock, kDeadline, [&] { return job->phase >= until; });
    }

    bool Abandoned(const JobHandle& job) const {
        const std::lock_guard lock(mutex_);
        return job->abandoned ? job->abandoned->load() : job->abandonedAtEnd;
    }

    DecodedPicture Result(const JobHandle& job) const {
        const std::lock_guard lock(mutex_);
        return job->result;
    }

    template <typename Change>
    void Set(Change change) {
        const std::lock_guard lock(mutex_);
        change();
        changed_.notify_all();
    }

    // At the end of a thread whose job asked for it, as its thread-local
    // data is taken down.
    void AtThreadEnd() {
        std::unique_lock lock(mutex_);
        ++threadsAtTheirEnd_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return threadsMayEnd_ || free_; });
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<JobHandle> jobs_;
    std::map<std::string, ReadBytes> reads_;
    std::set<std::string> holdAtEnd_;
    std::function<void()> whenAStepWaits_;
    bool stepsWait_ = false;
    bool free_ = false;
    bool threadsMayEnd_ = false;
    int threadsAtTheirEnd_ = 0;

private:
    // Keeps the thread whose job asked for it from ending, from its
    // thread-local data's own teardown.
    struct EndHold {
        std::shared_ptr<Gate> gate;
        ~EndHold() {
            if (gate) {
                gate->AtThreadEnd();
            }
        }
    };
    static thread_local JobHandle current_;
    static thread_local EndHold endHold_;
};

thread_local HeldDecodes::JobHandle HeldDecodes::Gate::current_;
thread_local HeldDecodes::Gate::EndHold HeldDecodes::Gate::endHold_;

HeldDecodes::HeldDecodes() : gate_(std::make_shared<Gate>()) {
    UseDecodeSeam(gate_);
}

HeldDecodes::~HeldDecodes() {
    UseDecodeSeam(nullptr);
    gate_->Set([this] { gate_->free_ = true; });
}

HeldDecodes::JobHandle HeldDecodes::Taken(const std::string& path) {
    return gate_->Taken(path);
}

bool HeldDecodes::Decode(const JobHandle& job) {
    return gate_->Let(job, &Job::mayDecode, Job::Phase::Decoded);
}

bool HeldDecodes::End(const JobHandle& job) {
    return gate_->Let(job, &Job::mayEnd, Job::Phase::Ended);
}

bool HeldDecodes::Abandoned(const JobHandle& job) const {
    return job && gate_->Abandoned(job);
}

DecodedPicture HeldDecodes::Result(const JobHandle& job) const {
    return gate_->Result(job);
}

void HeldDecodes::LetEveryJobRun() {
    gate_->Set([this] { gate_->free_ = true; });
}

void HeldDecodes::StepsWaitForTheirJobs() {
    gate_->Set([this] { gate_->stepsWait_ = true; });
}

void HeldDecodes::WhenAStepWaits(std::function<void()> action) {
    gate_->Set([&] { gate_->whenAStepWaits_ = std::move(action); });
}

void HeldDecodes::ReadWith(const std::string& path, ReadBytes read) {
    gate_->Set([&] { gate_->reads_[path] = std::move(read); });
}

void HeldDecodes::HoldItsThreadAtTheEnd(const std::string& path) {
    gate_->Set([&] { gate_->holdAtEnd_.insert(path); });
}

bool HeldDecodes::WaitForAThreadAtItsEnd() {
    return gate_->WaitUntil([this] { return gate_->threadsAtTheirEnd_ > 0; });
}

void HeldDecodes::LetThreadsEnd() {
    gate_->Set([this] { gate_->threadsMayEnd_ = true; });
}

}  // namespace larkspan
