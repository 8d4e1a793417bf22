// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/picture_guards.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace larkspan {

namespace {

bool IsRestartMarker(unsigned char marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

}  // namespace

// Walks the marker segments as the JPEG standard (ITU T.81, annex B) lays
// them out, skipping each scan's entropy-coded data up to the next marker.
int CountJpegScans(std::string_view bytes, int most) {
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return 0;
    }
    int scans = 0;
    std::size_t i = 2;
    while (i + 1 < size) {
        if (data[i] != 0xFF) {
            return scans;  // not a marker where one must be: the rest is damaged
        }
        const unsigned char marker = data[i + 1];
        if (marker == 0xFF) {
            ++i;  // a fill byte before a marker
            continue;
        }
        if (marker == 0xD9) {
            return scans;  // end of image
        }
        if (IsRestartMarker(marker) || marker == 0x01 || marker == 0xD8) {
            i += 2;  // markers without a length
            continue;
        }
        if (i + 3 >= size) {
            return scans;
        }
        i += 2 + (std::size_t{data[i + 2]} << 8 | data[i + 3]);
        if (marker != 0xDA) {
            continue;
        }
        if (++scans > most) {
            return scans;
        }
        // The scan's data ends at the first 0xFF that is neither a stuffed
        // 0xFF 0x00 nor a restart marker.
        while (i < size) {
            const void* found = std::memchr(data + i, 0xFF, size - i);
            if (!found) {
                return scans;
            }
            i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data);
            if (i + 1 < size && data[i + 1] != 0x00 && !IsRestartMarker(data[i + 1])) {
                break;
            }
            i += 2;
        }
    }
    return scans;
}

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

DecodeBudget::DecodeBudget(std::chrono::milliseconds budget, const std::atomic<bool>* abandoned)
    : budget_(budget),
      abandoned_(abandoned),
      cpuAtStart_(ThreadCpuTime()),
      wallAtStart_(std::chrono::steady_clock::now()),
      nextCpuLook_(wallAtStart_ + budget) {}

bool DecodeBudget::Spent() {
    if (Abandoned()) {
        return true;
    }
    // A thread uses no more of the processor than the clock shows passing,
    // so until the budget has passed by the clock it cannot be spent. After
    // that the processor's count is asked for (a system call, where the
    // clock is not) now and then, not at every read.
    const auto now = std::chrono::steady_clock::now();
    if (now < nextCpuLook_) {
        return false;
    }
    nextCpuLook_ = now + std::chrono::milliseconds(5);
    return Used() > budget_;
}

std::chrono::milliseconds DecodeBudget::Used() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(ThreadCpuTime() - cpuAtStart_);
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
