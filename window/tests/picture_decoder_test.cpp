// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "testing/held_decodes.h"
#include "testing/hostile_pictures.h"
#include "testing/row_name.h"
#include "testing/stuck_share.h"
#include "testing/temp_folder.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using namespace form1_layout;

const QSize kBox{387, 257};

// A picture of one colour, as a BMP: its pixels lie in the file as they
// are, the bottom row first, so that a file read half before and half after
// it changed shows as two pictures, one over the other.
std::string SolidBmp(QColor colour) {
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "bmp").write(image));
    return bytes.toStdString();
}

// Puts `content` in place of the file at `path` as a new file, as a copy or
// a save does.
void Replace(const fs::path& path, std::string_view content) {
    const fs::path aside = path.string() + ".new";
    WriteFile(aside, content);
    fs::rename(aside, path);
}

// Writes `content`, of the file's own size, over the file at `path` in
// place, a second later by its time.
void RewriteInPlace(const fs::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, content.data(), content.size(), 0), ssize_t(content.size()));
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    timespec later[2] = {info.st_atim, info.st_mtim};
    later[1].tv_sec += 1;
    ASSERT_EQ(::futimens(fd, later), 0);
    ::close(fd);
}

// A read of the file that changes it half-way: the first half of its bytes
// from the file as it was, the rest after `meanwhile`.
ReadBytes ReadChangingHalfWay(std::function<void()> meanwhile) {
    return [meanwhile](const std::string& path, std::size_t) -> std::optional<std::string> {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            return std::nullopt;
        }
        std::string bytes(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
        const std::size_t half = bytes.size() / 2;
        bool read = ::pread(fd, bytes.data(), half, 0) == ssize_t(half);
        meanwhile();
        read = read && ::pread(fd, bytes.data() + half, bytes.size() - half, off_t(half)) ==
                           ssize_t(bytes.size() - half);
        ::close(fd);
        return read ? std::optional(bytes) : std::nullopt;
    };
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// A picture in words: "red", "green", "red under green" (read as it
// changed), "nothing".
std::string Described(const QImage& image) {
    if (image.isNull()) {
        return "nothing";
    }
    const auto name = [](QColor colour) -> std::string {
        return Near(colour, Qt::red) ? "red" : Near(colour, Qt::green) ? "green" : "another colour";
    };
    const std::string top = name(image.pixelColor(image.width() / 2, 2));
    const std::string bottom = name(image.pixelColor(image.width() / 2, image.height() - 3));
    return top == bottom ? top : bottom + " under " + top;
}

// The decoder's hand-over, driven by the test through HeldDecodes: which
// job is handed on, which is dropped, and which thread is at work, in
// whatever order the threads and the event thread meet. Each row writes
// what happened into a log, in words.
class PictureHandOverTest;
struct HandOverCase {
    const char* name;
    std::function<void(PictureHandOverTest&)> play;
    std::vector<std::string> happened;
};

class PictureHandOverTest : public ::testing::TestWithParam<HandOverCase> {
public:
    std::string File(const char* name, QColor colour = Qt::red) {
        return WriteFileIn(folder, name, SolidBmp(colour)).string();
    }

    // A step onto the picture: what it got within its wait.
    void Step(const std::string& path) {
        if (const std::optional<DecodedPicture> shown = decoder->Decode(path, kBox, 1000ms)) {
            log.push_back("shown at its step: " + Described(shown->image));
        }
    }

    // The event loop's next turn, where the decoder takes the jobs that
    // have ended.
    void Turn() { QCoreApplication::processEvents(); }

    void TearDown() override {
        decoder.reset();
        held.reset();
        WaitForPictureDecoding();
    }

    TempFolder folder;
    std::unique_ptr<HeldDecodes> held = std::make_unique<HeldDecodes>();
    std::vector<std::string> log;
    std::unique_ptr<PictureDecoder> decoder = std::make_unique<PictureDecoder>(
        [this](const std::string& path, const DecodedPicture& decoded) {
            log.push_back("handed over " + fs::path(path).filename().string() + ": " +
                          Described(decoded.image));
        });
};

TEST_P(PictureHandOverTest, HandsOverWhatTheWindowStillWants) {
    GetParam().play(*this);
    EXPECT_EQ(log, GetParam().happened);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureHandOverTest,
    ::testing::Values(
        HandOverCase{"a_job_that_ends_while_its_step_is_on_is_handed_over",
                     [](PictureHandOverTest& t) {
                         const std::string a = t.File("a.bmp");
                         t.Step(a);  // not in time
                         t.decoder->WantOnly(a, std::nullopt, kBox);
                         ASSERT_TRUE(t.held->Finish(t.held->Taken(a)));
                         t.Turn();
                     },
                     {"handed over a.bmp: red"}},
        HandOverCase{"a_job_that_ends_after_its_step_moved_on_is_dropped",
                     [](PictureHandOverTest& t) {
                         const std::string a = t.File("a.bmp");
                         t.Step(a);
                         const HeldDecodes::JobHandle job = t.held->Taken(a);
                         t.decoder->WantOnly(std::nullopt, std::nullopt, kBox);
                         t.log.push_back(t.held->Abandoned(job) ? "a abandoned" : "a goes on");
                         ASSERT_TRUE(t.held->Finish(job));
                         t.Turn();
                     },
                     {"a abandoned"}},
        HandOverCase{"an_older_late_job_is_dropped_for_a_newer_one",
                     [](PictureHandOverTest& t) {
                         const std::string a = t.File("a.bmp");
                         const std::string b = t.File("b.bmp", Qt::green);
                         t.Step(a);
                         const HeldDecodes::JobHandle older = t.held->Taken(a);
                         t.Step(b);
                         t.decoder->WantOnly(b, std::nullopt, kBox);
                         t.log.push_back(t.held->Abandoned(older) ? "a abandoned" : "a goes on");
                         ASSERT_TRUE(t.held->Finish(older));
                         t.Turn();
                         ASSERT_TRUE(t.held->Finish(t.held->Taken(b)));
                         t.Turn();
                     },
                     {"a abandoned", "handed over b.bmp: green"}},
        HandOverCase{"an_older_late_job_that_ends_last_is_dropped_too",
                     [](PictureHandOverTest& t) {
                         const std::string a = t.File("a.bmp");
                         const std::string b = t.File("b.bmp", Qt::green);
                         t.Step(a);
                         const HeldDecodes::JobHandle older = t.held->Taken(a);
                         ASSERT_TRUE(t.held->Decode(older));
                         t.Step(b);
                         t.decoder->WantOnly(b, std::nullopt, kBox);
                         ASSERT_TRUE(t.held->Finish(t.held->Taken(b)));
                         t.Turn();
                         ASSERT_TRUE(t.held->End(older));
                         t.Turn();
                     },
                     {"handed over b.bmp: green"}},
        // A decode that cannot be cut short keeps its thread: the next
        // picture gets the other one.
        HandOverCase{"while_the_look_ahead_decodes_a_step_gets_a_thread_of_its_own",
                     [](PictureHandOverTest& t) {
                         const std::string a = t.File("a.bmp");
                         const std::string b = t.File("b.bmp", Qt::green);
                         t.decoder->WantOnly(std::nullopt, a, kBox);
                         const HeldDecodes::JobHandle ahead = t.held->Taken(a);
                         ASSERT_NE(ahead, nullptr);
                         t.Step(b);
                         t.decoder->WantOnly(b, a, kBox);
                         const HeldDecodes::JobHandle step = t.held->Taken(b);
                         t.log.push_back(step ? "b taken while a decodes" : "b waits for a");
                         ASSERT_TRUE(t.held->Finish(step));
                         t.Turn();
                         ASSERT_TRUE(t.held->Finish(ahead));
                     },
                     {"b taken while a decodes", "handed over b.bmp: green"}},
        // Reads from a share that stopped answering: each holds its thread
        // until the share answers, but not a place at work.
        HandOverCase{"two_reads_that_never_return_leave_later_pictures_to_decode",
                     [](PictureHandOverTest& t) {
                         const std::string first = t.File("stuck1.bmp");
                         const std::string second = t.File("stuck2.bmp");
                         const std::string local = t.File("local.bmp", Qt::green);
                         t.Step(first);
                         ASSERT_NE(t.held->Taken(first), nullptr);
                         t.decoder->WantOnly(first, second, kBox);
                         ASSERT_NE(t.held->Taken(second), nullptr);
                         t.Step(second);
                         t.decoder->WantOnly(second, local, kBox);
                         const HeldDecodes::JobHandle later = t.held->Taken(local);
                         t.log.push_back(later ? "local.bmp taken" : "local.bmp waits");
                         ASSERT_TRUE(t.held->Finish(later));
                         t.Step(local);
                     },
                     {"local.bmp taken", "shown at its step: green"}}),
    RowName());

// A decoding thread counts until it has ended altogether: its thread-local
// data, Qt's among it, is taken down after its work, and the program's exit
// must not take down what that still touches.
TEST_F(PictureHandOverTest, AThreadCountsUntilItHasEnded) {
    const std::string a = File("a.bmp");
    held->HoldItsThreadAtTheEnd(a);
    Step(a);
    decoder->WantOnly(a, std::nullopt, kBox);
    ASSERT_TRUE(held->Finish(held->Taken(a)));
    ASSERT_TRUE(held->WaitForAThreadAtItsEnd());
    EXPECT_EQ(PictureDecoder::BusyThreads(), 1);
    held->LetThreadsEnd();
    EXPECT_TRUE(QTest::qWaitFor([] { return PictureDecoder::BusyThreads() == 0; }, 30000));
}

// Qt's decoders tell of damage in messages, which the loader notes on the
// decoding thread through a handler of its own. It was put in place as the
// application started, on the main thread: a decoding thread never changes
// the handler while the main thread may be calling it.
TEST_F(PictureHandOverTest, NoDecodingThreadChangesTheMessageHandler) {
    held.reset();
    const QtMessageHandler before = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(before);
    decoder = std::make_unique<PictureDecoder>(nullptr);
    // A photo cut off after 60 % of its bytes: shown, and damaged.
    QImage photo(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "jpg").write(photo));
    const fs::path cut =
        WriteFileIn(folder, "cut.jpg", jpeg.toStdString().substr(0, 6 * jpeg.size() / 10));
    const std::optional<DecodedPicture> decoded = decoder->Decode(cut.string(), kBox, 60s);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->facts.damaged);
    const QtMessageHandler after = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(after);
    EXPECT_EQ(after, before);
}

