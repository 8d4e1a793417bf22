// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "progress/progress_store.h"
#include "review/review.h"
#include "testing/recording_platform.h"
#include "testing/temp_folder.h"

namespace larkspan {

// A study in the window's record, a progress database of its own in a
// fresh program folder, and a platform whose clock the test moves.
struct ReviewFixture {
    TempFolder program;
    std::unique_ptr<ProgressStore> store = ProgressStore::Open(program.path(), 0);
    RecordingPlatform platform;
    Form1State state;
    ReviewState review;

    void Load(const std::vector<std::string>& lines) {
        state.List1.Clear();
        for (const std::string& line : lines) {
            state.List1.Append(line);
        }
        state.TxtCurrentListIndex = -1;
    }

    bool Start(const std::string& study = "study") {
        return StartReview(state, review, *store, platform, study);
    }

    // Steps through the card shown and grades it.
    GradeOutcome StepAndGrade(Grade grade) {
        while (review.card && !review.AwaitingGrade()) {
            StepInReview(state, review, platform);
        }
        return GradeInReview(state, review, *store, platform, grade);
    }

    // The question of the card shown, as List1 holds it.
    std::string ShownQuestion() const {
        return review.card ? state.List1.Line(review.cards[*review.card].questionLine)
                           : std::string();
    }
};

}  // namespace larkspan
