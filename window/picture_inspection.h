// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>

#include "window/picture_verdict.h"

namespace larkspan {

// What a step would make of the picture at `file`: decoded by the window's
// own loader, at the size of the picture box on a screen of ordinary pixel
// density, within the same time. For the study checker, which needs an
// application object for Qt's image plugins but no display.
PictureFacts InspectPicture(const std::filesystem::path& file);

}  // namespace larkspan
