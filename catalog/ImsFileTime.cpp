// ImsFileTime.cpp - file time and calendar time conversions on the proleptic Gregorian calendar.
// SPDX-License-Identifier: Apache-2.0
#include "ImsFileTime.h"

#include <ctime>

namespace {

constexpr std::uint64_t kTicksPerMillisecond = 10000;
constexpr std::uint64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
constexpr std::uint64_t kSecondsPerDay = 86400;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a civil date, and back (March-based years in 400-year eras).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<std::int64_t>(yoe) + era * 400 + (*month <= 2 ? 1 : 0);
}

// 1601-01-01, the start of file time, counted from 1970-01-01.
constexpr std::int64_t kEpoch1601 = -134774;

}  // namespace

std::uint64_t FileTimeValue(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTimeFromValue(std::uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* target) {
  if (time == nullptr || target == nullptr) return FALSE;
  if (time->wYear < 1601 || time->wYear > 30827) return FALSE;
  if (time->wMonth < 1 || time->wMonth > 12) return FALSE;
  if (time->wDay < 1 || time->wDay > DaysInMonth(time->wYear, time->wMonth)) return FALSE;
  if (time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59 || time->wMilliseconds > 999)
    return FALSE;
  const auto days = static_cast<std::uint64_t>(DaysFromCivil(time->wYear, time->wMonth, time->wDay) - kEpoch1601);
  const std::uint64_t seconds =
      days * kSecondsPerDay + time->wHour * 3600u + time->wMinute * 60u + time->wSecond;
  *target = FileTimeFromValue(seconds * kTicksPerSecond + time->wMilliseconds * kTicksPerMillisecond);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* target) {
  if (time == nullptr || target == nullptr) return FALSE;
  const std::uint64_t value = FileTimeValue(*time);
  if (value >> 63 != 0) return FALSE;
  const std::uint64_t totalMs = value / kTicksPerMillisecond;
  const std::uint64_t days = totalMs / (kSecondsPerDay * 1000);
  const std::uint64_t msOfDay = totalMs % (kSecondsPerDay * 1000);
  SYSTEMTIME out;
  out.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  out.wHour = static_cast<WORD>(msOfDay / 3600000);
  out.wMinute = static_cast<WORD>(msOfDay / 60000 % 60);
  out.wSecond = static_cast<WORD>(msOfDay / 1000 % 60);
  out.wMilliseconds = static_cast<WORD>(msOfDay % 1000);
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(static_cast<std::int64_t>(days) + kEpoch1601, &year, &month, &day);
  out.wYear = static_cast<WORD>(year);
  out.wMonth = static_cast<WORD>(month);
  out.wDay = static_cast<WORD>(day);
  *target = out;
  return TRUE;
}

void GetLocalTime(SYSTEMTIME* target) {
  if (target == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  target->wYear = static_cast<WORD>(local.tm_year + 1900);
  target->wMonth = static_cast<WORD>(local.tm_mon + 1);
  target->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  target->wDay = static_cast<WORD>(local.tm_mday);
  target->wHour = static_cast<WORD>(local.tm_hour);
  target->wMinute = static_cast<WORD>(local.tm_min);
  // A leap second shows as the last second of its minute.
  target->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  target->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
