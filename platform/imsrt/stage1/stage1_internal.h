// stage1_internal.h - helpers shared by the stage 1 jobs inside the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stage1.h"

namespace imsrt::stage1 {

// An IMS name: 1-8 characters, A-Z, 0-9, @, #, $, not starting with a digit.
bool IsImsName(std::string_view name);
bool KeyedByProgram(const std::string& programType);
std::string TrimmedKey(const std::string& key);

bool ReadWholeFile(const std::string& path, std::string* content, std::string* error);
// Replaces `path` through a temporary file beside it.
bool WriteWholeFile(const std::string& path, const std::string& content, std::string* error);

// Log lines of a job: each problem, the counts and the outcome.
void LogProblem(Log& log, const Problem& problem);
void LogCounts(Log& log, const Counts& counts, bool import);
void LogOutcome(Log& log, bool ok);

}  // namespace imsrt::stage1
