// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string_view>

namespace larkspan {

// What a picture file's own bytes tell that the loader's verdict does not:
// the loader refuses an empty file and a PNG cut short alike as no picture,
// and shows the first frame of an animation without a word. Read from the
// file's structure, not decoded.
struct PictureBytes {
    bool empty = false;
    // A PNG without its end chunk, or a GIF without its trailer.
    bool cutShort = false;
    // More than one frame: a GIF of several images, an animated PNG or WebP.
    bool animated = false;
    // "PNG", "GIF", "WebP" or "JPEG"; empty for anything else.
    std::string_view format;

    friend bool operator==(const PictureBytes&, const PictureBytes&) = default;
};

PictureBytes ReadPictureBytes(const std::filesystem::path& file);

// The same, of bytes already read.
PictureBytes JudgePictureBytes(std::string_view bytes);

}  // namespace larkspan
