// transaction_file_writer.h - writes a transaction file through a temporary file of its own
// beside it, which replaces the file only when the whole file was written.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

#include "file_replace.h"

namespace imsrt::stage1 {

class TransactionFileWriter {
 public:
  TransactionFileWriter() = default;
  ~TransactionFileWriter() { Abandon(); }
  TransactionFileWriter(const TransactionFileWriter&) = delete;
  TransactionFileWriter& operator=(const TransactionFileWriter&) = delete;

  // Creates the temporary file in the directory of `path` under a name no one can guess,
  // so that nothing planted there is written through.
  bool Open(const std::string& path, std::string* error);
  // One line of kLineWidth columns; the line end is added.
  void Add(const char* line);
  // Writes out, syncs and renames the temporary file over `path`, which keeps its
  // permissions (a new file gets those the umask allows).
  bool Commit(std::string* error);
  // Removes the temporary file: `path` stays as it was.
  void Abandon();

 private:
  void Flush();

  std::string path_;
  fileio::ReplacementFile file_;
  std::string buffer_;
};

}  // namespace imsrt::stage1
