// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/auto_play.h"

#include "stepping/read_aloud.h"
#include "stepping/step.h"

namespace larkspan {

void StartAutoPlay(Form1State& state, PlatformServices& platform) {
    if (ReportWhenStudyHasNoLines(state, platform)) {
        return;
    }
    state.ImageOn.visible = true;
    state.ImageOff.visible = false;
    state.TxtCountdown = state.Combo1.Seconds();
    state.Timer1.enabled = true;
    state.TxtFortune.text.append(kCrLf)
        .append(kCrLf)
        .append(kReadyNotice)
        .append(state.Combo1.Text())
        .append(" SECONDS");
    StepForward(state, platform);
    ReadStepAloud(state, platform);
}

void StopAutoPlay(Form1State& state) {
    state.ImageOn.visible = false;
    state.ImageOff.visible = true;
    state.Timer1.enabled = false;
    state.TxtCountdown = state.Combo1.Seconds();
}

void TimerTick(Form1State& state, PlatformServices& platform) {
    if (!state.ReadAloud.speaking) {
        --state.TxtCountdown;
        if (state.TxtCountdown <= 0) {
            state.TxtCountdown = state.Combo1.Seconds();
            StepForward(state, platform);
            ReadStepAloud(state, platform);
        }
    }
    if (state.ImageOn.left == kLightHiddenLeft) {
        state.ImageOn.left = kLightShownLeft;
    } else if (state.ImageOn.left == kLightShownLeft) {
        state.ImageOn.left = kLightHiddenLeft;
    }
}

bool SpeakingFinished(Form1State& state) {
    // The end of words that were silenced since, or of a step before the
    // one being said, says nothing about the step now shown.
    if (!state.ReadAloud.speaking) {
        return false;
    }
    state.ReadAloud.speaking = false;
    if (!state.Timer1.enabled) {
        return false;
    }
    state.TxtCountdown = state.Combo1.Seconds();
    return true;
}

}  // namespace larkspan