// The window's side of it: what a step shows, and a picture that comes
// after its step, in each order of events. The studies name pictures of
// one colour that the rows change as they go.
class PictureWindowOrderTest;
struct OrderCase {
    const char* name;
    std::function<void(PictureWindowOrderTest&)> play;
    std::vector<std::string> happened;
};

class PictureWindowOrderTest : public WindowTest, public ::testing::WithParamInterface<OrderCase> {
public:
    using WindowTest::Click;
    using WindowTest::form;
    using WindowTest::Open;
    void SetUp() override {
        WindowTest::SetUp();
        held = std::make_unique<HeldDecodes>();
        picture = program / "x.bmp";
        WriteFile(picture, SolidBmp(Qt::red));
    }

    void TearDown() override {
        form.reset();
        held.reset();
        WindowTest::TearDown();
    }

    // What the picture area shows, as the user sees it.
    std::string Shown() const {
        if (Find(kTextArea)->isVisible()) {
            return "a card";
        }
        return Described(Find<QLabel>(kPicture)->pixmap().toImage());
    }

    void Note(const std::string& when) { log.push_back(when + ": " + Shown()); }
    void Step() { Click(kStep); }
    void Turn() { QCoreApplication::processEvents(); }
    HeldDecodes::JobHandle Job() { return held->Taken(picture.string()); }

