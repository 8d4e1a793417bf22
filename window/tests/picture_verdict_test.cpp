// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <chrono>
#include <functional>
#include <sys/stat.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/hostile_pictures.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"
#include "window/picture_loader.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// What the window's loader gives for each file, and what it tells the study
// checker of it: the verdict comes from the very decode the window runs, so
// each row is one way a picture is refused (or shown), and a refused one
// gives no image. Each row must be refused by its own guard: decoding has all
// the time in the world unless the row gives a budget.
struct VerdictCase {
    const char* name;
    std::function<fs::path(const TempFolder&)> make;
    PictureVerdict verdict;
    int width = 0;
    int height = 0;
    std::chrono::milliseconds budget = std::chrono::hours(1);

    friend void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }
};

class PictureVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(PictureVerdictTest, SaysWhatBecameOfThePicture) {
    const VerdictCase& c = GetParam();
    TempFolder folder;
    const fs::path path = c.make(folder);
    const DecodedPicture decoded = DecodePicture(path.string(), {387, 257}, c.budget);
    EXPECT_EQ(decoded.facts.verdict, c.verdict);
    EXPECT_EQ(decoded.facts.width, c.width);
    EXPECT_EQ(decoded.facts.height, c.height);
    EXPECT_EQ(decoded.image.isNull(), c.verdict != PictureVerdict::Shown);
}

// A JPEG stored on its side, 400 x 600, whose EXIF orientation turns it a
// quarter clockwise to stand 600 x 400.
fs::path PhoneJpeg(const TempFolder& folder) {
    const fs::path path = folder / "phone.jpg";
    QImage image(400, 600, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(QImageWriter(QString::fromStdString(path.string()), "jpg").write(image));
    WriteFile(path, WithQuarterTurnTag(ReadFile(path)));
    return path;
}

// The first 100 bytes of a JPEG: its header, and no picture.
fs::path CutShortJpeg(const TempFolder& folder) {
    const fs::path path = folder / "cut.jpg";
    EXPECT_TRUE(QImageWriter(QString::fromStdString(path.string()), "jpg")
                    .write(QImage(200, 100, QImage::Format_RGB32)));
    WriteFile(path, ReadFile(path).substr(0, 100));
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureVerdictTest,
    ::testing::Values(
        VerdictCase{"a_picture_is_shown_at_its_size",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "p.png", GradientPng(600, 420, false, false));
                    },
                    PictureVerdict::Shown, 600, 420},
        VerdictCase{"a_turned_photo_has_its_upright_size", PhoneJpeg, PictureVerdict::Shown, 600,
                    400},
        VerdictCase{"missing_file", [](const TempFolder& f) { return f / "missing.jpg"; },
                    PictureVerdict::Missing},
        VerdictCase{"link_that_leads_nowhere",
                    [](const TempFolder& f) {
                        fs::create_symlink(f / "gone.jpg", f / "link.jpg");
                        return f / "link.jpg";
                    },
                    PictureVerdict::Missing},
        VerdictCase{"folder", [](const TempFolder& f) { return f.path(); },
                    PictureVerdict::NotAFile},
        VerdictCase{"fifo",
                    [](const TempFolder& f) {
                        EXPECT_EQ(::mkfifo((f / "fifo.jpg").c_str(), 0600), 0);
                        return f / "fifo.jpg";
                    },
                    PictureVerdict::NotAFile},
        VerdictCase{"endless_device", [](const TempFolder&) { return fs::path("/dev/zero"); },
                    PictureVerdict::NotAFile},
        VerdictCase{"path_of_5000_characters",
                    [](const TempFolder& f) { return f / (std::string(5000, 'x') + ".jpg"); },
                    PictureVerdict::Unreadable},
        VerdictCase{"text_named_jpg",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "text.jpg", "this is a letter, not a picture");
                    },
                    PictureVerdict::NoPicture},
        VerdictCase{"cut_short_jpeg", CutShortJpeg, PictureVerdict::NoPicture},
        // Bigger than any picture within the allocation limit; holes on disk.
        VerdictCase{"file_bigger_than_the_allocation_limit",
                    [](const TempFolder& f) {
                        const fs::path path = WriteFileIn(f, "big.jpg", "\xFF\xD8");
                        fs::resize_file(path, std::uintmax_t(QImageReader::allocationLimit() + 1)
                                                  << 20);
                        return path;
                    },
                    PictureVerdict::FileTooBig},
        VerdictCase{
            "png_beyond_the_allocation_limit",
            [](const TempFolder& f) { return WriteFileIn(f, "huge.png", BlankRgbPng(6000, 5600)); },
            PictureVerdict::TooManyPixels, 6000, 5600},
        VerdictCase{"jpeg_of_one_scan_too_many",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "scans.jpg", ManyScanJpeg(64, 64, 500));
                    },
                    PictureVerdict::TooManyScans},
        // 40 seconds of decoding in 570 kB, were it decoded.
        VerdictCase{"jpeg_of_ten_thousand_scans",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "scans.jpg", ManyScanJpeg(5600, 5600, 9999));
                    },
                    PictureVerdict::TooManyScans},
        // Two seconds of decoding here, and more on a slower machine.
        VerdictCase{"jpeg_that_takes_longer_than_its_budget",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "slow.jpg", ManyScanJpeg(5600, 5600, 499));
                    },
                    PictureVerdict::TooSlow, 5600, 5600, std::chrono::milliseconds(50)}),
    RowName());

// Permissions mean nothing to root, so this runs as nobody.
TEST(PictureVerdictFileTest, AFileThatCannotBeOpenedIsUnreadable) {
    TempFolder folder;
    const fs::path path = folder / "locked.png";
    WriteFile(path, GradientPng(60, 40, false, false));
    fs::permissions(path, fs::perms::none);
    OpenToEveryone(folder.path());
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  const PictureFacts facts =
                      DecodePicture(path.string(), {387, 257}, std::chrono::hours(1)).facts;
                  checks.Expect(facts.verdict == PictureVerdict::Unreadable,
                                "the picture is unreadable");
              }),
              "");
}

// The checker decodes as a step does, within the same time.
TEST(InspectPictureTest, GivesTheVerdictOfTheWindowsLoader) {
    TempFolder folder;
    WriteFile(folder / "p.png", GradientPng(300, 500, true, true));
    const PictureFacts shown = InspectPicture(folder / "p.png");
    EXPECT_EQ(shown.verdict, PictureVerdict::Shown);
    EXPECT_EQ(shown.width, 300);
    EXPECT_EQ(shown.height, 500);
    EXPECT_EQ(InspectPicture(folder / "none.png").verdict, PictureVerdict::Missing);
}

}  // namespace

}  // namespace larkspan
