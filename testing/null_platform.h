// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "stepping/platform_services.h"

namespace larkspan {

// A platform that shows nothing, loads no picture and makes no sound: for
// fuzzers and benchmarks that only run the logic.
class NullPlatform : public PlatformServices {
public:
    void ShowMessage(std::string_view, std::string_view) override {}
    PictureHandle LoadPictureFile(const std::string&) override { return nullptr; }
    void Beep() override {}
};

}  // namespace larkspan
