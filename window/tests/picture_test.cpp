// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>

#include "picture/picture_loader.h"
#include "testing/hostile_pictures.h"
#include "window/qt_platform_services.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

using namespace form1_layout;

// A picture wider than high, left half red and right half blue, so a turn
// or a stretch shows in its pixels.
QImage TwoColourPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            image.setPixelColor(x, y, Qt::red);
        }
    }
    return image;
}

std::string Save(const QImage& image, const fs::path& path, const char* format) {
    QImageWriter writer(QString::fromStdString(path.string()), format);
    EXPECT_TRUE(writer.write(image)) << path;
    return path.string();
}

bool CloseTo(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// A click where the user clicks: on whatever lies on top at that point.
void ClickAt(QWidget* client, QPoint point) {
    QWidget* target = client->childAt(point);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(client, point));
}

class DecodeFormatTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DecodeFormatTest, DecodesAtTheSizeAskedFor) {
    TempFolder folder;
    const char* format = GetParam();
    const std::string path =
        Save(TwoColourPicture(600, 400), folder / (std::string("p.") + format), format);
    const QImage decoded = DecodePicture(path, {387, 257}).image;
    EXPECT_EQ(decoded.size(), QSize(387, 257));
    EXPECT_TRUE(CloseTo(decoded.pixelColor(10, 128), Qt::red));
    EXPECT_TRUE(CloseTo(decoded.pixelColor(377, 128), Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormatTest, ::testing::Values("png", "jpg", "bmp"),
                         [](const auto& info) { return std::string(info.param); });

TEST(DecodePictureTest, ReadsGif) {
    TempFolder folder;
    // One red pixel: GIF is read-only in Qt, so the file is written by hand.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        35);
    WriteFile(folder / "dot.gif", gif);
    const QImage decoded = DecodePicture((folder / "dot.gif").string(), {40, 30}).image;
    EXPECT_EQ(decoded.size(), QSize(40, 30));
    EXPECT_TRUE(CloseTo(decoded.pixelColor(20, 15), Qt::red));
}

// A phone stores a photo as its sensor saw it and says in the EXIF
// orientation tag how to turn it.
TEST(DecodePictureTest, TurnsAPhotoUprightByItsOrientation) {
    TempFolder folder;
    const fs::path path = folder / "phone.jpg";
    Save(TwoColourPicture(400, 600), path, "jpg");  // stored on its side
    WriteFile(path, WithQuarterTurnTag(ReadFile(path)));

    const QImage decoded = DecodePicture(path.string(), {387, 257}).image;
    EXPECT_EQ(decoded.size(), QSize(387, 257));
    // Turned a quarter clockwise, the red half that was on the left is on top.
    EXPECT_TRUE(CloseTo(decoded.pixelColor(193, 10), Qt::red));
    EXPECT_TRUE(CloseTo(decoded.pixelColor(193, 247), Qt::blue));
}

TEST(DecodePictureTest, AJpegOfAsManyScansAsAllowedIsShown) {
    TempFolder folder;
    WriteFile(folder / "scans.jpg", ManyScanJpeg(1024, 1024, 499));
    const QImage decoded = DecodePicture((folder / "scans.jpg").string(), {387, 257}).image;
    EXPECT_EQ(decoded.size(), QSize(387, 257));
}

// A window on a screen of twice the usual pixel density, as far as what is
// drawn in it can tell.
class DenseScreenWindow : public QWidget {
protected:
    int metric(PaintDeviceMetric metric) const override {
        if (metric == PdmDevicePixelRatioScaled) {
            return int(2 * devicePixelRatioFScale());
        }
        if (metric == PdmDevicePixelRatio) {
            return 2;
        }
        return QWidget::metric(metric);
    }
};

// Sharp on a dense screen: decoded at twice the box's pixels, shown in the
// box's place.
TEST(PictureDensityTest, APictureIsDecodedAtTheScreensPixelRatio) {
    TempFolder folder;
    const std::string path = Save(TwoColourPicture(1200, 800), folder / "sharp.png", "png");
    DenseScreenWindow window;
    ASSERT_EQ(window.devicePixelRatioF(), 2.0);
    QtPlatformServices platform(&window);
    const PictureHandle loaded = platform.LoadPictureFile(path);
    const auto* picture = dynamic_cast<const QtPicture*>(loaded.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap.size(), QSize(774, 514));
    EXPECT_EQ(picture->pixmap.devicePixelRatio(), 2.0);
    EXPECT_EQ(picture->pixmap.deviceIndependentSize(), QSizeF(387, 257));
}

class PictureWindowTest : public WindowTest {
protected:
    void OpenWithPicture(const std::string& picturePath) {
        Open("T\r\nP-" + picturePath + "\r\nQ-after the picture\r\n");
        Click(kStep);
        Click(kStep);
        ASSERT_EQ(form->State().TxtCurrentListIndex, 1);
        ASSERT_FALSE(Find(kTextArea)->isVisible());
    }

    QColor ClientPixel(QPoint point) const {
        return form->centralWidget()->grab().toImage().pixelColor(point);
    }
};

TEST_F(PictureWindowTest, APictureShowsStretchedInPlaceOfTheText) {
    OpenWithPicture(Save(TwoColourPicture(600, 400), program / "pic.png", "png"));
    auto* picture = Find<QLabel>(kPicture);
    EXPECT_TRUE(picture->isVisible());
    // In the picture area's place, at the size a picture step gives it.
    QRect shown = PixelRect(kPicture.place);
    shown.setSize(PictureBox());
    EXPECT_EQ(picture->geometry(), shown);
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_TRUE(CloseTo(ClientPixel({90, 150}), Qt::red));
    EXPECT_TRUE(CloseTo(ClientPixel({455, 150}), Qt::blue));

    ClickAt(form->centralWidget(), {270, 150});  // a click on the picture steps on
    EXPECT_EQ(form->State().TxtCurrentListIndex, 2);
    EXPECT_TRUE(Find(kTextArea)->isVisible());
    EXPECT_FALSE(picture->isVisible());

    ClickAt(form->centralWidget(), {270, 150});  // now the text area takes the click
    EXPECT_EQ(form->State().TxtCurrentListIndex, 2);
}

// A folder of studies with its pictures beside them, named relative to the
// library, shows them wherever it is copied and wherever the program starts.
TEST_F(PictureWindowTest, PicturesNamedRelativeToTheLibraryTravelWithIt) {
    fs::create_directory(program / "QNA" / "pictures");
    Save(TwoColourPicture(600, 400), program / "QNA" / "pictures" / "pic.png", "png");
    OpenWithPicture("pictures/pic.png");
    EXPECT_FALSE(Find<QLabel>(kPicture)->pixmap().isNull());
    form.reset();

    TempFolder elsewhere;
    fs::copy(program.path(), elsewhere / "copy", fs::copy_options::recursive);
    fs::remove_all(program / "QNA" / "pictures");
    const fs::path started = fs::current_path();
    fs::current_path("/");
    form = std::make_unique<Form1>(elsewhere / "copy");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Click(kStep);
    Click(kStep);
    fs::current_path(started);
    EXPECT_FALSE(Find(kTextArea)->isVisible());
    EXPECT_FALSE(Find<QLabel>(kPicture)->pixmap().isNull());
}

// A picture's colour in the window, read from its middle.
QColor ShownColour(const QLabel* picture) {
    const QImage image = picture->pixmap().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.rect().center());
}

// Writes a picture of one colour over the file at `path`, in place, and
// puts its time back, so that the file has the size, time and inode it had:
// the look-ahead cannot tell it changed, and whatever a step then shows
// shows whether it was decoded ahead.
void RepaintUnnoticed(const fs::path& path, QColor colour) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(colour);
    QImageWriter writer(QString::fromStdString(path.string()), "bmp");
    ASSERT_TRUE(writer.write(image));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_ino, before.st_ino);
}

