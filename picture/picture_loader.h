// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QSize>

#include "picture/picture_guards.h"
#include "picture/picture_verdict.h"

namespace larkspan {

// Reading and judging the picture a "P-" line names: the one loader that the
// window's steps and the study checker both use, so that what the checker
// says of a picture is what a step will show.

// The picture box in logical pixels: the size pictures are shown at.
QSize PictureBox();

// The most processor time a picture may take to decode; one that takes more
// is refused like a damaged one. Every photograph within the allocation
// limit decodes in well under it, hostile files take minutes.
inline constexpr std::chrono::milliseconds kDecodeBudget{1000};

// Which file a path named when it was read: a picture decoded earlier is
// the file still at its path while these stay the same.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What is at `path` now, links followed; nothing when nothing is.
std::optional<FileIdentity> IdentityOf(const std::string& path);

struct DecodedPicture {
    QImage image;  // null unless facts.verdict is Shown
    PictureFacts facts;
    // The file that was read; nothing when none was, or when it changed
    // while it was read.
    std::optional<FileIdentity> file;
};

// Reads the bytes of the file at `path`, at most `mostBytes` of them; nothing
// when it cannot (see ReadRegularFile).
using ReadBytes =
    std::function<std::optional<std::string>(const std::string& path, std::size_t mostBytes)>;

// What a test may put in place of the loader's own ways: a read of the file
// that changes it half-way, clocks that it advances itself.
struct LoaderSeams {
    ReadBytes read;  // ReadRegularFile when empty
    BudgetClocks clocks;
};

// Decodes the picture at `path` straight to `size` device pixels (upright,
// as its EXIF orientation says), on the calling thread, within `budget` of
// its processor time. Setting `abandoned` stops it early; what it gives is
// then of no use. Safe to call on several threads at once.
DecodedPicture DecodePicture(const std::string& path, QSize size,
                             std::chrono::milliseconds budget = kDecodeBudget,
                             const std::atomic<bool>* abandoned = nullptr,
                             const LoaderSeams& seams = {});

// What a step would make of the picture at `file`: decoded by this loader,
// at the size of the picture box on a screen of ordinary pixel density,
// within the same budget. For the study checker, which needs an application
// object for Qt's image plugins but no display.
PictureFacts InspectPicture(const std::filesystem::path& file);

}  // namespace larkspan
