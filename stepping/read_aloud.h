// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

#include "stepping/form1_state.h"
#include "stepping/platform_services.h"

namespace larkspan {

inline constexpr std::string_view kSpeechFailedTitle = "READ ALOUD:";
inline constexpr std::string_view kSpeechFailedText =
    "Read Aloud has been turned off, because the speech service failed:";

// Turns Read Aloud on or off. Off silences the voice at once; on says
// nothing until the next step.
void SetReadAloud(Form1State& state, PlatformServices& platform, bool on);

// Follows every step: with Read Aloud on, says what the step shows in place
// of whatever is still being said. A step that shows nothing new silences
// the one before, so that no voice talks over a card it does not belong to.
// While a screen reader runs, the platform leaves the words to it, Read
// Aloud on or off, and tells when it would have said them, so that
// auto-play waits for the screen reader's voice as it waits for its own.
void ReadStepAloud(Form1State& state, PlatformServices& platform);

// A screen reader has started or stopped: whatever was being said is no
// longer waited for.
void SetScreenReaderRunning(Form1State& state, PlatformServices& platform, bool running);

// A picture that came after its step, shown as ShowPictureThatArrived shows
// it; when it is, it is read aloud, as its step said it was not available.
void ShowPictureThatArrivedAloud(Form1State& state, PlatformServices& platform,
                                 PictureHandle picture);

// The voice failed: Read Aloud turns off, so that however many errors the
// service sends, one box tells of them.
void SpeechFailed(Form1State& state, PlatformServices& platform, std::string_view why);

}  // namespace larkspan
