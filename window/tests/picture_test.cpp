#include <chrono>
#include <cstdint>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>

#include "window/qt_platform_services.h"
#include "window/tests/window_fixture.h"

namespace fs = std::filesystem;

namespace {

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

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string PngChunk(std::string_view type, std::string_view data) {
    const std::string typed = std::string(type) + std::string(data);
    return BigEndian(static_cast<std::uint32_t>(data.size())) + typed + BigEndian(Crc32(typed));
}

// A well-formed PNG header that claims 30000 x 30000 pixels: 3.6 GB once
// decoded, whatever the few bytes that follow hold.
std::string HugePngHeader() {
    const std::string header =
        BigEndian(30000) + BigEndian(30000) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           PngChunk("IEND", "");
}

// A click where the user clicks: on whatever lies on top at that point.
void ClickAt(QWidget* client, QPoint point) {
    QWidget* target = client->childAt(point);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(client, point));
}

TEST(DecodePictureTest, DecodesEachFormatAtTheSizeAskedFor) {
    TempFolder folder;
    const QImage original = TwoColourPicture(600, 400);
    for (const char* format : {"png", "jpg", "bmp"}) {
        const std::string path = Save(original, folder / (std::string("p.") + format), format);
        const QImage decoded = QtPlatformServices::DecodePicture(path, {387, 257});
        EXPECT_EQ(decoded.size(), QSize(387, 257)) << format;
        EXPECT_TRUE(CloseTo(decoded.pixelColor(10, 128), Qt::red)) << format;
        EXPECT_TRUE(CloseTo(decoded.pixelColor(377, 128), Qt::blue)) << format;
    }
}

TEST(DecodePictureTest, ReadsGif) {
    TempFolder folder;
    // One red pixel: GIF is read-only in Qt, so the file is written by hand.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        35);
    WriteFile(folder / "dot.gif", gif);
    const QImage decoded =
        QtPlatformServices::DecodePicture((folder / "dot.gif").string(), {40, 30});
    EXPECT_EQ(decoded.size(), QSize(40, 30));
    EXPECT_TRUE(CloseTo(decoded.pixelColor(20, 15), Qt::red));
}

// A phone stores a photo as its sensor saw it and says in the EXIF
// orientation tag how to turn it.
TEST(DecodePictureTest, TurnsAPhotoUprightByItsOrientation) {
    TempFolder folder;
    const fs::path path = folder / "phone.jpg";
    Save(TwoColourPicture(400, 600), path, "jpg");  // stored on its side
    std::string jpeg = ReadFile(path);
    const std::string exifRotate90(
        "\xFF\xE1\x00\x22"
        "Exif\0\0"
        "II\x2A\x00\x08\x00\x00\x00"
        "\x01\x00"
        "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"
        "\x00\x00\x00\x00",
        36);
    jpeg.insert(2, exifRotate90);  // right after the start-of-image marker
    WriteFile(path, jpeg);

    const QImage decoded = QtPlatformServices::DecodePicture(path.string(), {387, 257});
    EXPECT_EQ(decoded.size(), QSize(387, 257));
    // Turned a quarter clockwise, the red half that was on the left is on top.
    EXPECT_TRUE(CloseTo(decoded.pixelColor(193, 10), Qt::red));
    EXPECT_TRUE(CloseTo(decoded.pixelColor(193, 247), Qt::blue));
}

TEST(DecodePictureTest, WhatIsNoPictureGivesNothingAtOnce) {
    TempFolder folder;
    WriteFile(folder / "text.jpg", "this is a letter, not a picture");
    const QImage picture = TwoColourPicture(200, 100);
    Save(picture, folder / "whole.jpg", "jpg");
    const std::string whole = ReadFile(folder / "whole.jpg");
    WriteFile(folder / "cut.jpg", whole.substr(0, 100));
    ASSERT_EQ(::mkfifo((folder / "fifo.jpg").c_str(), 0600), 0);
    WriteFile(folder / "huge.png", HugePngHeader());
    const fs::path tooLong = folder / (std::string(5000, 'x') + ".jpg");

    const auto started = std::chrono::steady_clock::now();
    for (const fs::path& path : {folder / "missing.jpg", folder / "text.jpg", folder / "cut.jpg",
                                 folder / "fifo.jpg", folder.path(), fs::path("/dev/zero")}) {
        EXPECT_TRUE(QtPlatformServices::DecodePicture(path.string(), {387, 257}).isNull()) << path;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

class PictureWindowTest : public WindowTest {
protected:
    void OpenWithPicture(const std::string& picturePath) {
        Open("T\r\nP-" + picturePath + "\r\nQ-after the picture\r\n");
        Click("Command1");
        Click("Command1");
        ASSERT_EQ(form->State().TxtCurrentListIndex, 1);
        ASSERT_FALSE(Find("TxtFortune")->isVisible());
    }

    QColor ClientPixel(QPoint point) const {
        return form->centralWidget()->grab().toImage().pixelColor(point);
    }
};

TEST_F(PictureWindowTest, APictureShowsStretchedInPlaceOfTheText) {
    OpenWithPicture(Save(TwoColourPicture(600, 400), program / "pic.png", "png"));
    auto* picture = Find<QLabel>("Image1");
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->geometry(), QRect(80, 24, 387, 257));
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_TRUE(CloseTo(ClientPixel({90, 150}), Qt::red));
    EXPECT_TRUE(CloseTo(ClientPixel({455, 150}), Qt::blue));

    ClickAt(form->centralWidget(), {270, 150});  // a click on the picture steps on
    EXPECT_EQ(form->State().TxtCurrentListIndex, 2);
    EXPECT_TRUE(Find("TxtFortune")->isVisible());
    EXPECT_FALSE(picture->isVisible());

    ClickAt(form->centralWidget(), {270, 150});  // now the text area takes the click
    EXPECT_EQ(form->State().TxtCurrentListIndex, 2);
}

TEST_F(PictureWindowTest, AMissingPictureLetsTheNoticeShow) {
    OpenWithPicture((program / "missing.jpg").string());
    EXPECT_TRUE(Find("Image1")->isVisible());
    EXPECT_TRUE(Find<QLabel>("Image1")->pixmap().isNull());
    EXPECT_TRUE(Find("Label3")->isVisible());

    // The notice's dark letters show through the empty picture area.
    const QImage client = form->centralWidget()->grab().toImage();
    const QRect notice = Find("Label3")->geometry();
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
