// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <atomic>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

#include <QLabel>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "testing/hostile_pictures.h"
#include "testing/temp_folder.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// Some tenths of a second of decoding.
fs::path SlowPicture(const TempFolder& folder) {
    return WriteFileIn(folder, "slow.png", GradientPng(3000, 2000, false, false));
}

TEST(PictureDecoderTest, APictureLongerThanTheWaitIsHandedOverWhenDone) {
    TempFolder folder;
    const std::string path = SlowPicture(folder).string();
    std::optional<std::string> arrived;
    PictureDecoder decoder([&](const std::string& from, const DecodedPicture& decoded) {
        arrived = from;
        EXPECT_EQ(decoded.facts.verdict, PictureVerdict::Shown);
        EXPECT_EQ(decoded.image.size(), QSize(387, 257));
    });
    EXPECT_EQ(decoder.Decode(path, {387, 257}, 0ms), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived.has_value(); }, 30000));
    EXPECT_EQ(arrived, path);
}

TEST(PictureDecoderTest, APictureNoLongerWantedIsNotHandedOver) {
    TempFolder folder;
    const std::string path = SlowPicture(folder).string();
    bool arrived = false;
    PictureDecoder decoder([&](const std::string&, const DecodedPicture&) { arrived = true; });
    EXPECT_EQ(decoder.Decode(path, {387, 257}, 0ms), std::nullopt);
    decoder.WantOnly(std::nullopt, std::nullopt, {387, 257});  // the step has moved on
    WaitForPictureDecoding();
    EXPECT_FALSE(arrived);
}

// A machine so busy that a step gives up waiting for its picture: the
// picture is shown when it arrives, while the step is still on it.
class BusyMachineTest : public WindowTest {
protected:
    // From here on every thread the test makes, the decoder's too, shares
    // one processor with a dozen busy ones.
    void ShareOneProcessor() {
        CPU_ZERO(&one_);
        CPU_SET(static_cast<unsigned>(sched_getcpu()), &one_);
        ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof all_, &all_), 0);
        ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one_, &one_), 0);
        pinned_ = true;
        for (int i = 0; i < 12; ++i) {
            busy_.emplace_back([this] {
                pthread_setaffinity_np(pthread_self(), sizeof one_, &one_);
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }

    void TearDown() override {
        stop_ = true;
        for (std::thread& thread : busy_) {
            thread.join();
        }
        if (pinned_) {
            pthread_setaffinity_np(pthread_self(), sizeof all_, &all_);
        }
        WindowTest::TearDown();
    }

private:
    cpu_set_t one_;
    cpu_set_t all_;
    bool pinned_ = false;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> busy_;
};

TEST_F(BusyMachineTest, APictureSlowerThanTheStepWaitsIsShownWhenItArrives) {
    // A fifth of a second of decoding, over twice as long as a step waits
    // here. It comes into place only just before its step, so that the step
    // decodes it, not the look-ahead.
    const fs::path picture = program / "slow.png";
    WriteFile(program / "aside.png", GradientPng(5000, 3000, false, false));
    Open("T\r\nP-" + picture.string() + "\r\nQ-after\r\n");
    Click(form1_layout::kStep);
    ShareOneProcessor();
    fs::rename(program / "aside.png", picture);
    Click(form1_layout::kStep);
    auto* shown = Find<QLabel>(form1_layout::kPicture);
    if (!shown->pixmap().isNull()) {
        GTEST_SKIP() << "the picture came within the step's wait: the machine was not busy";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->pixmap().isNull(); }, 30000));
    EXPECT_EQ(form->State().Image1.picture->File(), picture.string());
}

}  // namespace

}  // namespace larkspan
