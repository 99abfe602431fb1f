// problem_log.h - writes a job's problems to its log in the form compilers use,
// "FILE:LINE: error: message", with the statement or line after it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "stage1.h"

namespace imsrt::stage1 {

class ProblemLog {
 public:
  // At most this many problems are written one by one; the rest are counted.
  static constexpr int kMaxListed = 1000;
  // A statement or line longer than this is cut in the log.
  static constexpr std::size_t kMaxEcho = 160;

  ProblemLog(Log& log, std::string file) : log_(log), file_(std::move(file)) {}

  void Add(const Problem& problem);
  // Says how many problems were not listed, if any.
  void Finish();

  int Errors() const { return errors_; }

 private:
  Log& log_;
  std::string file_;
  int listed_ = 0;
  int unlisted_ = 0;
  int errors_ = 0;
};

// `text` with control bytes written as \xNN, so that a binary line cannot disturb the log.
std::string Printable(std::string_view text);

}  // namespace imsrt::stage1
