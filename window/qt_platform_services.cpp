// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/qt_platform_services.h"

#include <cstdint>
#include <limits>
#include <new>
#include <optional>

#include <QApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>

#include "stepping/form1_state.h"
#include "study/file_access.h"
#include "window/accessible_texts.h"
#include "window/picture_guards.h"
#include "window/qt_text.h"
#include "window/twips.h"

namespace larkspan {

namespace {

PictureVerdict Verdict(const ReadFailure& failure) {
    switch (failure.why) {
        case ReadFailure::Why::Missing:
            return PictureVerdict::Missing;
        case ReadFailure::Why::Folder:
        case ReadFailure::Why::NotAFile:
            return PictureVerdict::NotAFile;
        case ReadFailure::Why::TooBig:
            return PictureVerdict::FileTooBig;
        case ReadFailure::Why::Refused:
            break;
    }
    return PictureVerdict::Unreadable;
}

}  // namespace

QSize QtPlatformServices::PictureBox() {
    return {TwipsToPixels(kPictureWidthTwips), TwipsToPixels(kPictureHeightTwips)};
}

QtPlatformServices::QtPlatformServices(QWidget* window) : window_(window) {}

void QtPlatformServices::ShowMessage(std::string_view text, std::string_view title) {
    QMessageBox box(window_);
    box.setWindowTitle(ToDisplayText(title.empty() ? kApplicationTitle : title));
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);  // the help texts hold "<<"
    box.setText(ToDisplayText(text));
    box.setStandardButtons(QMessageBox::Ok);
    // Some styles give standard buttons an icon (a check mark on OK); the box
    // is its text and a plain OK button.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    const QScopedValueRollback showing(showingMessage_, true);
    box.exec();
}

PictureHandle QtPlatformServices::LoadPictureFile(const std::string& path) {
    const qreal ratio = window_ ? window_->devicePixelRatioF() : 1.0;
    QImage image = DecodePicture(path, PictureBox() * ratio);
    if (image.isNull()) {
        return nullptr;
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    return std::make_shared<QtPicture>(path, std::move(pixmap),
                                       accessible_texts::PictureName(path));
}

void QtPlatformServices::Beep() {
    QApplication::beep();
}

QImage QtPlatformServices::DecodePicture(const std::string& path, QSize size,
                                         std::chrono::milliseconds budget) {
    PictureFacts ignored;
    return DecodePicture(path, size, budget, ignored);
}

QImage QtPlatformServices::DecodePicture(const std::string& path, QSize size,
                                         std::chrono::milliseconds budget, PictureFacts& facts) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    facts = PictureFacts{};
    // The reader's allocation limit refuses a huge or hostile image instead
    // of letting it eat the memory; no picture that fits in it needs a file
    // bigger than it either.
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    const std::size_t mostBytes = limitBytes > 0 ? std::size_t(limitBytes) : SIZE_MAX;
    std::optional<std::string> bytes;
    try {
        // Read by hand so that only a regular file is ever read: a FIFO or
        // a device named in a study would otherwise hang the window.
        bytes = ReadRegularFile(path, mostBytes);
    } catch (const std::bad_alloc&) {
        facts.verdict = PictureVerdict::Unreadable;
        return {};
    }
    if (!bytes) {
        facts.verdict = Verdict(WhyNotRead(path, mostBytes));
        return {};
    }
    const int jpegScans = CountJpegScans(*bytes, kMostJpegScans);
    if (jpegScans > kMostJpegScans) {
        facts.verdict = PictureVerdict::TooManyScans;
        return {};
    }
    // Qt's JPEG reader asks for 4 kB at a time, in which a hostile file
    // packs seventy scans and a third of a second of decoding. It takes a
    // short read as it comes, so it gets 1 kB: the deadline is then met to
    // within a tenth of a second.
    DeadlineDevice input(*bytes, deadline,
                         jpegScans > 0 ? 1024 : std::numeric_limits<qint64>::max());
    // Unbuffered, so that the decoder's every read reaches the deadline.
    input.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    // Decoding straight to a small size would slip past the allocation limit
    // for some formats (PNG streams its rows) and spend seconds inflating
    // gigabytes, so the limit is applied to the size as stored.
    const QSize stored = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (stored.isValid()) {
        const QSize upright = turned ? stored.transposed() : stored;
        facts.width = upright.width();
        facts.height = upright.height();
    }
    if (limitBytes > 0 && stored.isValid() &&
        qint64(stored.width()) * stored.height() * 4 > limitBytes) {
        facts.verdict = PictureVerdict::TooManyPixels;
        return {};
    }
    // The box stretches whatever it shows, so decoding at its size loses
    // nothing and costs a fraction of a full decode. The size asked for is
    // that of the image as stored, before it is turned upright.
    reader.setScaledSize(turned ? size.transposed() : size);
    QImage image = reader.read();
    // Cut short, a decoder may still hand over what it had.
    if (input.RanOut()) {
        facts.verdict = PictureVerdict::TooSlow;
        return {};
    }
    facts.verdict = image.isNull() ? PictureVerdict::NoPicture : PictureVerdict::Shown;
    return image;
}

}  // namespace larkspan
