// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/picture_inspection.h"

#include "stepping/form1_state.h"
#include "window/qt_platform_services.h"
#include "window/twips.h"

namespace larkspan {

PictureFacts InspectPicture(const std::filesystem::path& file) {
    const QSize box(TwipsToPixels(kPictureWidthTwips), TwipsToPixels(kPictureHeightTwips));
    PictureFacts facts;
    QtPlatformServices::DecodePicture(file.string(), box, QtPlatformServices::kDecodeBudget, facts);
    return facts;
}

}  // namespace larkspan
