// problem_log.cpp - a job's problems in the log, capped, with control bytes escaped.
// SPDX-License-Identifier: Apache-2.0
#include "problem_log.h"

#include <cstdio>

namespace imsrt::stage1 {

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out;
}

void ProblemLog::Add(const Problem& problem) {
  if (problem.error) ++errors_;
  if (listed_ == kMaxListed) {
    ++unlisted_;
    return;
  }
  ++listed_;
  std::string where = Printable(file_);
  if (problem.line > 0) where += ":" + std::to_string(problem.line);
  const char* kind = problem.note ? "note" : problem.error ? "error" : "warning";
  log_.Write(where + ": " + kind + ": " + Printable(problem.message));
  if (!problem.statement.empty()) {
    std::string_view echo = problem.statement;
    const bool cut = echo.size() > kMaxEcho;
    if (cut) echo = echo.substr(0, kMaxEcho);
    log_.Write("    " + Printable(echo) + (cut ? " ..." : ""));
  }
}

void ProblemLog::Finish() {
  if (unlisted_ == 0) return;
  log_.Write(Printable(file_) + ": note: " + std::to_string(unlisted_) +
             " more problems are not listed one by one");
  unlisted_ = 0;
}

}  // namespace imsrt::stage1
