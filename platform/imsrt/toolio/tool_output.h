// tool_output.h - where an IMS utility writes its report: standard output, or a file given
// with --output that appears whole or not at all, and the date its report headers show.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <string>

#include "file_replace.h"

namespace imsrt::toolio {

class ToolOutput {
 public:
  ToolOutput() = default;
  ~ToolOutput();  // a file not committed is removed
  ToolOutput(const ToolOutput&) = delete;
  ToolOutput& operator=(const ToolOutput&) = delete;

  // Standard output when `path` is empty; else a temporary file beside `path`. False with a
  // message naming the file when it cannot be created.
  bool Open(const std::string& path, std::string* error);
  std::FILE* Stream() const { return m_stream; }
  // Flushes; for a file, renames the temporary file to its name. False with a message when
  // the output could not be written completely.
  bool Commit(std::string* error);

 private:
  std::FILE* m_stream = nullptr;
  std::string m_path;
  fileio::ReplacementFile m_file;
};

// The directory of the running program's own file (where the IMS programs lie together).
std::string OwnDirectory();

// Today's local date as yyyy-mm-dd; $SOURCE_DATE_EPOCH (seconds) stands for now when set, so
// that a report can be reproduced byte for byte.
std::string ReportDate();

}  // namespace imsrt::toolio