    std::unique_ptr<HeldDecodes> held;
    fs::path picture;
    std::vector<std::string> log;
};

TEST_P(PictureWindowOrderTest, ShowsThePictureAsTheFileIsAtTheStep) {
    GetParam().play(*this);
    EXPECT_EQ(log, GetParam().happened);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureWindowOrderTest,
    ::testing::Values(
        OrderCase{"a_picture_that_comes_after_its_step_is_shown_when_it_comes",
                  [](PictureWindowOrderTest& t) {
                      t.Open("T\r\nP-" + t.picture.string() + "\r\nQ-after\r\n");
                      const HeldDecodes::JobHandle job = t.Job();  // decoded ahead from the load
                      t.Step();
                      t.Step();
                      t.Note("at its step");
                      ASSERT_TRUE(t.held->Finish(job));
                      t.Turn();
                      t.Note("when it came");
                  },
                  {"at its step: nothing", "when it came: red"}},
        OrderCase{"a_picture_that_comes_once_a_card_covers_its_place_is_not_shown",
                  [](PictureWindowOrderTest& t) {
                      t.Open("T\r\nP-" + t.picture.string() + "\r\nQ-after\r\n");
                      const HeldDecodes::JobHandle job = t.Job();
                      t.Step();
                      t.Step();
                      t.Step();  // the card covers the picture area
                      ASSERT_TRUE(t.held->Finish(job));
                      t.Turn();
                      t.Note("when it came");
                      t.log.push_back(t.form->State().Image1.picture ? "a picture behind the card"
                                                                     : "none behind the card");
                  },
                  {"when it came: a card", "none behind the card"}},
        // The same file twice: what the first step's late decode read is
        // not what the file holds by the second.
        OrderCase{"an_older_late_picture_of_the_same_file_is_not_shown",
                  [](PictureWindowOrderTest& t) {
                      const std::string line = "P-" + t.picture.string();
                      t.Open("T\r\n" + line + "\r\nQ-between\r\n" + line + "\r\n");
                      const HeldDecodes::JobHandle older = t.Job();
                      ASSERT_TRUE(t.held->Decode(older));  // it has read red
                      t.Step();
                      t.Step();
                      t.Step();
                      const HeldDecodes::JobHandle newer = t.Job();
                      Replace(t.picture, SolidBmp(Qt::green));
                      t.Step();
                      ASSERT_TRUE(t.held->End(older));
                      t.Turn();
                      t.Note("when the older came");
                      ASSERT_TRUE(t.held->Finish(newer));
                      t.Turn();
                      t.Note("when the newer came");
                  },
                  {"when the older came: nothing", "when the newer came: green"}},
        OrderCase{"a_look_ahead_whose_file_changed_before_its_read_is_shown_at_the_step",
                  [](PictureWindowOrderTest& t) {
                      t.Open("T\r\nQ-before\r\nP-" + t.picture.string() + "\r\n");
                      const HeldDecodes::JobHandle ahead = t.Job();
                      Replace(t.picture, SolidBmp(Qt::green));
                      ASSERT_TRUE(t.held->Finish(ahead));
                      t.Step();
                      t.Step();
                      t.Step();
                      t.Note("at its step");  // a step that decoded it would not have it yet
                  },
                  {"at its step: green"}},
        // Changed half-way through the look-ahead's read, while the step
        // waits for it: the bytes it read are of no picture in particular.
        OrderCase{"a_look_ahead_whose_file_changed_during_its_read_is_read_again",
                  [](PictureWindowOrderTest& t) {
                      t.held->ReadWith(t.picture.string(), ReadChangingHalfWay([&t] {
                                           RewriteInPlace(t.picture, SolidBmp(Qt::green));
                                       }));
                      t.Open("T\r\nQ-before\r\nP-" + t.picture.string() + "\r\n");
                      ASSERT_NE(t.Job(), nullptr);
                      t.Step();
                      t.Step();
                      t.held->StepsWaitForTheirJobs();
                      t.held->WhenAStepWaits([&t] { t.held->LetEveryJobRun(); });
                      t.Step();
                      t.Note("at its step");
                  },
                  {"at its step: green"}},
        OrderCase{"a_look_ahead_whose_file_changed_after_its_read_is_read_again_at_the_step",
                  [](PictureWindowOrderTest& t) {
                      t.Open("T\r\nQ-before\r\nP-" + t.picture.string() + "\r\n");
                      ASSERT_TRUE(t.held->Finish(t.Job()));
                      t.Step();
                      t.Step();
                      t.Turn();
                      Replace(t.picture, SolidBmp(Qt::green));
                      t.Step();
                      t.Note("at its step");
                      ASSERT_TRUE(t.held->Finish(t.Job()));
                      t.Turn();
                      t.Note("when it came");
                  },
                  {"at its step: nothing", "when it came: green"}},
        // Any event before the step looks again: the changed file is decoded
        // ahead once more, and the step has it at once.
        OrderCase{"a_look_ahead_whose_file_changed_after_its_read_is_read_again_ahead",
                  [](PictureWindowOrderTest& t) {
                      t.Open("T\r\nQ-before\r\nP-" + t.picture.string() + "\r\n");
                      ASSERT_TRUE(t.held->Finish(t.Job()));
                      t.Step();
                      t.Step();
                      t.Turn();
                      Replace(t.picture, SolidBmp(Qt::green));
                      t.Click(kRefresh);
                      const HeldDecodes::JobHandle again = t.Job();
                      t.log.push_back(again ? "decoded ahead again" : "not decoded ahead");
                      ASSERT_TRUE(t.held->Finish(again));
                      t.Step();
                      t.Note("at its step");
                  },
                  {"decoded ahead again", "at its step: green"}}),
    RowName());

