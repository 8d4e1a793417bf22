// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QSize>

#include "picture/picture_loader.h"

namespace larkspan {

// What the decoding threads run for a job, and how long a step waits for
// one. The program's own decodes with the loader within the decode budget
// and waits as long as the step asks; a test puts its own in place
// (testing/held_decodes.h) to decide when each job starts, ends and is
// handed over, whatever the machine's speed.
class DecodeSeam {
public:
    virtual ~DecodeSeam() = default;
    // On a decoding thread: the picture at `path` decoded at `size`.
    // `abandoned` is set once nobody wants it any more.
    virtual DecodedPicture Decode(const std::string& path, QSize size,
                                  const std::atomic<bool>& abandoned) = 0;
    // On the event thread, as a step starts to wait for its picture: how
    // long it waits, of the `asked`.
    virtual std::chrono::milliseconds StepWait(std::chrono::milliseconds asked) { return asked; }
    // On the decoding thread, once its job for `path` is done and on its way
    // to the event thread.
    virtual void Ended(const std::string& /*path*/) {}
};

// The decoders made from now on decode through `seam`; null puts the
// program's own back. On the event thread.
void UseDecodeSeam(std::shared_ptr<DecodeSeam> seam);

// Decodes pictures on threads of their own, so that no decoder, however
// slow or hostile its picture, holds the window up, and so that the picture
// the next steps will reach can be decoded while the card before it is read.
//
// The hand-over: the event thread makes a job (a path and a size) and queues
// it; a decoding thread takes it, decodes with the loader, stores the result
// in the job under the job's lock and wakes whoever waits on it, then posts
// the job back to the event thread, where the decoder hands it on. Nothing
// else is shared: the state record, the platform services and every widget
// stay on the event thread, and a decoding thread touches nothing but its
// job and its copy of the file's bytes. A job nobody wants any more is
// abandoned: it is not started, or stops at its decoder's next read, and
// nobody waits for it, not the window and not the program's exit.
//
// A read may never return (a share that stopped answering): a job that a
// step gave up waiting for, or that nobody wants any more, no longer holds
// one of the threads at work, and the next job gets a thread of its own.
class PictureDecoder : public QObject {
    Q_OBJECT
public:
    struct Job;
    using JobHandle = std::shared_ptr<Job>;

    // `arrived` is called on the event thread with a picture a Decode gave
    // up waiting for, once it has been decoded (shown or refused).
    using Arrived = std::function<void(const std::string& path, const DecodedPicture&)>;

    explicit PictureDecoder(Arrived arrived, QObject* parent = nullptr);
    ~PictureDecoder() override;

    // The picture at `path` decoded at `size` device pixels as the file is
    // now: the look-ahead's when it decoded this very file, otherwise
    // decoded now. Waits at most `most` for it; nothing when it took
    // longer, and it is then handed to `arrived` when it is done.
    std::optional<DecodedPicture> Decode(const std::string& path, QSize size,
                                         std::chrono::milliseconds most);

    // Holds what the window may want next and drops the rest: decodes
    // `ahead` (the picture the next forward steps reach) before it is asked
    // for, and keeps a job that a step gave up waiting for only while that
    // step's picture is `shown`.
    void WantOnly(const std::optional<std::string>& shown, const std::optional<std::string>& ahead,
                  QSize size);

    // Decoding threads that have not ended, abandoned jobs' and stuck ones'
    // included. A thread counts until it has ended altogether, its
    // thread-local data gone too, so that none is left that could touch
    // what the program's exit takes down. For the exit and for tests, which
    // wait for them before their process ends.
    static int BusyThreads();
    // The process ends now, without its teardown: what the decoding threads
    // still do ends with it, and nothing waits for them. (An ordinary end
    // does the same by itself.)
    static void LeaveThreads();

private:
    JobHandle Start(const std::string& path, QSize size);
    // Stops `job`, which nobody wants any more: it is not started, or stops
    // at its decoder's next read.
    void Abandon(const JobHandle& job);
    // No longer holds `job` as the look-ahead's or the late step's, if it is
    // either; the job itself goes on.
    void StopHolding(const JobHandle& job);
    // Hands on the jobs the decoding threads have finished.
    Q_INVOKABLE void TakeEnded();

    struct Queue;
    // A decoding thread: takes the jobs that wait, one after another, until
    // none does.
    static void Work(const std::shared_ptr<Queue>& queue);
    // Makes threads for the jobs that wait, while fewer than two are at jobs
    // that are still wanted in time. Under the queue's mutex.
    static void StartThreadsAsNeeded(const std::shared_ptr<Queue>& queue);
    std::shared_ptr<Queue> queue_;
    Arrived arrived_;
    JobHandle ahead_;  // the picture the next steps reach
    JobHandle late_;   // the picture a step gave up waiting for
};

}  // namespace larkspan
