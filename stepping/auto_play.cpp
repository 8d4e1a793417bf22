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
    LightAutoPlay(state);
    StepForward(state, platform);
    ReadStepAloud(state, platform);
}

void LightAutoPlay(Form1State& state) {
    state.ImageOn.visible = true;
    state.ImageOff.visible = false;
    state.TxtCountdown = state.Combo1.Seconds();
    state.Timer1.enabled = true;
    state.TxtFortune.text.append(kCrLf)
        .append(kCrLf)
        .append(kReadyNotice)
        .append(state.Combo1.Text())
        .append(" SECONDS");
}

void StopAutoPlay(Form1State& state) {
    state.ImageOn.visible = false;
    state.ImageOff.visible = true;
    state.Timer1.enabled = false;
    state.TxtCountdown = state.Combo1.Seconds();
}

void TimerTick(Form1State& state, PlatformServices& platform) {
    if (CountDownToStep(state)) {
        StepForward(state, platform);
        ReadStepAloud(state, platform);
    }
    BlinkRunningLight(state);
}

bool CountDownToStep(Form1State& state) {
    if (state.ReadAloud.speaking) {
        return false;
    }
    --state.TxtCountdown;
    if (state.TxtCountdown > 0) {
        return false;
    }
    state.TxtCountdown = state.Combo1.Seconds();
    return true;
}

void BlinkRunningLight(Form1State& state) {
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
