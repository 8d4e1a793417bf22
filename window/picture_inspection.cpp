// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/picture_inspection.h"

#include "window/qt_platform_services.h"

namespace larkspan {

PictureFacts InspectPicture(const std::filesystem::path& file) {
    PictureFacts facts;
    QtPlatformServices::DecodePicture(file.string(), QtPlatformServices::PictureBox(),
                                      QtPlatformServices::kDecodeBudget, facts);
    return facts;
}

}  // namespace larkspan
