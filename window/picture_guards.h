// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <limits>
#include <string_view>

#include <QIODevice>

namespace larkspan {

// A study may name any file as its picture, and a picture is decoded on the
// window's one thread: these keep a hostile or merely huge one from holding
// the window up.

// A progressive JPEG is decoded scan by scan over the whole image, and a
// file of a few hundred kilobytes can hold ten thousand scans that take
// minutes. Real photographs have about ten; libjpeg-turbo's own tools refuse
// more than 500, and so does the picture loader.
inline constexpr int kMostJpegScans = 500;

// The scans in JPEG data (each starts with a start-of-scan marker), counted
// up to one past `most`. Zero for what is not JPEG.
int CountJpegScans(std::string_view bytes, int most);

// Picture data that runs out once a deadline has passed: the decoders read
// their input a few kilobytes at a time as they go, so a decode that takes
// too long fails at its next read, like one of a damaged file. Whether it
// ran out says whether what was decoded can be trusted. Not a QBuffer: Qt's
// JPEG reader takes a QBuffer's bytes directly, past any reads.
class DeadlineDevice : public QIODevice {
    Q_OBJECT
public:
    // `data` must outlive the device. A read gives at most `mostPerRead`
    // bytes, so that a decoder that does much with little data still comes
    // back often enough; only a decoder that takes short reads as they come
    // may be given less than all it asks for.
    DeadlineDevice(std::string_view data, std::chrono::steady_clock::time_point deadline,
                   qint64 mostPerRead = std::numeric_limits<qint64>::max());

    bool RanOut() const { return ranOut_; }
    qint64 size() const override { return static_cast<qint64>(data_.size()); }

protected:
    qint64 readData(char* data, qint64 most) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::string_view data_;
    std::chrono::steady_clock::time_point deadline_;
    qint64 mostPerRead_;
    bool ranOut_ = false;
};

}  // namespace larkspan
