// catalog_records_test.cpp - record field conversions and the file time calendar.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CatalogGateway.h"
#include "CatalogMessages.h"
#include "CatalogRecords.h"
#include "ImsTimeText.h"

namespace {

struct TrimCase {
  std::string field;
  std::string trimmed;
};

TEST(TrimmedField, RemovesOnlyTrailingBlanks) {
  const TrimCase cases[] = {
      {"ABC     ", "ABC"},
      {"        ", ""},
      {"AB CD   ", "AB CD"},
      {"  LEAD  ", "  LEAD"},
      {std::string("A\0B     ", 8), std::string("A\0B", 3)},  // a zero byte is a character
      {"ABCDEFGH", "ABCDEFGH"},
  };
  for (const TrimCase& c : cases)
    EXPECT_EQ(std::string(TrimmedField(c.field.data(), static_cast<int>(c.field.size())).str()), c.trimmed)
        << "field [" << c.field << "]";
}

TEST(TrimmedField, ReadsNoFurtherThanItsWidth) {
  const char record[] = "AB  CDEF";
  EXPECT_EQ(TrimmedField(record, 4), "AB");
  EXPECT_EQ(TrimmedField(record + 4, 1), "C");
}

struct IntCase {
  std::string field;
  int width;
  int value;
};

TEST(ParseFixedInt, FollowsTheFieldWidth) {
  const IntCase cases[] = {
      {"007", 3, 7},       {"   ", 3, 0},     {"+5 ", 3, 5},      {"00012", 5, 12},
      {"12 ", 3, 12},      {"1A3", 3, 1},     {" -42", 4, -42},   {"-", 1, 0},
      {"+", 1, 0},         {"  -", 3, 0},     {"123456", 3, 123}, {"\t9", 2, 9},
      {"00", 2, 0},        {"84", 2, 84},     {"  ", 2, 0},       {"99999999999", 11, 0x7FFFFFFF},
  };
  for (const IntCase& c : cases) {
    // The character after the field is a digit: the conversion must never read it.
    std::string padded = c.field + "7";
    EXPECT_EQ(ParseFixedInt(padded.data(), c.width), c.value) << "field [" << c.field << "]";
  }
}

TEST(ParseCatalogDateTime, TakesEveryPartFromItsDigits) {
  SYSTEMTIME t;
  t.wDayOfWeek = 5;
  ParseCatalogDateTime("2001031513450725", &t);
  EXPECT_EQ(t.wYear, 2001);
  EXPECT_EQ(t.wMonth, 3);
  EXPECT_EQ(t.wDay, 15);
  EXPECT_EQ(t.wHour, 13);
  EXPECT_EQ(t.wMinute, 45);
  EXPECT_EQ(t.wSecond, 7);
  EXPECT_EQ(t.wMilliseconds, 250);
  EXPECT_EQ(t.wDayOfWeek, 0);
  // A stamp written with blanks (by hand, or by an older writer) reads each part alone.
  ParseCatalogDateTime("2001 3151345 7  ", &t);
  EXPECT_EQ(t.wMonth, 3);
  EXPECT_EQ(t.wDay, 15);
  EXPECT_EQ(t.wSecond, 7);
  EXPECT_EQ(t.wMilliseconds, 0);
}

struct TimeCase {
  const char* date;
  const char* time;
  bool valid;
};

TEST(CatalogTimeToFileTime, ValidDatesRoundTripAndInvalidOnesGiveZero) {
  const TimeCase cases[] = {
      {"20010315", "13450725", true},  {"16010101", "00000001", true},  {"20000229", "23595999", true},
      {"99991231", "23595999", true}, {"        ", "        ", false}, {"19000229", "00000000", false},
      {"20010431", "00000000", false}, {"20011301", "00000000", false}, {"20010101", "24000000", false},
      {"20010101", "00600000", false}, {"20010101", "00006000", false}, {"16001231", "00000000", false},
      {"20010100", "00000000", false}, {"2001-3-1", "00000000", false},
  };
  for (const TimeCase& c : cases) {
    FILETIME ft = FileTimeFromValue(12345);
    CatalogTimeToFileTime(c.date, c.time, &ft);
    EXPECT_EQ(!IsZeroFileTime(ft), c.valid) << c.date << " " << c.time;
    if (!c.valid) continue;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    char text[64];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u%02u", back.wYear, back.wMonth, back.wDay,
                  back.wHour, back.wMinute, back.wSecond, back.wMilliseconds / 10u);
    EXPECT_EQ(std::string(text), std::string(c.date) + c.time);
  }
}

TEST(FileTime, CountsHundredNanosecondsFrom1601) {
  SYSTEMTIME t;
  t.wYear = 1601;
  t.wMonth = 1;
  t.wDay = 1;
  FILETIME ft = FileTimeFromValue(99);
  ASSERT_TRUE(SystemTimeToFileTime(&t, &ft));
  EXPECT_EQ(FileTimeValue(ft), 0u);

  t.wYear = 1970;  // the C library's epoch
  ASSERT_TRUE(SystemTimeToFileTime(&t, &ft));
  EXPECT_EQ(FileTimeValue(ft), 116444736000000000ull);
  EXPECT_EQ(ft.dwLowDateTime, 0xD53E8000u);
  EXPECT_EQ(ft.dwHighDateTime, 0x019DB1DEu);

  // 15 March 2001 was a Thursday.
  CatalogTimeToFileTime("20010315", "13450725", &ft);
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wDayOfWeek, 4);
  EXPECT_EQ(FileTimeValue(ft) % 10000000u, 2500000u);

  // The last representable time, and one beyond it.
  ASSERT_TRUE(FileTimeToSystemTime(&(ft = FileTimeFromValue(0x7FFFFFFFFFFFFFFFull)), &back));
  EXPECT_EQ(back.wYear, 30828);
  EXPECT_FALSE(FileTimeToSystemTime(&(ft = FileTimeFromValue(0x8000000000000000ull)), &back));
}

