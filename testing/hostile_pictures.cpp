// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/hostile_pictures.h"

#include <cstdint>
#include <random>
#include <span>
#include <string_view>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace larkspan {

namespace {

// Bits written first-to-last into bytes, with the 0x00 that JPEG stuffs
// after every 0xFF of coded data.
class JpegBits {
public:
    void Put(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<unsigned char>(byte_ << 1 | ((value >> i) & 1));
            if (++filled_ == 8) {
                Flush();
            }
        }
    }
    // Pads the last byte with ones, as the standard asks.
    std::string Finish() {
        while (filled_ != 0) {
            Put(1, 1);
        }
        return std::move(out_);
    }

private:
    void Flush() {
        out_ += static_cast<char>(byte_);
        if (byte_ == 0xFF) {
            out_ += '\0';
        }
        byte_ = 0;
        filled_ = 0;
    }
    std::string out_;
    unsigned char byte_ = 0;
    int filled_ = 0;
};

std::string BigEndian16(std::size_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string BigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string JpegSegment(unsigned char marker, std::string_view body) {
    return std::string{'\xFF', static_cast<char>(marker)} + BigEndian16(body.size() + 2) +
           std::string(body);
}

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

std::string PngChunk(std::string_view type, std::string_view data) {
    const std::string typed = std::string(type) + std::string(data);
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + typed + BigEndian32(Crc32(typed));
}

// IHDR, one IDAT holding `rows` compressed, IEND. `rows` are the filtered
// scanlines: each starts with its filter byte.
std::string Png(int width, int height, int bitDepth, int colourType, bool interlaced,
                const std::string& rows) {
    const std::string header =
        BigEndian32(static_cast<std::uint32_t>(width)) +
        BigEndian32(static_cast<std::uint32_t>(height)) +
        std::string{static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0,
                    static_cast<char>(interlaced ? 1 : 0)};
    // qCompress writes zlib data after a four-byte length of its own.
    const QByteArray zlib = qCompress(QByteArray::fromRawData(rows.data(), qsizetype(rows.size())));
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", std::string_view(zlib.constData() + 4, std::size_t(zlib.size() - 4))) +
           PngChunk("IEND", "");
}

}  // namespace

std::string ManyScanJpeg(int width, int height, int acScans) {
    std::string jpeg = "\xFF\xD8";
    jpeg += JpegSegment(0xDB, std::string(1, '\0') + std::string(64, '\1'));  // flat quantisation
    jpeg += JpegSegment(0xC2, std::string{8} + BigEndian16(std::size_t(height)) +
                                  BigEndian16(std::size_t(width)) + std::string{1, 1, 0x11, 0});
    // Huffman tables of one code each: DC difference 0, and a run of
    // 2^14 or more blocks that have nothing more to add.
    jpeg += JpegSegment(0xC4, std::string{0x00, 1} + std::string(15, '\0') + std::string(1, '\0'));
    jpeg += JpegSegment(0xC4, std::string{0x10, 1} + std::string(15, '\0') + "\xE0");

    const long blocks = long((width + 7) / 8) * ((height + 7) / 8);
    jpeg += JpegSegment(0xDA, std::string{1, 1, 0x00, 0, 0, 0});
    JpegBits dc;
    for (long i = 0; i < blocks; ++i) {
        dc.Put(0, 1);
    }
    jpeg += dc.Finish();

    // Runs of 16384 to 32767 blocks cover the image; the last two share out
    // what is left so that neither falls short.
    JpegBits ac;
    for (long left = blocks; left > 0;) {
        const long run = left >= 32767 + 16384 ? 32767 : left > 32767 ? left - 16384 : left;
        ac.Put(0, 1);
        ac.Put(static_cast<unsigned>(run - 16384), 14);
        left -= run;
    }
    const std::string acScan = JpegSegment(0xDA, std::string{1, 1, 0x00, 1, 63, 0}) + ac.Finish();
    for (int i = 0; i < acScans; ++i) {
        jpeg += acScan;
    }
    return jpeg + "\xFF\xD9";
}

