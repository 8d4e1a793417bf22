// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "picture/picture_guards.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

namespace larkspan {

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

DecodeBudget::DecodeBudget(std::chrono::milliseconds budget, const std::atomic<bool>* abandoned,
                           BudgetClocks clocks)
    : budget_(budget),
      abandoned_(abandoned),
      clocks_(std::move(clocks)),
      cpuAtStart_(clocks_.processor()),
      wallAtStart_(clocks_.wall()),
      nextCpuLook_(wallAtStart_ + budget) {}

bool DecodeBudget::Spent() {
    if (Abandoned()) {
        return true;
    }
    // A thread uses no more of the processor than the clock shows passing,
    // so until the budget has passed by the clock it cannot be spent. After
    // that the processor's count is asked for (a system call, where the
    // clock is not) now and then, not at every read.
    const auto now = clocks_.wall();
    if (now < nextCpuLook_) {
        return false;
    }
    nextCpuLook_ = now + std::chrono::milliseconds(5);
    return Used() > budget_;
}

std::chrono::milliseconds DecodeBudget::Used() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clocks_.processor() - cpuAtStart_);
}

DeadlineDevice::DeadlineDevice(std::string_view data, DecodeBudget& budget, qint64 mostPerRead)
    : data_(data), budget_(budget), mostPerRead_(mostPerRead) {}

qint64 DeadlineDevice::readData(char* data, qint64 most) {
    if (ranOut_ || budget_.Spent()) {
        ranOut_ = true;
        return -1;
    }
    const auto from = static_cast<std::size_t>(pos());
    if (from >= data_.size()) {
        return 0;
    }
    const std::size_t count =
        std::min(data_.size() - from, static_cast<std::size_t>(std::min(most, mostPerRead_)));
    std::memcpy(data, data_.data() + from, count);
    return static_cast<qint64>(count);
}

}  // namespace larkspan
