// unload_file.h - a database as text: unload writes every segment in hierarchical sequence,
// load reads such a file back into a database in one transaction. The format is described
// in README.md beside this file.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <istream>
#include <string>
#include <string_view>

#include "platform/imsrt/db/database.h"

namespace imsrt::db {

// The segment data as the unload file writes it: in double quotes, printable ASCII as it is,
// '"' and '\' escaped with '\', every other byte as \xHH.
std::string QuoteSegmentData(std::string_view data);
// The same, appended to `out` (for the call trace, which writes one a call).
void AppendQuotedSegmentData(std::string* out, std::string_view data);
// The reverse of QuoteSegmentData for the text from the opening quote on. False with a
// message when the text is no such quoted string (or anything but blanks follows it).
bool UnquoteSegmentData(std::string_view text, std::string* data, std::string* error);

// Writes the whole database; answers the number of segments, -1 on failure.
long long Unload(Database& db, std::FILE* out, std::string* error);

struct LoadResult {
  long long segments = 0;
  int line = 0;  // the line of the fault when the load failed, else 0
};
// Loads the file into `db`: all of it or, on the first fault, nothing. A database that holds
// segments already is loaded only with `replace` (then its old segments go). A fault is
// reported as "line N: ..." in `error`, with the line in `result`.
bool Load(Database& db, std::istream& in, bool replace, LoadResult* result, std::string* error);

}  // namespace imsrt::db