// The study the look-ahead rows step through: the picture is two steps
// after the title, so it is decoded while the question before it shows.
class LookAheadWindowTest : public PictureWindowTest {
protected:
    void OpenBeforeThePicture() {
        picture = program / "ahead.bmp";
        QImage red(600, 400, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(QImageWriter(QString::fromStdString(picture.string()), "bmp").write(red));
        Open("T\r\nQ-before the picture\r\nP-" + picture.string() + "\r\nQ-after\r\n");
        Click(kStep);
        Click(kStep);
        WaitForPictureDecoding();
    }

    QColor StepOntoThePicture() {
        Click(kStep);
        EXPECT_FALSE(Find(kTextArea)->isVisible());
        return ShownColour(Find<QLabel>(kPicture));
    }

    fs::path picture;
};

TEST_F(LookAheadWindowTest, ThePictureDecodedAheadIsShownAtTheStep) {
    OpenBeforeThePicture();
    RepaintUnnoticed(picture, Qt::green);
    EXPECT_TRUE(CloseTo(StepOntoThePicture(), Qt::red));
}

// Whatever was decoded ahead, a step shows the file as it is at the step.
TEST_F(LookAheadWindowTest, AFileReplacedAfterTheLookAheadIsShownAsItIsNow) {
    OpenBeforeThePicture();
    QImage green(600, 400, QImage::Format_RGB32);
    green.fill(Qt::green);
    const fs::path replacement = program / "replacement.bmp";
    ASSERT_TRUE(QImageWriter(QString::fromStdString(replacement.string()), "bmp").write(green));
    fs::rename(replacement, picture);
    EXPECT_TRUE(CloseTo(StepOntoThePicture(), Qt::green));
}

TEST_F(LookAheadWindowTest, AFileRewrittenAfterTheLookAheadIsShownAsItIsNow) {
    OpenBeforeThePicture();
    RepaintUnnoticed(picture, Qt::green);
    // The same bytes' count in the same file, but written a second later.
    struct stat now {};
    ASSERT_EQ(::stat(picture.c_str(), &now), 0);
    timespec later[2] = {now.st_atim, now.st_mtim};
    later[1].tv_sec += 1;
    ASSERT_EQ(::utimensat(AT_FDCWD, picture.c_str(), later, 0), 0);
    EXPECT_TRUE(CloseTo(StepOntoThePicture(), Qt::green));
}

// Refused ahead, it is refused at the step as it always was: the picture
// before stays in view.
TEST_F(LookAheadWindowTest, APictureRefusedAheadIsRefusedAtTheStep) {
    const std::string shown = Save(TwoColourPicture(600, 400), program / "first.png", "png");
    WriteFile(program / "letter.jpg", "this is a letter, not a picture");
    Open("T\r\nP-" + shown + "\r\nQ-q\r\nP-" + (program / "letter.jpg").string() + "\r\n");
    Click(kStep);
    Click(kStep);
    Click(kStep);
    WaitForPictureDecoding();
    Click(kStep);
    EXPECT_EQ(form->State().TxtCurrentListIndex, 3);
    EXPECT_FALSE(Find(kTextArea)->isVisible());
    EXPECT_EQ(form->State().Image1.picture->File(), shown);
    EXPECT_FALSE(Find<QLabel>(kPicture)->pixmap().isNull());
}

// What was decoded for a study is dropped when another study is chosen:
// chosen again, the first study's picture is decoded as the file is then.
TEST_F(LookAheadWindowTest, ChoosingAnotherStudyDropsWhatWasDecodedAhead) {
    OpenBeforeThePicture();
    WriteFile(program / "QNA" / "ahead.qna", ReadFile(program / "default.ini"));
    Click(kRefresh);
    auto* library = Find<QListWidget>(kLibraryList);
    const auto choose = [&](const char* name) {
        const QList<QListWidgetItem*> found = library->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        const QPoint centre = library->visualItemRect(found[0]).center();
        QTest::mouseClick(library->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(library->viewport(), Qt::LeftButton, {}, centre);
        ASSERT_EQ(form->State().TxtCurrentListIndex, -1) << name << " is not loaded";
    };
    choose("history.qna");
    WaitForPictureDecoding();
    RepaintUnnoticed(picture, Qt::green);
    choose("ahead.qna");
    Click(kStep);
    Click(kStep);
    WaitForPictureDecoding();
    EXPECT_TRUE(CloseTo(StepOntoThePicture(), Qt::green));
}

TEST_F(PictureWindowTest, AMissingPictureLetsTheNoticeShow) {
    OpenWithPicture((program / "missing.jpg").string());
    EXPECT_TRUE(Find(kPicture)->isVisible());
    EXPECT_TRUE(Find<QLabel>(kPicture)->pixmap().isNull());
    EXPECT_TRUE(Find(kNoPictureNotice)->isVisible());

    // The notice's dark letters show through the empty picture area.
    const QImage client = form->centralWidget()->grab().toImage();
    const QRect notice = Find(kNoPictureNotice)->geometry();
    int dark = 0;
    for (int y = notice.top(); y < notice.bottom(); y += 2) {
        for (int x = notice.left(); x < notice.right(); x += 2) {
            dark += client.pixelColor(x, y).lightness() < 80;
        }
    }
    EXPECT_GT(dark, 100);

    ClickAt(form->centralWidget(), notice.center());  // the picture area still steps
    EXPECT_EQ(form->State().TxtCurrentListIndex, 2);
}

}  // namespace

}  // namespace larkspan
