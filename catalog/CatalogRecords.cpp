// CatalogRecords.cpp - field conversions of the catalog records.
// SPDX-License-Identifier: Apache-2.0
#include "CatalogRecords.h"

#include <cstring>

CString TrimmedField(const char* field, int width) {
  int length = width;
  while (length > 0 && field[length - 1] == ' ') --length;
  return CString(field, length);
}

namespace {

// The value of `width` digits, or -1 when one of them is not a digit.
inline int Digits(const char* field, int width) {
  int value = 0;
  for (int i = 0; i < width; ++i) {
    const unsigned digit = static_cast<unsigned char>(field[i]) - static_cast<unsigned>('0');
    if (digit > 9) return -1;
    value = value * 10 + static_cast<int>(digit);
  }
  return value;
}

}  // namespace

int ParseFixedInt(const char* field, int width) {
  // Most fields are written digits only: read at once, as a million-entry list reads several
  // a record.
  if (width > 0 && width <= 9) {
    const int value = Digits(field, width);
    if (value >= 0) return value;
  }
  int pos = 0;
  while (pos < width && (field[pos] == ' ' || (field[pos] >= '\t' && field[pos] <= '\r'))) ++pos;
  bool negative = false;
  if (pos < width && (field[pos] == '-' || field[pos] == '+')) {
    negative = field[pos] == '-';
    ++pos;
  }
  // Fields are at most a few digits wide; a wider one saturates instead of overflowing.
  long long value = 0;
  for (; pos < width && field[pos] >= '0' && field[pos] <= '9'; ++pos) {
    value = value * 10 + (field[pos] - '0');
    if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  }
  return static_cast<int>(negative ? -value : value);
}

void ParseCatalogDateTime(const char* dateTime, SYSTEMTIME* target) {
  // A stamp the catalog wrote is 16 digits: all checked at once, then combined.
  unsigned char d[16];
  bool digits = true;
  for (int i = 0; i < 16; ++i) {
    d[i] = static_cast<unsigned char>(static_cast<unsigned char>(dateTime[i]) - '0');
    digits &= d[i] <= 9;
  }
  if (digits) {
    target->wYear = static_cast<WORD>(d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3]);
    target->wMonth = static_cast<WORD>(d[4] * 10 + d[5]);
    target->wDay = static_cast<WORD>(d[6] * 10 + d[7]);
    target->wHour = static_cast<WORD>(d[8] * 10 + d[9]);
    target->wMinute = static_cast<WORD>(d[10] * 10 + d[11]);
    target->wSecond = static_cast<WORD>(d[12] * 10 + d[13]);
    target->wMilliseconds = static_cast<WORD>((d[14] * 10 + d[15]) * 10);
    target->wDayOfWeek = 0;
    return;
  }
  target->wYear = static_cast<WORD>(ParseFixedInt(dateTime, 4));
  target->wMonth = static_cast<WORD>(ParseFixedInt(dateTime + 4, 2));
  target->wDay = static_cast<WORD>(ParseFixedInt(dateTime + 6, 2));
  target->wHour = static_cast<WORD>(ParseFixedInt(dateTime + 8, 2));
  target->wMinute = static_cast<WORD>(ParseFixedInt(dateTime + 10, 2));
  target->wSecond = static_cast<WORD>(ParseFixedInt(dateTime + 12, 2));
  target->wMilliseconds = static_cast<WORD>(ParseFixedInt(dateTime + 14, 2) * 10);
  target->wDayOfWeek = 0;
}

void CatalogTimeToFileTime(const char* date, const char* time, FILETIME* target) {
  char dateTime[16];
  std::memcpy(dateTime, date, 8);
  std::memcpy(dateTime + 8, time, 8);
  SYSTEMTIME calendar;
  ParseCatalogDateTime(dateTime, &calendar);
  if (!SystemTimeToFileTime(&calendar, target)) *target = FILETIME{};
}

CString YesNoText(char flag) { return flag == 'Y' ? "Yes" : "No"; }

CString DbFormatText(char format) { return format == '8' ? "Large database format" : "Standard format"; }