std::string GradientPng(int width, int height, bool alpha, bool interlaced) {
    const int channels = alpha ? 4 : 3;
    const auto pixel = [&](std::string& out, int x, int y) {
        out += static_cast<char>(x * 255 / width);
        out += static_cast<char>(y * 255 / height);
        out += static_cast<char>((x + y) & 0xFF);
        if (alpha) {
            out += '\x80';
        }
    };
    std::string rows;
    rows.reserve(std::size_t(width) * std::size_t(height) * std::size_t(channels) +
                 std::size_t(height) * 8);
    struct Pass {
        int x0, y0, dx, dy;
    };
    // Adam7 interlacing, seven passes over the pixels as PNG lays them out;
    // a plain image is one pass of all.
    static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
    for (const Pass& pass :
         interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole)) {
        if (pass.x0 >= width) {
            continue;
        }
        for (int y = pass.y0; y < height; y += pass.dy) {
            rows += '\0';  // no filter
            for (int x = pass.x0; x < width; x += pass.dx) {
                pixel(rows, x, y);
            }
        }
    }
    return Png(width, height, 8, alpha ? 6 : 2, interlaced, rows);
}

std::string BlankRgbPng(int width, int height, int bitDepth) {
    const std::size_t rowBytes = std::size_t(width) * 3 * std::size_t(bitDepth / 8) + 1;
    return Png(width, height, bitDepth, 2, false,
               std::string(rowBytes * std::size_t(height), '\0'));
}

// LZW with 8-bit pixels, each sent as the literal code of its own value and
// the table cleared before its codes grow past 9 bits: what a decoder has to
// do for any GIF, without a compressor to write. (GIF89a, appendix F.)
std::string GreyGif(int width, int height) {
    std::string gif = "GIF89a";
    auto little16 = [&gif](int value) {
        gif += static_cast<char>(value & 0xFF);
        gif += static_cast<char>(value >> 8);
    };
    little16(width);
    little16(height);
    gif.append("\xF7\x00\x00", 3);  // a global table of 256 colours
    for (int i = 0; i < 256; ++i) {
        gif.append(3, static_cast<char>(i));
    }
    gif += '\x2C';  // the image, all of the screen
    little16(0);
    little16(0);
    little16(width);
    little16(height);
    gif += '\0';
    gif += '\x08';  // 8-bit codes, sent 9 bits at a time

    constexpr unsigned kClear = 256;
    constexpr unsigned kEnd = 257;
    std::string codes;
    unsigned bits = 0;
    int filled = 0;
    auto put = [&](unsigned code) {
        bits |= code << filled;
        for (filled += 9; filled >= 8; filled -= 8) {
            codes += static_cast<char>(bits & 0xFF);
            bits >>= 8;
        }
    };
    long sinceClear = 0;
    put(kClear);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (++sinceClear == 250) {
                put(kClear);
                sinceClear = 0;
            }
            put(static_cast<unsigned>((x + y) % 256));
        }
    }
    put(kEnd);
    if (filled > 0) {
        codes += static_cast<char>(bits & 0xFF);
    }
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::string_view block = std::string_view(codes).substr(at, 255);
        gif += static_cast<char>(block.size());
        gif += block;
    }
    gif += '\0';  // the end of the image's blocks
    gif += '\x3B';
    return gif;
}

std::string WithQuarterTurnTag(std::string jpeg) {
    // An APP1 segment holding a little-endian TIFF header and one entry:
    // tag 0x0112 (orientation), a short, value 6.
    const std::string_view exif(
        "\xFF\xE1\x00\x22"
        "Exif\0\0"
        "II\x2A\x00\x08\x00\x00\x00"
        "\x01\x00"
        "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"
        "\x00\x00\x00\x00",
        36);
    jpeg.insert(2, exif);  // right after the start-of-image marker
    return jpeg;
}

std::string NoisePicture(int width, int height, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.canWrite()) {
        return {};
    }
    QImage noise(width, height, QImage::Format_RGB32);
    std::minstd_rand random(1);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
        }
    }
    writer.setQuality(99);     // lossy WebP: 100 would be lossless, and quicker to decode
    writer.setCompression(1);  // LZW, for TIFF
    return writer.write(noise) ? bytes.toStdString() : std::string();
}

}  // namespace larkspan
