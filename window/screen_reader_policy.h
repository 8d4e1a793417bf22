// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string_view>

#include <QString>

#include "stepping/form1_state.h"

namespace larkspan {

// What a screen reader is told after an event, unasked, besides what its
// focus and the widgets' own descriptions tell it: what is said when, read
// off the record, apart from the window that says it.
namespace screen_reader_policy {

// What an event did, as far as what is told depends on it.
enum class Event {
    Other,     // nothing is told
    Step,      // a step asked for: Step, Enter on it, a click on the picture
    StepBack,  // "<<"
    Tick,      // a tick of auto-play: the step's card, when it stepped
    StudyChosen,
    AutoPlayStarted,
    AutoPlayStopped,
    PictureArrived,  // a picture that came after its step
    Review,          // an event of review mode: ReviewAnnouncement tells what is said
    ReadAloudSwitched,
    // The interval list's keys changed its entry while it was closed. An
    // entry chosen from the open list is said by the list itself, as the
    // focus comes back to it, and is no event here.
    IntervalStepped,
};

inline constexpr const char* kReadAloudOn = "Read Aloud on";
inline constexpr const char* kReadAloudOff = "Read Aloud off";
// Said with "Read Aloud on" while a screen reader runs.
inline constexpr const char* kScreenReaderReads =
    ": while your screen reader runs, it reads the cards, and auto-play waits for it";

// What is announced once `event` has left the record as `state`, which
// before it had its cursor at `cursorBefore`; `newPicture`: the picture
// area was given another picture. Empty when nothing is.
QString Announcement(Event event, const Form1State& state, long cursorBefore, bool newPicture);

// The window's name as a screen reader reads it: its caption, after the
// title of the study loaded, so that the study is heard whenever the window
// is. The caption shown in the title bar stays as it is.
QString WindowName(const Form1State& state);

// The events of review mode, as far as what is told depends on them.
enum class ReviewEvent {
    TurnedOn,
    TurnedOff,
    Step,  // Step, Enter, a click on the picture, a card that came due
    Grade,
    AutoPlayStarted,
    Tick,
};

// What is announced once review's `event` has left the record as `state`:
// review's own words (`reviewSaid`, the due count, what a grade did, the
// grade prompt) around the line of the card that the event showed, if it
// showed one (`showedLine`), said as a step says it: "2 cards are due in
// MATHEMATICS. Question: How much is 1 + 1", "Answer: 2. Grade: 1 Again, 2
// Good", "Good: next in 10 minutes. Question: ...". One announcement for
// all of it: a second would cut the first short.
QString ReviewAnnouncement(ReviewEvent event, const Form1State& state, bool showedLine,
                           std::string_view reviewSaid);

// What the text area is to describe itself as once it was given new text:
// the whole card, since a screen reader reads a text area from its caret to
// the end of the line, the heading alone. Nothing when the new text is no
// card and the description stays as it was.
std::optional<QString> CardDescription(const Form1State& state);

}  // namespace screen_reader_policy

}  // namespace larkspan
