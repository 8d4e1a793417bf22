// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "picture/picture_decoder.h"
#include "picture/picture_loader.h"

namespace larkspan {

// Picture decodes that a test starts and ends, so that each order of events
// between the window and the decoding threads is one that the test chose,
// on any machine. While it lives, every picture decoder made meanwhile
// decodes through it: each job that a decoding thread takes waits, before
// it reads its file, until the test lets it decode, and once decoded waits
// again until the test lets it end. A step does not wait for a job that has
// not ended: its picture is late, unless the test has steps wait. The
// decoder takes an ended job at the next turn of the event loop, which the
// test turns when it chooses. At its end it lets every job go, so that no
// thread is left waiting.
//
// Every wait here has a deadline that only a broken program reaches; a
// wait that reaches it says so by its result.
class HeldDecodes {
public:
    class Job;
    using JobHandle = std::shared_ptr<Job>;

    HeldDecodes();
    ~HeldDecodes();
    HeldDecodes(const HeldDecodes&) = delete;
    HeldDecodes& operator=(const HeldDecodes&) = delete;

    // The next job for `path` that a decoding thread has taken, each given
    // once, waited for; null when none comes.
    JobHandle Taken(const std::string& path);

    // Lets `job` read and decode its file as the file is now, and waits until
    // it has; it then waits to end.
    bool Decode(const JobHandle& job);
    // Lets `job` end, and waits until it is on its way to the event thread.
    bool End(const JobHandle& job);
    // Both.
    bool Finish(const JobHandle& job) { return Decode(job) && End(job); }

    // Whether the decoder has given up `job`: nobody wants it any more.
    bool Abandoned(const JobHandle& job) const;
    // The picture `job` decoded; for a job that has decoded.
    DecodedPicture Result(const JobHandle& job) const;

    // From now on every job decodes and ends as soon as it is taken, those
    // that wait now included.
    void LetEveryJobRun();
    // From now on a step waits for its job until it has ended.
    void StepsWaitForTheirJobs();
    // Runs `action` on the event thread once, as the next step starts to
    // wait for its picture (whether or not it then waits).
    void WhenAStepWaits(std::function<void()> action);
    // The next job for `path` reads its file with `read`.
    void ReadWith(const std::string& path, ReadBytes read);
    // The next job for `path`, once it has ended, keeps its thread from
    // ending altogether (its thread-local data is still being taken down)
    // until `LetThreadsEnd`.
    void HoldItsThreadAtTheEnd(const std::string& path);
    // Waits until a thread held by HoldItsThreadAtTheEnd is at its end.
    bool WaitForAThreadAtItsEnd();
    void LetThreadsEnd();

    // The longest any wait here lasts.
    static constexpr std::chrono::seconds kDeadline{30};

private:
    class Gate;
    std::shared_ptr<Gate> gate_;
};

}  // namespace larkspan
