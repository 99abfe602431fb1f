// ImsFileTime.h - the file time (100-ns units since 1 January 1601) and the calendar time
// the catalog's generation dates are kept in, with their conversions.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "afx_types.h"

// A point in time in 100-ns units since 1601-01-01 00:00, low half first. Catalog dates are
// local times; zero means "no date" and shows as an empty cell.
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

// A calendar time: year, month 1-12, day of the week 0 (Sunday)-6, day 1-31, hours,
// minutes, seconds and milliseconds.
struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

std::uint64_t FileTimeValue(const FILETIME& time);
FILETIME FileTimeFromValue(std::uint64_t value);
inline bool IsZeroFileTime(const FILETIME& time) {
  return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

// Converts a calendar time to a file time. Refuses (FALSE, target unchanged) a year outside
// 1601-30827, a month outside 1-12, a day that its month does not have, hours above 23,
// minutes or seconds above 59 and milliseconds above 999; the day of the week is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* target);
// Converts a file time below 2^63 to a calendar time, day of the week included.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* target);
// The current local date and time, from the C library's local time.
void GetLocalTime(SYSTEMTIME* target);
