// ImsTimeText.h - how the catalog's dates and times read: in the user's date and time form,
// always with four-digit years; in the C or POSIX locale as ISO 8601.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ImsFileTime.h"
#include "afx_string.h"

// The local date and time `time` holds, as "2026-03-15 10:20:30" in the C or POSIX locale
// (LC_ALL, else LC_TIME, else LANG) and in the locale's date form with a four-digit year and
// its time form elsewhere; empty for the zero file time.
CString FileTimeText(const FILETIME& time);

// The date and time form for the locale named `name` ("" or "C" or "POSIX" for the C locale).
// A locale the system does not know reads as the C locale.
CString FileTimeText(const FILETIME& time, const char* name);

// A locale's date form with its two-digit years made four digits ("%d.%m.%y" -> "%d.%m.%Y",
// "%D" -> "%m/%d/%Y").
CString FourDigitYearDateForm(const char* dateForm);
