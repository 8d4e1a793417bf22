// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

namespace larkspan {

// A progressive JPEG is decoded scan by scan over the whole image, and a
// file of a few hundred kilobytes can hold ten thousand scans that take
// minutes. Real photographs have about ten; libjpeg-turbo's own tools refuse
// more than 500, and so does the picture loader.
inline constexpr int kMostJpegScans = 500;

// The scans in JPEG data (each starts with a start-of-scan marker), counted
// up to one past `most`. Zero for what is not JPEG.
int CountJpegScans(std::string_view bytes, int most);

}  // namespace larkspan
