// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/read_aloud.h"

#include <string>

#include "stepping/display_text.h"
#include "stepping/spoken_step.h"
#include "stepping/step.h"

namespace larkspan {

namespace {

// A card is shown cut short past kMostCharactersShown; it is said no
// further, and a study of one huge line does not go to the service whole.
std::string_view AsShown(std::string_view words) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const bool startsCharacter = (static_cast<unsigned char>(words[at]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == kMostCharactersShown) {
            return words.substr(0, at);
        }
    }
    return words;
}

void Silence(Form1State& state, PlatformServices& platform) {
    platform.StopSpeaking();
    state.ReadAloud.speaking = false;
}

}  // namespace

void SetReadAloud(Form1State& state, PlatformServices& platform, bool on) {
    state.ReadAloud.checked = on;
    if (!on) {
        Silence(state, platform);
    }
}

void ReadStepAloud(Form1State& state, PlatformServices& platform) {
    if (!state.ReadAloud.checked && !state.ReadAloud.screenReader) {
        return;
    }
    const SpokenStep step = StepInWords(state);
    if (step.words.empty()) {
        Silence(state, platform);
        return;
    }
    state.ReadAloud.speaking = platform.Speak(AsShown(step.words));
}

void SetScreenReaderRunning(Form1State& state, PlatformServices& platform, bool running) {
    if (state.ReadAloud.screenReader != running) {
        state.ReadAloud.screenReader = running;
        Silence(state, platform);
    }
}

void ShowPictureThatArrivedAloud(Form1State& state, PlatformServices& platform,
                                 PictureHandle picture) {
    const PictureHandle shown = state.Image1.picture;
    ShowPictureThatArrived(state, std::move(picture));
    if (state.Image1.picture != shown) {
        ReadStepAloud(state, platform);
    }
}

void SpeechFailed(Form1State& state, PlatformServices& platform, std::string_view why) {
    if (!state.ReadAloud.checked) {
        return;
    }
    SetReadAloud(state, platform, false);
    std::string text(kSpeechFailedText);
    text.append("\r").append(why);
    platform.ShowMessage(text, kSpeechFailedTitle);
}

}  // namespace larkspan
