// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/calendar.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace larkspan {

namespace {

std::tm LocalTime(TimeMs time) {
    const std::time_t seconds =
        static_cast<std::time_t>(time >= 0 ? time / 1000 : (time - 999) / 1000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

// The start of the local day `offset` days after the one that holds `time`.
// mktime rolls the day of the month over itself and finds the zone's offset
// on that day, summer time included.
TimeMs LocalMidnight(const std::tm& day, int offset) {
    std::tm midnight{};
    midnight.tm_year = day.tm_year;
    midnight.tm_mon = day.tm_mon;
    midnight.tm_mday = day.tm_mday + offset;
    midnight.tm_isdst = -1;
    return static_cast<TimeMs>(std::mktime(&midnight)) * 1000;
}

}  // namespace

LocalDays::LocalDays(TimeMs now, int count) {
    const std::tm today = LocalTime(now);
    starts_.reserve(static_cast<std::size_t>(count) + 1);
    for (int day = 0; day <= count; ++day) {
        starts_.push_back(LocalMidnight(today, day));
    }
}

int LocalDays::DayOf(TimeMs time) const {
    if (time < starts_.front()) {
        return -1;
    }
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), time);
    return static_cast<int>(after - starts_.begin()) - 1;
}

TimeMs LocalDays::StartOf(int day) const {
    return starts_.at(static_cast<std::size_t>(day));
}

std::string IsoDate(TimeMs time) {
    const std::tm local = LocalTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

std::string ShortDate(TimeMs time, const std::string& locale) {
    // The day is the system's local one; ICU is given it as that date at
    // noon in UTC and told to write it in UTC, so that its own idea of the
    // time zone cannot move it to another day.
    const std::tm local = LocalTime(time);
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    icu::GregorianCalendar calendar(*utc, error);
    calendar.clear();
    calendar.set(local.tm_year + 1900, local.tm_mon, local.tm_mday, 12, 0, 0);
    const UDate date = calendar.getTime(error);
    const icu::Locale where =
        locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, where));
    if (U_FAILURE(error) || !format) {
        return IsoDate(time);
    }
    format->setTimeZone(*utc);
    icu::UnicodeString text;
    format->format(date, text);
    std::string written;
    text.toUTF8String(written);
    return written;
}

}  // namespace larkspan
