// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "picture/picture_decoder.h"
#include "stepping/platform_services.h"

namespace larkspan {

// A picture as the window shows it.
class QtPicture : public Picture {
public:
    QtPicture(std::string file, QPixmap pixmap, QString name)
        : Picture(std::move(file)), pixmap(std::move(pixmap)), name(std::move(name)) {}
    const QPixmap pixmap;
    const QString name;  // what a screen reader calls it
};

// Shows `text` over `parent` in a box of its own, titled `title`, or with the
// program's title when that is empty, and waits until it is closed: the text
// as it is, no icon, a plain OK button.
void ShowMessageBox(QWidget* parent, std::string_view text, std::string_view title);

// The platform services on Qt.
class QtPlatformServices : public PlatformServices {
public:
    // `window` parents the message boxes and tells the screen's pixel density.
    explicit QtPlatformServices(QWidget* window);

    void ShowMessage(std::string_view text, std::string_view title) override;
    PictureHandle LoadPictureFile(const std::string& path) override;
    void Beep() override;

    // True while a message box is open. Its event loop still delivers timer
    // ticks, and the window ignores them meanwhile.
    bool ShowingMessage() const { return showingMessage_; }

    // The longest a step waits for its picture, by the clock. A picture that
    // takes longer (a busy machine, or a decoder that cannot be cut short)
    // goes on decoding and arrives when it is done, if it is not refused.
    static constexpr std::chrono::milliseconds kStepWait{1000};

    // Called with a picture that arrived after its step stopped waiting.
    void OnPictureArrived(std::function<void(PictureHandle)> arrived) {
        arrived_ = std::move(arrived);
    }

    // What the window may want next, to be decoded before it is asked for:
    // see PictureDecoder::WantOnly.
    void WantPictures(const std::optional<std::string>& shown,
                      const std::optional<std::string>& ahead);

    // The window's zoom in percent: pictures are decoded at the size the
    // zoomed picture box shows them.
    void SetZoom(int percent) { zoom_ = percent; }

private:
    qreal PixelRatio() const;
    // The picture box in the screen's own pixels: the size pictures are decoded at.
    QSize DeviceBox() const;
    PictureHandle ToPicture(const std::string& path, const DecodedPicture& decoded) const;

    QPointer<QWidget> window_;
    bool showingMessage_ = false;
    int zoom_ = 100;
    std::function<void(PictureHandle)> arrived_;
    PictureDecoder decoder_;
};

}  // namespace larkspan
