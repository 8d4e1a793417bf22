// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace larkspan {

// A decoded picture. The core only passes it from the loader to the state
// record; what it holds is the window's business.
class Picture {
public:
    virtual ~Picture() = default;
};

using PictureHandle = std::shared_ptr<const Picture>;

inline constexpr std::string_view kApplicationTitle = "Larkspan";

// What the logic needs from the desktop. The window implements it with the
// toolkit; tests pass a fake that records the calls.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // A modal box with one OK button; returns once the user has closed it.
    // A CR in `text` starts a new line. An empty title means kApplicationTitle.
    virtual void ShowMessage(std::string_view text, std::string_view title) = 0;

    // The picture in the file at `path`, or nullptr when it cannot be read.
    virtual PictureHandle LoadPictureFile(const std::string& path) = 0;

    virtual void Beep() = 0;
};

}  // namespace larkspan
