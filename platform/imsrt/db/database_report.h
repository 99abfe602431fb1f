// database_report.h - reports over a database's segments: the segments as an indented
// hierarchy, and the check that the stored data agrees with its DBD.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/imsrt/db/database.h"

namespace imsrt::db {

// The segment's path for messages: CUSTOMER "C00001" > ORDER "00000001" (keys shown as in
// unload files; an unkeyed level by its name alone).
std::string DescribePath(const DatabaseDescription& dbd, std::string_view hkey);

// Prints every segment, indented by level: its name, its key, its length and its data as
// text (bytes that do not print shown as '.'). Answers the number of segments, -1 on failure.
long long PrintSegments(Database& db, std::FILE* out, std::string* error);

struct CheckResult {
  long long segments = 0;
  std::vector<std::string> problems;  // one line each; empty when the database is sound
};
// Checks every segment: a hierarchy key of the DBD, its segment type recorded as the key
// says, its parent stored before it, its length as the DBD says (and a variable-length
// segment's length field), its sequence field equal to its key. At most `limit` problems
// are listed; the count goes on. False only when the database cannot be read.
bool CheckSegments(Database& db, CheckResult* result, std::string* error, std::size_t limit = 100);

}  // namespace imsrt::db
