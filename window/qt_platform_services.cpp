// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/qt_platform_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>

#include "lettering/qt_text.h"
#include "window/accessible_texts.h"

namespace larkspan {

QtPlatformServices::QtPlatformServices(QWidget* window)
    : window_(window), decoder_([this](const std::string& path, const DecodedPicture& decoded) {
          if (PictureHandle picture = ToPicture(path, decoded); picture && arrived_) {
              arrived_(std::move(picture));
          }
      }) {}

void QtPlatformServices::ShowMessage(std::string_view text, std::string_view title) {
    const QScopedValueRollback showing(showingMessage_, true);
    ShowMessageBox(window_, text, title);
}

void ShowMessageBox(QWidget* parent, std::string_view text, std::string_view title) {
    QMessageBox box(parent);
    box.setWindowTitle(ToDisplayText(title.empty() ? kApplicationTitle : title));
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);  // the help texts hold "<<"
    box.setText(ToDisplayText(text));
    box.setStandardButtons(QMessageBox::Ok);
    // Some styles give standard buttons an icon (a check mark on OK); the box
    // is its text and a plain OK button.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

qreal QtPlatformServices::PixelRatio() const {
    return window_ ? window_->devicePixelRatioF() : 1.0;
}

QSize QtPlatformServices::DeviceBox() const {
    return PictureBox() * (PixelRatio() * zoom_ / 100);
}

PictureHandle QtPlatformServices::ToPicture(const std::string& path,
                                            const DecodedPicture& decoded) const {
    if (decoded.image.isNull()) {
        return nullptr;
    }
    QPixmap pixmap = QPixmap::fromImage(decoded.image);
    pixmap.setDevicePixelRatio(PixelRatio());
    return std::make_shared<QtPicture>(path, std::move(pixmap),
                                       accessible_texts::PictureName(path));
}

PictureHandle QtPlatformServices::LoadPictureFile(const std::string& path) {
    const std::optional<DecodedPicture> decoded = decoder_.Decode(path, DeviceBox(), kStepWait);
    return decoded ? ToPicture(path, *decoded) : nullptr;
}

void QtPlatformServices::WantPictures(const std::optional<std::string>& shown,
                                      const std::optional<std::string>& ahead) {
    decoder_.WantOnly(shown, ahead, DeviceBox());
}

void QtPlatformServices::Beep() {
    QApplication::beep();
}

}  // namespace larkspan
