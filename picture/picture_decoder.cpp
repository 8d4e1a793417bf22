// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "picture/picture_decoder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace larkspan {

namespace {

// Two threads: a decode that cannot be cut short (a huge WebP runs for
// seconds) leaves the other free for the next picture. More would only
// share the same processors.
constexpr int kMostThreads = 2;

std::atomic<int> busyThreads{0};

}  // namespace

struct PictureDecoder::Job {
    Job(std::string path, QSize size) : path(std::move(path)), size(size) {}

    const std::string path;
    const QSize size;
    std::atomic<bool> abandoned{false};

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;      // guarded by mutex
    DecodedPicture result;  // guarded by mutex until done, then only read
};

// What the decoding threads share with the decoder. It lives as long as any
// thread still needs it; the decoder going away only tells them so.
struct PictureDecoder::Queue {
    std::mutex mutex;
    std::deque<JobHandle> waiting;  // guarded by mutex
    std::deque<JobHandle> ended;    // guarded by mutex: done, not yet handed on
    int threads = 0;                // guarded by mutex
    PictureDecoder* decoder;        // guarded by mutex; null once it is gone
    bool told = false;              // guarded by mutex: the decoder has been told of `ended`

    explicit Queue(PictureDecoder* decoder) : decoder(decoder) {}
};

namespace {

bool IsDone(PictureDecoder::Job& job) {
    const std::lock_guard lock(job.mutex);
    return job.done;
}

bool IsFor(const PictureDecoder::JobHandle& job, const std::string& path, QSize size) {
    return job && job->path == path && job->size == size;
}

}  // namespace

PictureDecoder::PictureDecoder(Arrived arrived, QObject* parent)
    : QObject(parent), queue_(std::make_shared<Queue>(this)), arrived_(std::move(arrived)) {}

PictureDecoder::~PictureDecoder() {
    const std::lock_guard lock(queue_->mutex);
    for (const JobHandle& job : queue_->waiting) {
        job->abandoned = true;
    }
    queue_->waiting.clear();
    queue_->ended.clear();
    queue_->decoder = nullptr;
    if (ahead_) {
        ahead_->abandoned = true;
    }
    if (late_) {
        late_->abandoned = true;
    }
}

int PictureDecoder::BusyThreads() {
    return busyThreads.load();
}

PictureDecoder::JobHandle PictureDecoder::Start(const std::string& path, QSize size) {
    auto job = std::make_shared<Job>(path, size);
    const std::lock_guard lock(queue_->mutex);
    queue_->waiting.push_back(job);
    if (queue_->threads >= kMostThreads) {
        return job;  // a thread at work takes it next
    }
    try {
        ++busyThreads;
        std::thread([queue = queue_] {
            for (;;) {
                JobHandle next;
                {
                    const std::lock_guard lock(queue->mutex);
                    if (queue->waiting.empty()) {
                        --queue->threads;
                        --busyThreads;
                        return;
                    }
                    next = std::move(queue->waiting.front());
                    queue->waiting.pop_front();
                }
                DecodedPicture result;
                if (!next->abandoned) {
                    result = DecodePicture(next->path, next->size, kDecodeBudget, &next->abandoned);
                }
                {
                    const std::lock_guard lock(next->mutex);
                    next->result = std::move(result);
                    next->done = true;
                }
                next->ended.notify_all();
                const std::lock_guard lock(queue->mutex);
                if (queue->decoder) {
                    queue->ended.push_back(std::move(next));
                    // Called on the decoder's thread while it lives; a
                    // decoder destroyed first takes the call with it. By
                    // name, so that all that crosses threads in Qt's event
                    // queue is the call: the jobs cross under the mutex.
                    if (!std::exchange(queue->told, true)) {
                        QMetaObject::invokeMethod(queue->decoder, "TakeEnded",
                                                  Qt::QueuedConnection);
                    }
                }
            }
        }).detach();
        ++queue_->threads;
    } catch (const std::system_error&) {
        // No thread to be had: the job waits for one that is already at
        // work, or, with none, for the next job to find one.
        --busyThreads;
    }
    return job;
}

void PictureDecoder::StopHolding(const JobHandle& job) {
    if (ahead_ == job) {
        ahead_.reset();
    }
    if (late_ == job) {
        late_.reset();
    }
}

void PictureDecoder::Abandon(const JobHandle& job) {
    if (!job) {
        return;
    }
    job->abandoned = true;
    const std::lock_guard lock(queue_->mutex);
    std::erase(queue_->waiting, job);
}

std::optional<DecodedPicture> PictureDecoder::Decode(const std::string& path, QSize size,
                                                     std::chrono::milliseconds most) {
    const auto deadline = std::chrono::steady_clock::now() + most;
    const std::optional<FileIdentity> now = IdentityOf(path);
    // A job in hand for the same file is good if it read the file as it is
    // now; one that is still at it is waited for and then asked.
    JobHandle job = IsFor(ahead_, path, size) ? ahead_ : IsFor(late_, path, size) ? late_ : nullptr;
    // Twice at most: a file that changes under every decode is shown as
    // the second one found it.
    for (int attempt = 0;; ++attempt) {
        if (!job) {
            job = Start(path, size);
        }
        std::unique_lock lock(job->mutex);
        if (!job->ended.wait_until(lock, deadline, [&] { return job->done; })) {
            lock.unlock();
            if (late_ != job) {
                Abandon(late_);
            }
            StopHolding(job);
            late_ = job;
            return std::nullopt;
        }
        DecodedPicture decoded = job->result;
        lock.unlock();
        StopHolding(job);
        // Replaced or touched since it was decoded ahead: decoded again.
        if (decoded.file == now || attempt == 1) {
            return decoded;
        }
        job.reset();
    }
}

void PictureDecoder::WantOnly(const std::optional<std::string>& shown,
                              const std::optional<std::string>& ahead, QSize size) {
    if (late_ && !(shown && IsFor(late_, *shown, size))) {
        Abandon(late_);
        late_.reset();
    }
    if (ahead_ && !(ahead && IsFor(ahead_, *ahead, size))) {
        Abandon(ahead_);
        ahead_.reset();
    }
    if (ahead_ && IsDone(*ahead_) && ahead_->result.file != IdentityOf(ahead_->path)) {
        ahead_.reset();  // the file changed since: decoded again below
    }
    if (ahead && !ahead_ && !IsFor(late_, *ahead, size)) {
        ahead_ = Start(*ahead, size);
    }
}

void PictureDecoder::TakeEnded() {
    std::deque<JobHandle> ended;
    {
        const std::lock_guard lock(queue_->mutex);
        ended.swap(queue_->ended);
        queue_->told = false;
    }
    for (const JobHandle& job : ended) {
        if (job != late_) {
            continue;
        }
        late_.reset();
        if (arrived_) {
            arrived_(job->path, job->result);
        }
    }
}

}  // namespace larkspan
