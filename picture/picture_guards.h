// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <string_view>

#include <QIODevice>

namespace larkspan {

// A study may name any file as its picture: these keep a hostile or merely
// huge one from costing more than a picture is worth.

// The processor time the calling thread has used.
std::chrono::nanoseconds ThreadCpuTime();

// The clocks a budget is kept by: the thread's processor time and the
// steady clock, unless a test gives clocks that it advances itself.
struct BudgetClocks {
    std::function<std::chrono::nanoseconds()> processor = ThreadCpuTime;
    std::function<std::chrono::steady_clock::time_point()> wall = std::chrono::steady_clock::now;
};

// How much of its budget a decode has used, counted in the decoding
// thread's own processor time: on a busy machine a decode takes longer by
// the clock, but no more of the processor, so what is refused depends on
// the picture alone. Made and asked on the decoding thread.
class DecodeBudget {
public:
    // `abandoned`, when given, ends the decode as soon as it is set: nobody
    // wants the picture any more.
    explicit DecodeBudget(std::chrono::milliseconds budget,
                          const std::atomic<bool>* abandoned = nullptr, BudgetClocks clocks = {});

    // Whether the decode should stop now: over its budget, or abandoned.
    bool Spent();
    bool Abandoned() const { return abandoned_ && abandoned_->load(std::memory_order_relaxed); }
    // The processor time used since the budget was made.
    std::chrono::milliseconds Used() const;
    std::chrono::milliseconds Budget() const { return budget_; }

private:
    std::chrono::milliseconds budget_;
    const std::atomic<bool>* abandoned_;
    BudgetClocks clocks_;
    std::chrono::nanoseconds cpuAtStart_;
    std::chrono::steady_clock::time_point wallAtStart_;
    std::chrono::steady_clock::time_point nextCpuLook_;
};

// Picture data that runs out once the decode's budget is spent: the
// decoders read their input a few kilobytes at a time as they go, so a
// decode that takes too long fails at its next read, like one of a damaged
// file. Whether it ran out says whether what was decoded can be trusted. A
// decoder that reads all first and then works without reading again (Qt's
// WebP reader does) cannot be stopped this way; the loader judges it by the
// time it took once it is done, and the window never waits for it.
// Not a QBuffer: Qt's JPEG reader takes a QBuffer's bytes directly, past
// any reads.
class DeadlineDevice : public QIODevice {
    Q_OBJECT
public:
    // `data` and `budget` must outlive the device. A read gives at most
    // `mostPerRead` bytes, so that a decoder that does much with little data
    // still comes back often enough; only a decoder that takes short reads
    // as they come may be given less than all it asks for.
    DeadlineDevice(std::string_view data, DecodeBudget& budget,
                   qint64 mostPerRead = std::numeric_limits<qint64>::max());

    bool RanOut() const { return ranOut_; }
    qint64 size() const override { return static_cast<qint64>(data_.size()); }

protected:
    qint64 readData(char* data, qint64 most) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::string_view data_;
    DecodeBudget& budget_;
    qint64 mostPerRead_;
    bool ranOut_ = false;
};

}  // namespace larkspan
