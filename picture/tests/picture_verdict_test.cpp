// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <atomic>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

#include "picture/picture_loader.h"
#include "testing/child_process.h"
#include "testing/hostile_pictures.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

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
    std::uint64_t fullDecodeBytes = 0;
    bool damaged = false;
    std::chrono::milliseconds budget = std::chrono::hours(1);
};

class PictureVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(PictureVerdictTest, SaysWhatBecameOfThePicture) {
    const VerdictCase& c = GetParam();
    TempFolder folder;
    const fs::path path = c.make(folder);
    if (path.empty()) {
        GTEST_SKIP() << "Qt cannot write this format here";
    }
    const DecodedPicture decoded = DecodePicture(path.string(), {387, 257}, c.budget);
    EXPECT_EQ(decoded.facts.verdict, c.verdict);
    EXPECT_EQ(decoded.facts.width, c.width);
    EXPECT_EQ(decoded.facts.height, c.height);
    EXPECT_EQ(decoded.facts.fullDecodeBytes, c.fullDecodeBytes);
    EXPECT_EQ(decoded.facts.damaged, c.damaged);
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

// A photo cut off after `part` of its bytes, as a copy that stopped does.
fs::path CutOffJpeg(const TempFolder& folder, double part) {
    const fs::path path = folder / "cut-off.jpg";
    QImage image(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        }
    }
    EXPECT_TRUE(QImageWriter(QString::fromStdString(path.string()), "jpg").write(image));
    const std::string bytes = ReadFile(path);
    WriteFile(path, bytes.substr(0, static_cast<std::size_t>(double(bytes.size()) * part)));
    return path;
}

fs::path NoiseWebp(const TempFolder& folder) {
    const std::string webp = NoisePicture(1600, 1600, "webp");
    return webp.empty() ? fs::path() : WriteFileIn(folder, "noise.webp", webp);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureVerdictTest,
    ::testing::Values(
        VerdictCase{"a_picture_is_shown_at_its_size",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "p.png", GradientPng(600, 420, false, false));
                    },
                    PictureVerdict::Shown, 600, 420, 600 * 420 * 4},
        VerdictCase{"a_turned_photo_has_its_upright_size", PhoneJpeg, PictureVerdict::Shown, 600,
                    400, 400 * 600 * 4},
        VerdictCase{"gif",
                    [](const TempFolder& f) { return WriteFileIn(f, "g.gif", GreyGif(300, 200)); },
                    PictureVerdict::Shown, 300, 200, 300 * 200 * 4},
        // Shown as far as the data goes, grey or black beyond.
        VerdictCase{"cut_off_jpeg_is_shown_damaged",
                    [](const TempFolder& f) { return CutOffJpeg(f, 0.6); }, PictureVerdict::Shown,
                    600, 400, 600 * 400 * 4, true},
        VerdictCase{"cut_off_gif_is_shown_damaged",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "g.gif", GreyGif(300, 200).substr(0, 30000));
                    },
                    PictureVerdict::Shown, 300, 200, 300 * 200 * 4, true},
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
            PictureVerdict::TooManyPixels, 6000, 5600, 6000ull * 5600 * 4},
        // Half the pixels of the one above, but twice the bytes to each.
        VerdictCase{"png_of_16_bits_beyond_the_allocation_limit",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "deep.png", BlankRgbPng(4200, 4200, 16));
                    },
                    PictureVerdict::TooManyPixels, 4200, 4200, 4200ull * 4200 * 8},
        VerdictCase{"jpeg_of_one_scan_too_many",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "scans.jpg", ManyScanJpeg(64, 64, 500));
                    },
                    PictureVerdict::TooManyScans},
        // Two seconds of decoding here, and more on a slower machine.
        VerdictCase{"jpeg_that_takes_longer_than_its_budget",
                    [](const TempFolder& f) {
                        return WriteFileIn(f, "slow.jpg", ManyScanJpeg(5600, 5600, 499));
                    },
                    PictureVerdict::TooSlow, 5600, 5600, 5600ull * 5600, false,
                    std::chrono::milliseconds(50)},
        // Its decoder reads all first and then works without a word: only
        // what it took once it is done can tell.
        VerdictCase{"webp_that_takes_longer_than_its_budget", NoiseWebp, PictureVerdict::TooSlow,
                    1600, 1600, 1600 * 1600 * 4, false, std::chrono::milliseconds(100)}),
    RowName());

// A file of mode 0, which no one but root may read; the check runs without
// root's rights, whoever runs the test.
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

// A budget kept by clocks that the test advances: each look at either
// clock moves it on by its step, so that a decode of many reads takes as
// long by each as the row says, on any machine.
struct BudgetCase {
    const char* name;
    std::chrono::microseconds wallStep;
    std::chrono::microseconds processorStep;
    PictureVerdict verdict;
};

class DecodeBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(DecodeBudgetTest, CountsTheDecodersProcessorTimeNotTheClock) {
    const BudgetCase& c = GetParam();
    TempFolder folder;
    const fs::path path = WriteFileIn(folder, "photo.png", GradientPng(3000, 2000, false, false));
    const auto budget = std::chrono::milliseconds(400);
    int wallLooks = 0;
    int processorLooks = 0;
    LoaderSeams seams;
    seams.clocks.wall = [&] {
        return std::chrono::steady_clock::time_point() + wallLooks++ * c.wallStep;
    };
    seams.clocks.processor = [&]() -> std::chrono::nanoseconds {
        return processorLooks++ * c.processorStep;
    };
    const DecodedPicture decoded = DecodePicture(path.string(), {387, 257}, budget, nullptr, seams);
    EXPECT_EQ(decoded.facts.verdict, c.verdict);
    if (c.verdict == PictureVerdict::Shown) {
        // Many reads: the clock passed the budget many times over.
        EXPECT_GT(wallLooks * c.wallStep, 4 * budget);
        EXPECT_EQ(decoded.facts.decodeTime, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                (processorLooks - 1) * c.processorStep));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeBudgetTest,
                         ::testing::Values(
                             // A busy machine: the decode waits for the processor more than it
                             // has it.
                             BudgetCase{"slow_by_the_clock_within_its_processor_time_is_shown",
                                        std::chrono::milliseconds(100),
                                        std::chrono::microseconds(100), PictureVerdict::Shown},
                             BudgetCase{"over_its_processor_time_is_refused",
                                        std::chrono::milliseconds(100),
                                        std::chrono::milliseconds(100), PictureVerdict::TooSlow}),
                         RowName());

// The same on a machine made busy: here it shares one processor with eight
// busy threads, so that by the clock it may take several times its budget,
// and it is still shown within its processor time.
TEST(DecodeBudgetBusyMachineTest, APictureWithinItsProcessorTimeIsShown) {
    TempFolder folder;
    const fs::path path = WriteFileIn(folder, "photo.png", GradientPng(3000, 2000, false, false));
    const auto budget = std::chrono::milliseconds(400);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<unsigned>(sched_getcpu()), &one);
    const auto pin = [&one] { pthread_setaffinity_np(pthread_self(), sizeof one, &one); };

    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 8; ++i) {
        busy.emplace_back([&] {
            pin();
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    }
    DecodedPicture decoded;
    std::thread([&] {
        pin();
        decoded = DecodePicture(path.string(), {387, 257}, budget);
    }).join();
    stop = true;
    for (std::thread& thread : busy) {
        thread.join();
    }
    EXPECT_EQ(decoded.facts.verdict, PictureVerdict::Shown);
    EXPECT_GT(decoded.facts.decodeTime.count(), 0);
    EXPECT_LT(decoded.facts.decodeTime, budget);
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
