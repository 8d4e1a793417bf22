// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Grades cards into the progress database of a program folder, one grade
// after another, and writes the number of each grade recorded, as soon as
// it is, to standard output: a test kills it at any moment, or runs two at
// once, and checks what the database kept.
//
//   grade_loop FOLDER STUDY COUNT
//
// Grades the new cards STUDY-0 to STUDY-(COUNT-1) that the study's log does
// not have yet, so that a loop killed and started again goes on.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "progress/progress_store.h"

using namespace larkspan;

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: grade_loop FOLDER STUDY COUNT\n");
        return 2;
    }
    const std::string study = argv[2];
    const int count = std::atoi(argv[3]);
    const auto store = ProgressStore::Open(argv[1], 0);
    if (!store->CanRecord()) {
        std::fprintf(stderr, "%s\n", store->WhyNot().c_str());
        return 3;
    }
    const Scheduler scheduler;
    for (int i = store->NewCardsBegunSince(study, 0); i < count; ++i) {
        const CardKey key = KeyOfNormalisedText(study + "-" + std::to_string(i));
        const TimeMs now = 1'799'139'600'000 + i * 1000;
        const CardProgress after = scheduler.Next({}, now, Grade::Good);
        const LoggedReview review{key, study, now, Grade::Good, 0, CardState::New, after.state};
        if (const std::string why = store->RecordGrade(review, after); !why.empty()) {
            std::fprintf(stderr, "grade %d: %s\n", i, why.c_str());
            return 4;
        }
        const std::string done = std::to_string(i + 1) + "\n";
        if (::write(STDOUT_FILENO, done.data(), done.size()) != static_cast<ssize_t>(done.size())) {
            return 5;
        }
    }
    return 0;
}
