// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

namespace larkspan {

// What the picture loader makes of the file a "P-" line names, so that the
// study checker can tell the user why a step will show no picture. The
// loader itself is the window's; this is its verdict in plain terms.
enum class PictureVerdict {
    Shown,
    Missing,        // nothing at the path, or a link that leads nowhere
    NotAFile,       // a folder, a device, a FIFO
    Unreadable,     // a file that cannot be opened or read
    NoPicture,      // a file that no image format reads, or a damaged one
    FileTooBig,     // bigger than any picture the loader takes
    TooManyPixels,  // would take more memory than the loader allows
    TooManyScans,   // a progressive JPEG of too many scans to decode in time
    TooSlow,        // took longer than the loader waits
    // TooSlow stays last: the checker's fuzzer counts the verdicts up to it.
};

struct PictureFacts {
    PictureVerdict verdict = PictureVerdict::Missing;
    // The picture's size in pixels, upright, as stored; 0 x 0 when the
    // loader did not get as far as reading it.
    int width = 0;
    int height = 0;
};

}  // namespace larkspan
