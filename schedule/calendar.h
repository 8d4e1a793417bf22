// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "schedule/fsrs.h"

namespace larkspan {

// The learner's days are the days of their own clock, in the time zone the
// system gives (TZ, or the machine's): a card due "today" is due before
// their midnight, not UTC's.

// Where each of a run of days begins, worked out once, so that telling the
// day of a million times costs a comparison each rather than a look-up of
// the zone's rules.
class LocalDays {
public:
    // Days from the one that holds `now`, `count` of them.
    LocalDays(TimeMs now, int count);

    // The day of `time` counted from the first: negative before it, and
    // `count` or more after the last.
    int DayOf(TimeMs time) const;

    TimeMs StartOf(int day) const;

private:
    std::vector<TimeMs> starts_;  // count + 1 of them: the last is where the last day ends
};

// The local date of `time` as the locale writes a short date ("1/5/27" in
// en_US, "05.01.27" in de_DE), through ICU; an empty locale name is the
// user's own. ISO 8601, "2027-01-05", when ICU has no format for it.
std::string ShortDate(TimeMs time, const std::string& locale = {});

// The local date of `time` as ISO 8601.
std::string IsoDate(TimeMs time);

}  // namespace larkspan
