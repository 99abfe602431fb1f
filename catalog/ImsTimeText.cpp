// ImsTimeText.cpp - dates and times as the user reads them.
// SPDX-License-Identifier: Apache-2.0
#include "ImsTimeText.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace {

bool IsCLocale(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

std::string FourDigitYears(std::string format) {
  for (std::size_t at = format.find("%y"); at != std::string::npos; at = format.find("%y", at + 2))
    format[at + 1] = 'Y';
  for (std::size_t at = format.find("%D"); at != std::string::npos; at = format.find("%D", at + 8))
    format.replace(at, 2, "%m/%d/%Y");
  return format;
}

struct TimeForm {
  locale_t locale = nullptr;  // null: ISO 8601 in the C locale
  std::string format;
};

// The form of a locale, worked out once per name; the one asked for last is found without a
// look-up (forms are never dropped), as a long list asks for the same one row after row.
const TimeForm& FormOf(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, TimeForm, std::less<>> forms;
  static const std::pair<const std::string, TimeForm>* last = nullptr;
  std::lock_guard lock(mutex);
  if (last && last->first == name) return last->second;
  auto it = forms.find(name);
  if (it != forms.end()) {
    last = &*it;
    return it->second;
  }
  const std::string key(name);
  TimeForm form;
  if (!IsCLocale(key)) form.locale = newlocale(LC_TIME_MASK, key.c_str(), static_cast<locale_t>(nullptr));
  if (form.locale != nullptr) {
    const std::string date = nl_langinfo_l(D_FMT, form.locale);
    const std::string time = nl_langinfo_l(T_FMT, form.locale);
    form.format = FourDigitYears(date.empty() ? "%Y-%m-%d" : date) + " " + (time.empty() ? "%H:%M:%S" : time);
  } else {
    form.format = "%Y-%m-%d %H:%M:%S";
  }
  last = &*forms.emplace(key, std::move(form)).first;
  return last->second;
}

std::string LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return "";
}

}  // namespace

CString FourDigitYearDateForm(const char* dateForm) { return CString(FourDigitYears(dateForm ? dateForm : "")); }

CString FileTimeText(const FILETIME& time) { return FileTimeText(time, LocaleName().c_str()); }

CString FileTimeText(const FILETIME& time, const char* name) {
  SYSTEMTIME calendar;
  if (IsZeroFileTime(time) || !FileTimeToSystemTime(&time, &calendar)) return CString();
  std::tm tm{};
  tm.tm_year = calendar.wYear - 1900;
  tm.tm_mon = calendar.wMonth - 1;
  tm.tm_mday = calendar.wDay;
  tm.tm_hour = calendar.wHour;
  tm.tm_min = calendar.wMinute;
  tm.tm_sec = calendar.wSecond;
  tm.tm_wday = calendar.wDayOfWeek;
  const TimeForm& form = FormOf(name ? name : "");
  char text[128] = "";
  if (form.locale != nullptr) {
    strftime_l(text, sizeof text, form.format.c_str(), &tm, form.locale);
    return CString(text);
  }
  // ISO 8601 straight from the calendar fields: a long list shows and filters many of them.
  char* at = std::to_chars(text, text + 8, static_cast<int>(calendar.wYear)).ptr;
  auto two = [&at](char separator, int value) {
    *at++ = separator;
    *at++ = static_cast<char>('0' + value / 10);
    *at++ = static_cast<char>('0' + value % 10);
  };
  two('-', calendar.wMonth);
  two('-', calendar.wDay);
  two(' ', calendar.wHour);
  two(':', calendar.wMinute);
  two(':', calendar.wSecond);
  return CString(std::string_view(text, static_cast<std::size_t>(at - text)));
}
