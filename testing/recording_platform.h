// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "stepping/platform_services.h"

namespace larkspan {

// Records what the logic asked of the platform. Pictures "load" for the
// paths in `existingPictures` and fail for every other path. Words are said
// while `hasVoice` holds; the test tells when they have been said to their end.
class RecordingPlatform : public PlatformServices {
public:
    struct Message {
        std::string text;
        std::string title;
        friend bool operator==(const Message&, const Message&) = default;
    };

    class FakePicture : public Picture {
    public:
        using Picture::Picture;
    };

    void ShowMessage(std::string_view text, std::string_view title) override {
        messages.push_back({std::string(text), std::string(title)});
    }

    PictureHandle LoadPictureFile(const std::string& path) override {
        pictureRequests.push_back(path);
        if (!existingPictures.contains(path)) {
            return nullptr;
        }
        return std::make_shared<FakePicture>(path);
    }

    void Beep() override { ++beeps; }

    bool Speak(std::string_view words) override {
        spoken.emplace_back(words);
        return hasVoice;
    }

    void StopSpeaking() override { ++speechStops; }

    std::int64_t CurrentTimeMs() override { return nowMs; }

    static std::string PathOf(const PictureHandle& picture) {
        return picture ? picture->File() : std::string();
    }

    std::set<std::string> existingPictures;
    std::vector<Message> messages;
    std::vector<std::string> pictureRequests;
    int beeps = 0;
    bool hasVoice = true;
    std::vector<std::string> spoken;
    int speechStops = 0;
    // The clock review schedules by; a test moves it on. 2027-01-05 09:00 UTC.
    std::int64_t nowMs = 1'799'139'600'000;
};

}  // namespace larkspan
