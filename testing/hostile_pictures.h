// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

namespace larkspan {

// Picture files made in code for the tests and the benchmarks. Most are
// valid and still hostile: small on disk and costly to decode.

// A grey progressive JPEG of `width` x `height` whose first scan is followed
// by `acScans` scans over the whole image. Each scan takes a few bytes and
// milliseconds of decoding; libjpeg decodes repeated ones with a warning.
std::string ManyScanJpeg(int width, int height, int acScans);

// A PNG of `width` x `height` 8-bit pixels, a smooth gradient, with an alpha
// channel or without, interlaced (Adam7) or not.
std::string GradientPng(int width, int height, bool alpha, bool interlaced);

// A complete black RGB PNG of 8 or 16 bits a channel: some kilobytes for
// millions of pixels.
std::string BlankRgbPng(int width, int height, int bitDepth = 8);

// Noise of `width` x `height` as a `format` ("webp", lossy; "tiff", LZW) that
// Qt writes: what no decoder makes quick work of (lossy WebP takes some 70
// nanoseconds a pixel, all of it after reading the whole file). Empty where
// Qt cannot write the format.
std::string NoisePicture(int width, int height, const char* format);

// A grey GIF of `width` x `height`, diagonal stripes of every shade. Qt
// writes no GIF, so this does.
std::string GreyGif(int width, int height);

// `jpeg` with an EXIF orientation tag that says to turn it a quarter
// clockwise, as a phone marks a photo taken on its side.
std::string WithQuarterTurnTag(std::string jpeg);

}  // namespace larkspan
