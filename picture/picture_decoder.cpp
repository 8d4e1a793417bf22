// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "picture/picture_decoder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <utility>

namespace larkspan {

namespace {

// Two threads at work: a decode that cannot be cut short (a huge WebP runs
// for seconds) leaves the other free for the next picture. More would only
// share the same processors.
constexpr int kMostThreadsAtWork = 2;

// Threads beyond those two hold jobs that nobody waits for any more: a read
// from a share that stopped answering returns when the share does, or
// never, and keeps its thread meanwhile, using no processor. Later pictures
// get threads of their own, up to this many in all; past that they wait
// for one to come back.
constexpr int kMostThreads = 16;

class DecodingThreads;
DecodingThreads& Threads();

// The decoding threads of every decoder, each counted until it has ended:
// a thread that has left its work may still be unwinding, its thread-local
// data (Qt's among it) being taken down, and only a thread that has ended
// can no longer touch what the program's exit takes down. Not detached, so
// that pthread_tryjoin_np can tell; never waited for.
class DecodingThreads {
public:
    DecodingThreads() {
        std::atexit([] { Threads().LeaveAll(); });
    }

    // False when no thread can be had.
    bool Start(std::function<void()> work) {
        auto task = std::make_unique<std::function<void()>>(std::move(work));
        const std::lock_guard lock(mutex_);
        pthread_t thread{};
        if (::pthread_create(&thread, nullptr, &Run, task.get()) != 0) {
            return false;
        }
        task.release();  // the thread's own now
        threads_.push_back(thread);
        return true;
    }

    int Running() {
        const std::lock_guard lock(mutex_);
        std::erase_if(threads_,
                      [](pthread_t thread) { return ::pthread_tryjoin_np(thread, nullptr) == 0; });
        return static_cast<int>(threads_.size());
    }

    // The process is ending: nothing waits for a thread any more, and one
    // that is still at work ends with it.
    void LeaveAll() {
        const std::lock_guard lock(mutex_);
        for (const pthread_t thread : threads_) {
            if (::pthread_tryjoin_np(thread, nullptr) != 0) {
                ::pthread_detach(thread);
            }
        }
        threads_.clear();
    }

private:
    static void* Run(void* task) {
        const std::unique_ptr<std::function<void()>> work(
            static_cast<std::function<void()>*>(task));
        (*work)();
        return nullptr;
    }

    std::mutex mutex_;
    std::vector<pthread_t> threads_;  // guarded by mutex_
};

// Never destroyed: a stuck thread may outlive main().
DecodingThreads& Threads() {
    static auto* threads = new DecodingThreads;
    return *threads;
}

// The program's own: the loader, within the decode budget.
class LoaderSeam : public DecodeSeam {
public:
    DecodedPicture Decode(const std::string& path, QSize size,
                          const std::atomic<bool>& abandoned) override {
        return DecodePicture(path, size, kDecodeBudget, &abandoned);
    }
};

// What the decoders made from now on decode through. Made and read on the
// event thread only; never destroyed, as the threads hold their own.
std::shared_ptr<DecodeSeam>& SeamForNewDecoders() {
    static auto* seam = new std::shared_ptr<DecodeSeam>;
    return *seam;
}

}  // namespace

void UseDecodeSeam(std::shared_ptr<DecodeSeam> seam) {
    SeamForNewDecoders() = std::move(seam);
}

struct PictureDecoder::Job {
    Job(std::string path, QSize size) : path(std::move(path)), size(size) {}

