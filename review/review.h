// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "progress/progress_store.h"
#include "review/review_state.h"
#include "schedule/progress_statistics.h"
#include "stepping/form1_state.h"
#include "stepping/platform_services.h"

namespace larkspan {

// Review mode: the current study card by card, each when it is due, graded
// Again or Good, its progress kept in the progress database. Each
// operation is one event of the window, which then draws the record and
// announces review.announcement.

inline constexpr std::string_view kGradePrompt = "Grade: 1 Again, 2 Good";

// Turns review on for the current study, `study` being the name its
// progress is kept under and that "No cards are due in STUDY." says: finds
// the study's cards and their keys, gives edited cards the progress of the
// ones they were, and shows the first card due. Returns whether review is
// on; it stays off, with a box that says why, for a study without lines or
// a store that cannot record. The due count is announced.
bool StartReview(Form1State& state, ReviewState& review, ProgressStore& store,
                 PlatformServices& platform, std::string_view study);

// Turns review off: stepping starts again from the top of the study, and
// the text area shows its title, as after a load.
void StopReview(Form1State& state, ReviewState& review);

// Step, Enter or a click on the picture in review: the card's next answer
// or picture, shown as StepForward shows it; after the last, the grade
// prompt is announced (again at each further step). While nothing is due,
// shows the next card if one has come due since.
void StepInReview(Form1State& state, ReviewState& review, PlatformServices& platform);

enum class GradeOutcome {
    Recorded,
    NotYet,   // the card has lines still to show, or there is no card
    Refused,  // the store could not record it; a box said why, nothing changed
};

// Grades the card shown, once all of it has been shown: one transaction in
// the store, the grade and the next due time announced ("Good: next in 4
// days"), and the next card due shown.
GradeOutcome GradeInReview(Form1State& state, ReviewState& review, ProgressStore& store,
                           PlatformServices& platform, Grade grade);

// Auto-play in review: Start lights the light and shows the card's next
// line; each tick counts down and steps as auto-play does, but a card that
// waits for its grade waits: auto-play never grades.
void StartReviewAutoPlay(Form1State& state, ReviewState& review, PlatformServices& platform);
void ReviewTimerTick(Form1State& state, ReviewState& review, PlatformServices& platform);

// The learner changed the settings: the scheduler and the day's allowance
// follow at once; the cards are not scheduled again.
void ApplyReviewSettings(ReviewState& review, const ReviewSettings& settings);

// The figures of the current study for the Progress view.
ProgressStatistics StudyStatistics(const ReviewState& review, ProgressStore& store, TimeMs now);

// The figures of the current study, `study` by name, whether review is on
// or not: off, its cards are read from the record, and a card edited since
// review last saw it counts as new until review is turned on again.
ProgressStatistics CurrentStudyStatistics(const Form1State& state, const ReviewState& review,
                                          ProgressStore& store, std::string_view study, TimeMs now);

// What a grade announces: "Good: next in 4 days", "Again: next in 1 minute".
std::string GradeAnnouncement(Grade grade, const CardProgress& after, TimeMs now);

// "12 cards are due in STUDY.", "1 card is due in STUDY."
std::string DueCountAnnouncement(std::size_t due, std::string_view study);

}  // namespace larkspan