TEST(FileTime, RefusedValuesLeaveTheTargetAlone) {
  SYSTEMTIME t;
  t.wYear = 2001;
  t.wMonth = 2;
  t.wDay = 29;  // not a leap year
  FILETIME ft = FileTimeFromValue(77);
  EXPECT_FALSE(SystemTimeToFileTime(&t, &ft));
  EXPECT_EQ(FileTimeValue(ft), 77u);
  t.wDay = 28;
  t.wMilliseconds = 1000;
  EXPECT_FALSE(SystemTimeToFileTime(&t, &ft));
  t.wMilliseconds = 999;
  t.wDayOfWeek = 6;  // ignored
  EXPECT_TRUE(SystemTimeToFileTime(&t, &ft));
}

TEST(FileTime, LocalTimeIsAValidCalendarTime) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME ft;
  EXPECT_TRUE(SystemTimeToFileTime(&now, &ft));
  EXPECT_GE(now.wYear, 2020);
}

TEST(DisplayTexts, YesNoAndDatabaseFormat) {
  EXPECT_EQ(YesNoText('Y'), "Yes");
  for (char c : {'N', 'y', ' ', '\0'}) EXPECT_EQ(YesNoText(c), "No");
  EXPECT_EQ(DbFormatText('8'), "Large database format");
  for (char c : {'N', '0', ' '}) EXPECT_EQ(DbFormatText(c), "Standard format");
}

// Dates read in ISO 8601 in the C and POSIX locales (and a locale the system does not know);
// elsewhere in the locale's form, whose two-digit years become four digits.
TEST(TimeText, IsoInTheCLocaleAndFourDigitYearsElsewhere) {
  SYSTEMTIME calendar;
  calendar.wYear = 2040;
  calendar.wMonth = 2;
  calendar.wDay = 29;
  calendar.wHour = 7;
  calendar.wMinute = 5;
  calendar.wSecond = 9;
  FILETIME time;
  ASSERT_TRUE(SystemTimeToFileTime(&calendar, &time));
  for (const char* name : {"", "C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"})
    EXPECT_EQ(FileTimeText(time, name), "2040-02-29 07:05:09") << name;
  EXPECT_EQ(FileTimeText(FILETIME{}, "C"), "");
  EXPECT_EQ(FourDigitYearDateForm("%m/%d/%y"), "%m/%d/%Y");
  EXPECT_EQ(FourDigitYearDateForm("%d.%m.%y"), "%d.%m.%Y");
  EXPECT_EQ(FourDigitYearDateForm("%D"), "%m/%d/%Y");
  EXPECT_EQ(FourDigitYearDateForm("%Y-%m-%d"), "%Y-%m-%d");
}

// A failed request reads as what could not be done to which entry, where and why, then the
// routine's own words.
TEST(CatalogMessages, TheReasonInWordsThenTheRoutinesText) {
  struct Case {
    DWORD status;
    const char* reason;
  };
  const Case cases[] = {
      {IMS_STATUS_READ_ONLY, "the catalog of location 2 can only be read"},
      {IMS_OPEN_REFUSED, "catalog access is not available now"},
      {IMS_STATUS_DUPLICATE, "the catalog of location 2 already holds an entry of that name"},
      {IMS_STATUS_NOT_FOUND, "the catalog of location 2 does not hold it"},
      {IMS_STATUS_NO_FILE, "the catalog of location 2 has no such file"},
      {IMS_STATUS_BUSY, "the catalog of location 2 is in use by another program"},
      {IMS_STATUS_NO_LOCATION, "there is no location 2"},
      {93, "the catalog of location 2 answered status 93"},
  };
  CatalogRequest request;
  std::memset(&request, ' ', sizeof request);
  for (const Case& c : cases) EXPECT_EQ(CatalogReasonText(c.status, 2), c.reason) << c.status;
  EXPECT_EQ(CatalogFailureText("CUSTDB", "deleted", 2, IMS_STATUS_READ_ONLY, request),
            "CUSTDB could not be deleted: the catalog of location 2 can only be read.");
  std::memcpy(request.MessageText, "DLET: read-only location /x", 27);
  EXPECT_EQ(CatalogFailureText("CUSTDB", "deleted", 2, IMS_STATUS_READ_ONLY, request),
            "CUSTDB could not be deleted: the catalog of location 2 can only be read.\nDLET: read-only location /x");
  // A refusal by the host reached no routine: nothing of the block's is added.
  EXPECT_EQ(CatalogFailureText("CUSTDB", "saved", 1, IMS_OPEN_REFUSED, request),
            "CUSTDB could not be saved: catalog access is not available now.");
}

}  // namespace