    const std::string path;
    const QSize size;
    std::atomic<bool> abandoned{false};
    bool overdue = false;  // guarded by the queue's mutex: a step gave up waiting for it

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;      // guarded by mutex
    DecodedPicture result;  // guarded by mutex until done, then only read
};

// What the decoding threads share with the decoder. It lives as long as any
// thread still needs it; the decoder going away only tells them so.
struct PictureDecoder::Queue {
    std::mutex mutex;
    std::deque<JobHandle> waiting;   // guarded by mutex
    std::vector<JobHandle> running;  // guarded by mutex: taken by a thread, not done
    std::deque<JobHandle> ended;     // guarded by mutex: done, not yet handed on
    int threads = 0;                 // guarded by mutex
    PictureDecoder* decoder;         // guarded by mutex; null once it is gone
    bool told = false;               // guarded by mutex: the decoder has been told of `ended`
    const std::shared_ptr<DecodeSeam> seam;

    Queue(PictureDecoder* decoder, std::shared_ptr<DecodeSeam> seam)
        : decoder(decoder), seam(std::move(seam)) {}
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
    : QObject(parent),
      queue_(std::make_shared<Queue>(
          this, SeamForNewDecoders() ? SeamForNewDecoders() : std::make_shared<LoaderSeam>())),
      arrived_(std::move(arrived)) {}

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
    return Threads().Running();
}

void PictureDecoder::LeaveThreads() {
    Threads().LeaveAll();
}

void PictureDecoder::Work(const std::shared_ptr<Queue>& queue) {
    std::unique_lock lock(queue->mutex);
    for (;;) {
        if (queue->waiting.empty()) {
            --queue->threads;
            return;
        }
        JobHandle job = std::move(queue->waiting.front());
        queue->waiting.pop_front();
        queue->running.push_back(job);
        lock.unlock();
        DecodedPicture result;
        if (!job->abandoned) {
            result = queue->seam->Decode(job->path, job->size, job->abandoned);
        }
        {
            const std::lock_guard done(job->mutex);
            job->result = std::move(result);
            job->done = true;
        }
        job->ended.notify_all();
        lock.lock();
        std::erase(queue->running, job);
        if (queue->decoder) {
            queue->ended.push_back(job);
            // Called on the decoder's thread while it lives; a decoder
            // destroyed first takes the call with it. By name, so that all
            // that crosses threads in Qt's event queue is the call: the
            // jobs cross under the mutex.
            if (!std::exchange(queue->told, true)) {
                QMetaObject::invokeMethod(queue->decoder, "TakeEnded", Qt::QueuedConnection);
            }
        }
        lock.unlock();
        queue->seam->Ended(job->path);
        lock.lock();
    }
}

void PictureDecoder::StartThreadsAsNeeded(const std::shared_ptr<Queue>& queue) {
    for (;;) {
        // Made, but not at a job yet: each takes one of those waiting.
        const int coming = queue->threads - static_cast<int>(queue->running.size());
        const auto atWork =
            std::count_if(queue->running.begin(), queue->running.end(),
                          [](const JobHandle& job) { return !job->abandoned && !job->overdue; });
        if (static_cast<int>(queue->waiting.size()) <= coming ||
            atWork + coming >= kMostThreadsAtWork || queue->threads >= kMostThreads) {
            return;
        }
        // No thread to be had: the job waits for one that is already at
        // work, or, with none, for the next job to find one.
        if (!Threads().Start([queue] { Work(queue); })) {
            return;
        }
        ++queue->threads;
    }
}

PictureDecoder::JobHandle PictureDecoder::Start(const std::string& path, QSize size) {
    auto job = std::make_shared<Job>(path, size);
    const std::lock_guard lock(queue_->mutex);
    queue_->waiting.push_back(job);
    StartThreadsAsNeeded(queue_);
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
    StartThreadsAsNeeded(queue_);  // its thread, if it has one, is at work no more
}

std::optional<DecodedPicture> PictureDecoder::Decode(const std::string& path, QSize size,
                                                     std::chrono::milliseconds most) {
    const std::optional<FileIdentity> now = IdentityOf(path);
    const auto deadline = std::chrono::steady_clock::now() + queue_->seam->StepWait(most);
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
            // Its read may never return: it holds a thread at work no more.
            const std::lock_guard queued(queue_->mutex);
            job->overdue = true;
            StartThreadsAsNeeded(queue_);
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
