// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstdint>

namespace larkspan {

// What the picture loader makes of the file a "P-" line names, so that the
// study checker can tell the user why a step will show no picture, or only
// part of one. Plain C++, so that the checker's findings are tested without
// Qt.
enum class PictureVerdict {
    Shown,
    Missing,        // nothing at the path, or a link that leads nowhere
    NotAFile,       // a folder, a device, a FIFO
    Unreadable,     // a file that cannot be opened or read
    NoPicture,      // a file that no image format reads, or a damaged one
    FileTooBig,     // bigger than any picture the loader takes
    TooManyPixels,  // would take more memory than the loader allows
    TooManyScans,   // a progressive JPEG of too many scans to decode in time
    TooSlow,        // took the decoder longer than the loader allows
    // TooSlow stays last: the checker's fuzzer counts the verdicts up to it.
};

struct PictureFacts {
    PictureVerdict verdict = PictureVerdict::Missing;
    // The picture's size in pixels, upright, as stored; 0 x 0 when the
    // loader did not get as far as reading it.
    int width = 0;
    int height = 0;
    // The memory the picture takes decoded at its full size, as its format
    // stores it (a 16-bit PNG takes twice what an 8-bit one does); 0 when
    // the loader did not get as far as reading its header.
    std::uint64_t fullDecodeBytes = 0;
    // Shown, but the decoder met damaged or missing data on the way: part
    // of the picture is grey, black or smeared.
    bool damaged = false;
    // How long the decoder worked on it, counted in its own processor time,
    // so that a busy machine does not change the figure much.
    std::chrono::milliseconds decodeTime{0};
};

}  // namespace larkspan
