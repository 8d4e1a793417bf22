// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <map>
#include <tuple>

#include "checker/study_check.h"

namespace larkspan {

// Decodes each picture file once however many lines name it, in one study
// or in many, and by whatever path: a progressive JPEG can take a second,
// and a study may show the same picture a thousand times. A file is known
// again by its device and inode while its size and time of change stay as
// they were.
class PictureCache {
public:
    explicit PictureCache(PictureInspector inspect) : inspect_(std::move(inspect)) {}

    PictureFacts Inspect(const std::filesystem::path& file);

private:
    // Device, inode, size, and the time of the last change to the second
    // and nanosecond.
    using Key = std::tuple<unsigned long, unsigned long, long, long, long>;

    PictureInspector inspect_;
    std::map<Key, PictureFacts> known_;
};

}  // namespace larkspan
