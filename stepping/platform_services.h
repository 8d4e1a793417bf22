// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace larkspan {

// A decoded picture. The core only passes it from the loader to the state
// record and knows which file it came from; what else it holds is the
// window's business.
class Picture {
public:
    explicit Picture(std::string file) : file_(std::move(file)) {}
    virtual ~Picture() = default;

    // The path it was loaded from, as LoadPictureFile was given it.
    const std::string& File() const { return file_; }

private:
    std::string file_;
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

    // Says `words` aloud in place of whatever is still being said, and
    // returns at once. True when the words will be said: the window then
    // runs SpeakingFinished once they have been said to their end. A
    // platform without a voice says nothing and gives false.
    virtual bool Speak(std::string_view words) {
        (void)words;
        return false;
    }

    // Silences whatever is being said or still waits to be.
    virtual void StopSpeaking() {}

    // The time now, in milliseconds since the Unix epoch: what review
    // schedules from. Tests give a clock of their own that they move on.
    virtual std::int64_t CurrentTimeMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace larkspan
