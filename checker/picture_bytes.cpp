// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/picture_bytes.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "study/file_access.h"

namespace larkspan {

namespace {

// Never more than the loader reads of a picture.
constexpr std::size_t kMostPictureBytes = std::size_t{128} << 20;

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// PNG, chunk by chunk: an animated PNG has an
// "acTL" chunk of more than one frame, and every PNG ends with "IEND".
void JudgePng(std::string_view bytes, PictureBytes& judged) {
    judged.cutShort = true;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = BigEndian32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "IEND") {
            judged.cutShort = false;
            return;
        }
        if (type == "acTL" && length >= 4 && at + 12 <= bytes.size() &&
            BigEndian32(bytes, at + 8) > 1) {
            judged.animated = true;
        }
        if (length > bytes.size()) {
            return;
        }
        at += std::size_t{length} + 12;
    }
}

// Skips the sub-blocks of a GIF block that start at `at`; nothing when the
// file ends first.
std::optional<std::size_t> SkipSubBlocks(std::string_view bytes, std::size_t at) {
    while (at < bytes.size()) {
        const auto size = static_cast<unsigned char>(bytes[at]);
        ++at;
        if (size == 0) {
            return at;
        }
        at += size;
    }
    return std::nullopt;
}

// GIF, by the blocks of GIF89a: an image descriptor for each frame, and a
// trailer at the end.
void JudgeGif(std::string_view bytes, PictureBytes& judged) {
    judged.cutShort = true;
    if (bytes.size() < 13) {
        return;
    }
    const auto flags = static_cast<unsigned char>(bytes[10]);
    std::size_t at = 13 + ((flags & 0x80) ? 3 * (std::size_t{2} << (flags & 7)) : 0);
    int frames = 0;
    while (at < bytes.size()) {
        const char block = bytes[at];
        if (block == '\x3B') {
            judged.cutShort = false;
            return;
        }
        if (block == '\x21' && at + 1 < bytes.size()) {
            const std::optional<std::size_t> next = SkipSubBlocks(bytes, at + 2);
            if (!next) {
                return;
            }
            at = *next;
        } else if (block == '\x2C' && at + 10 <= bytes.size()) {
            judged.animated = judged.animated || ++frames > 1;
            const auto local = static_cast<unsigned char>(bytes[at + 9]);
            at += 10 + ((local & 0x80) ? 3 * (std::size_t{2} << (local & 7)) : 0) + 1;
            const std::optional<std::size_t> next = SkipSubBlocks(bytes, at);
            if (!next) {
                return;
            }
            at = *next;
        } else {
            return;
        }
    }
}

// WebP, by its RIFF chunks: an animation has an "ANIM" chunk, and says so
// in the flags of its "VP8X" chunk.
void JudgeWebp(std::string_view bytes, PictureBytes& judged) {
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view type = bytes.substr(at, 4);
        const std::uint32_t length = LittleEndian32(bytes, at + 4);
        if (type == "ANIM" ||
            (type == "VP8X" && at + 9 <= bytes.size() && (bytes[at + 8] & 0x02))) {
            judged.animated = true;
            return;
        }
        if (length > bytes.size()) {
            return;
        }
        at += 8 + std::size_t{length} + (length & 1);
    }
}

}  // namespace

PictureBytes JudgePictureBytes(std::string_view bytes) {
    PictureBytes judged;
    judged.empty = bytes.empty();
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) {
        judged.format = "PNG";
        JudgePng(bytes, judged);
    } else if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
        judged.format = "GIF";
        JudgeGif(bytes, judged);
    } else if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
        judged.format = "WebP";
        JudgeWebp(bytes, judged);
    } else if (bytes.starts_with("\xFF\xD8\xFF")) {
        judged.format = "JPEG";
    }
    return judged;
}

PictureBytes ReadPictureBytes(const std::filesystem::path& file) {
    try {
        const std::optional<std::string> bytes = ReadRegularFile(file, kMostPictureBytes);
        return bytes ? JudgePictureBytes(*bytes) : PictureBytes{};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace larkspan
