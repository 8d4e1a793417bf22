// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <string>

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "stepping/platform_services.h"
#include "window/picture_verdict.h"

namespace larkspan {

// A picture as the window shows it.
class QtPicture : public Picture {
public:
    QtPicture(std::string file, QPixmap pixmap, QString name)
        : Picture(std::move(file)), pixmap(std::move(pixmap)), name(std::move(name)) {}
    const QPixmap pixmap;
    const QString name;  // what a screen reader calls it
};

// The platform services on Qt.
class QtPlatformServices : public PlatformServices {
public:
    // `window` parents the message boxes and tells the screen's pixel density;
    explicit QtPlatformServices(QWidget* window);

    void ShowMessage(std::string_view text, std::string_view title) override;
    PictureHandle LoadPictureFile(const std::string& path) override;
    void Beep() override;

    // True while a message box is open. Its event loop still delivers timer
    // ticks, and the window ignores them meanwhile.
    bool ShowingMessage() const { return showingMessage_; }

    // The picture box in logical pixels: the size pictures are shown at.
    static QSize PictureBox();

    // The longest a picture may take to decode; one that takes longer is
    // refused like a damaged one. Every photograph within the allocation
    // limit decodes in well under it, hostile files take minutes.
    static constexpr std::chrono::milliseconds kDecodeBudget{1000};

    // Decodes the image at `path` straight to `size` device pixels (upright,
    // as its EXIF orientation says). A null image on any failure, and for
    // a picture that would take more than `budget`.
    static QImage DecodePicture(const std::string& path, QSize size,
                                std::chrono::milliseconds budget = kDecodeBudget);

    // The same decode, saying in `facts` why it gave nothing, and how big
    // the picture is upright as far as that was read.
    static QImage DecodePicture(const std::string& path, QSize size,
                                std::chrono::milliseconds budget, PictureFacts& facts);

private:
    QPointer<QWidget> window_;
    bool showingMessage_ = false;
};

}  // namespace larkspan