// Pictures on a share that stopped answering, read for real: each step
// onto one gives up after its wait, and later pictures show as before.
TEST_F(WindowTest, PicturesAfterTwoOnAStuckShareShowAsBefore) {
    StuckShare share({"one.png", "two.png"});
    if (!share.Mounted()) {
        GTEST_SKIP() << "no FUSE mount here: " << share.WhyNot();
    }
    for (const char* name : {"one.png", "two.png"}) {
        WriteFile(share.Folder() / name, GradientPng(60, 40, false, false));
    }
    WriteFile(program / "local.bmp", SolidBmp(Qt::green));
    Open("T\r\nP-" + (share / "one.png").string() + "\r\nP-" + (share / "two.png").string() +
         "\r\nP-" + (program / "local.bmp").string() + "\r\nQ-after\r\n");
    Click(kStep);
    ASSERT_TRUE(share.WaitUntilStuck("one.png"));
    Click(kStep);
    Click(kStep);
    Click(kStep);
    auto* shown = Find<QLabel>(kPicture);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->State().Image1.picture && !shown->pixmap().isNull(); }, 30000));
    ASSERT_TRUE(form->State().Image1.picture);
    EXPECT_EQ(form->State().Image1.picture->File(), (program / "local.bmp").string());
    EXPECT_EQ(Described(shown->pixmap().toImage()), "green");
}

// A machine so busy that a step may give up waiting for its picture: the
// picture is shown, in its step's wait or when it arrives, while the step
// is still on it. Here, not the held decodes: the decoder's own, on one
// processor shared with a dozen busy threads.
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
    // A fifth of a second of decoding on an idle machine. It comes into
    // place only just before its step, so that the step decodes it, not the
    // look-ahead.
    const fs::path picture = program / "slow.png";
    WriteFile(program / "aside.png", GradientPng(5000, 3000, false, false));
    Open("T\r\nP-" + picture.string() + "\r\nQ-after\r\n");
    Click(kStep);
    ShareOneProcessor();
    fs::rename(program / "aside.png", picture);
    Click(kStep);
    auto* shown = Find<QLabel>(kPicture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->pixmap().isNull(); }, 30000));
    EXPECT_EQ(form->State().Image1.picture->File(), picture.string());
}

}  // namespace

}  // namespace larkspan
