// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

#include "stepping/form1_state.h"
#include "stepping/platform_services.h"

namespace larkspan {

inline constexpr std::string_view kReadyNotice = "READY.......THE STUDY WILL BEGIN IN ";

// Lights the green light, loads the countdown from the chosen interval,
// starts the timer, appends the ready notice and steps once.
void StartAutoPlay(Form1State& state, PlatformServices& platform);

// Stops the timer, shows the red light and reloads the countdown.
void StopAutoPlay(Form1State& state);

// One second has passed: counts down, steps when the countdown runs out, and
// blinks the green light by moving it in and out from under its frame.
// While what a step shows is being read aloud the countdown waits, so that
// no card is cut short however short the interval.
void TimerTick(Form1State& state, PlatformServices& platform);

// The parts of auto-play that review's auto-play shares, which steps
// through cards its own way: StartAutoPlay without its step, and one tick's
// countdown (true when it has run out and been loaded again; it waits while
// a step is read aloud) and blink.
void LightAutoPlay(Form1State& state);
bool CountDownToStep(Form1State& state);
void BlinkRunningLight(Form1State& state);

// What the last step shows has been read aloud to its end. While auto-play
// runs, its interval starts again from now; returns whether it does.
bool SpeakingFinished(Form1State& state);

}  // namespace larkspan
