// ImsTimeText.cpp - dates and times as the user reads them.
#include "ImsTimeText.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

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

// The form of a locale, worked out once per name.
const TimeForm& FormOf(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, TimeForm> forms;
  std::lock_guard lock(mutex);
  auto it = forms.find(name);
  if (it != forms.end()) return it->second;
  TimeForm form;
  if (!IsCLocale(name)) form.locale = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (form.locale != nullptr) {
    const std::string date = nl_langinfo_l(D_FMT, form.locale);
    const std::string time = nl_langinfo_l(T_FMT, form.locale);
    form.format = FourDigitYears(date.empty() ? "%Y-%m-%d" : date) + " " + (time.empty() ? "%H:%M:%S" : time);
  } else {
    form.format = "%Y-%m-%d %H:%M:%S";
  }
  return forms.emplace(name, std::move(form)).first->second;
}

const char* LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return "";
}

CString Text(const FILETIME& time, const TimeForm& form) {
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
  char text[128] = "";
  if (form.locale != nullptr)
    strftime_l(text, sizeof text, form.format.c_str(), &tm, form.locale);
  else
    std::strftime(text, sizeof text, form.format.c_str(), &tm);
  return CString(text);
}

}  // namespace

CString FourDigitYearDateForm(const char* dateForm) { return CString(FourDigitYears(dateForm ? dateForm : "")); }

CString FileTimeText(const FILETIME& time) {
  // A list asks for every cell: the form of the locale asked for last is kept at hand.
  thread_local std::string lastName;
  thread_local const TimeForm* lastForm = nullptr;
  const char* name = LocaleName();
  if (lastForm == nullptr || lastName != name) {
    lastForm = &FormOf(name);
    lastName = name;
  }
  return Text(time, *lastForm);
}

CString FileTimeText(const FILETIME& time, const char* name) { return Text(time, FormOf(name ? name : "")); }
