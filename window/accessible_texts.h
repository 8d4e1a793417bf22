// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

#include <QString>

#include "stepping/spoken_step.h"

namespace larkspan {

// What the window tells assistive technology, such as a screen reader, about
// the controls whose caption says nothing read aloud, or that have none.
// Buttons, menus and frames are named by their captions.
namespace accessible_texts {

inline constexpr const char* kTxtFortune = "Current card";
inline constexpr const char* kFile1 = "Studies";
inline constexpr const char* kFile1Description = "Enter or a double click on a study loads it";
inline constexpr const char* kCombo1 = "Auto-play interval";
inline constexpr const char* kCombo1Description = "Seconds between automatic steps";
inline constexpr const char* kCommand7 = "Step back";
inline constexpr const char* kImage1Description = "A click shows the next line";
inline constexpr const char* kNoPicture = "Picture not available";
inline constexpr const char* kAutoPlayStopped = "Auto-play stopped";
inline constexpr const char* kLoadStudy = "Loads this study";
inline constexpr const char* kReviewOff = "Review off";
inline constexpr const char* kAgainDescription = "Key 1: the card was forgotten";
inline constexpr const char* kGoodDescription = "Key 2: the card was remembered";
// A step onto a line that shows nothing new.
inline constexpr const char* kBlankLine = "Blank line";
inline constexpr const char* kNoMarker = "Line with no marker";
// "<<" where there is no line before.
inline constexpr const char* kAtTheStart = "At the start of the study";
// What a menu item that opens a menu of its own describes itself as.
inline constexpr const char* kSubmenu = "Submenu";

// The picture area's name while it shows the picture read from `path`.
QString PictureName(std::string_view path);

// The status both lights carry. Only one of them shows at a time, in the
// same place, so they are one status: whichever a screen reader finds says
// the same.
QString AutoPlayStatus(bool running);

// What the step or load just taken shows, as a voice says it; empty when it
// shows nothing new.
QString Spoken(const SpokenStep& step);

// The interval list's entry as a value with its unit: "8 seconds".
QString IntervalValue(std::string_view entry);

// Said when auto-play starts: "Auto-play running, every 8 seconds".
QString AutoPlayStarted(std::string_view entry);

// Said when the study `name` was chosen but has no line to show:
// "The study empty.qna has nothing to show".
QString NothingToShow(const QString& name);

}  // namespace accessible_texts

}  // namespace larkspan
