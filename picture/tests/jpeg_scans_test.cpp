// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "picture/jpeg_scans.h"

#include <functional>
#include <string>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include "testing/hostile_pictures.h"
#include "testing/row_name.h"

namespace larkspan {

namespace {

// A photo as a camera or an editor writes it, in one scan or in the ten (in
// colour) or six (in grey) scans of libjpeg's progressive layout.
std::string Photo(bool progressive, QImage::Format format) {
    QImage image(160, 120, format);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes.toStdString();
}

// Two scans whose coded data hold what must not end them: a stuffed 0xFF
// 0x00, a restart marker, and fill bytes before the next marker.
std::string ScansWithStuffing() {
    const std::string scanHeader("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    return std::string("\xFF\xD8", 2) + scanHeader +
           std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7) + std::string("\xFF\xFF", 2) +
           scanHeader + std::string("\x78\xFF\xD7\x9A", 4) + std::string("\xFF\xD9", 2);
}

struct ScanCase {
    const char* name;
    std::function<std::string()> make;
    int most;
    int scans;
};

class CountJpegScansTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(CountJpegScansTest, CountsTheStartOfScanMarkers) {
    EXPECT_EQ(CountJpegScans(GetParam().make(), GetParam().most), GetParam().scans);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountJpegScansTest,
    ::testing::Values(
        ScanCase{"not_a_jpeg", [] { return std::string("GIF89a and so on"); }, 500, 0},
        ScanCase{"nothing_after_the_start", [] { return std::string("\xFF\xD8", 2); }, 500, 0},
        ScanCase{"a_photo_in_one_scan", [] { return Photo(false, QImage::Format_RGB32); }, 500, 1},
        ScanCase{"a_progressive_photo", [] { return Photo(true, QImage::Format_RGB32); }, 500, 10},
        ScanCase{"a_progressive_grey_photo", [] { return Photo(true, QImage::Format_Grayscale8); },
                 500, 6},
        ScanCase{"a_progressive_photo_cut_off_after_its_third_scan",
                 [] {
                     const std::string photo = Photo(true, QImage::Format_RGB32);
                     std::size_t at = 0;
                     for (int scan = 0; scan < 4; ++scan) {
                         at = photo.find("\xFF\xDA", at + 1);
                     }
                     return photo.substr(0, at);
                 },
                 500, 3},
        ScanCase{"stuffed_bytes_restarts_and_fill_do_not_end_a_scan", ScansWithStuffing, 500, 2},
        ScanCase{"as_many_as_allowed", [] { return ManyScanJpeg(64, 64, 499); }, 500, 500},
        ScanCase{"counted_up_to_one_past_the_most", [] { return ManyScanJpeg(64, 64, 9999); }, 500,
                 501}),
    RowName());

}  // namespace

}  // namespace larkspan
