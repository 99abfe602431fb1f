// background_reader.h - reads a source file on a thread of its own while the caller's thread
// takes the statements: the lines of a large deck are split and joined on one core while
// their operands are read and acted on on the other.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "source_reader.h"

namespace imsrt::macro {

class BackgroundReader {
 public:
  // Statements and diagnostics reach the handlers on the calling thread, in source order, as
  // SourceReader hands them over. False with a message in `error` when the file cannot be
  // opened or read.
  static bool Run(const std::string& path, const ReadOptions& options,
                  const SourceReader::StatementHandler& onStatement,
                  const SourceReader::DiagnosticHandler& onDiagnostic, std::string* error);

 private:
  // What the reading thread found, in order: statements (unparsed) and diagnostics, their
  // texts side by side in one buffer.
  struct Entry {
    bool diagnostic;
    bool ok;
    bool noise;
    Severity severity;
    int line;
    std::uint32_t at[4];   // label, op, text, operand text; or message, statement
    std::uint32_t size[4];
  };
  struct Batch {
    std::string bytes;      // the first `used` of them hold the texts
    std::size_t used = 0;
    std::vector<Entry> entries;
    bool last = false;
    std::string error;  // a read failure, with the last batch
  };

  // At most this many batches are read ahead, so that memory stays small.
  static constexpr std::size_t kBatchesAhead = 4;
  static constexpr std::size_t kBatchEntries = 2048;

  void Read(int fd, const std::string& path, const ReadOptions& options);
  std::unique_ptr<Batch> TakeFree();
  void Hand(std::unique_ptr<Batch> batch);
  std::unique_ptr<Batch> Next();
  void Recycle(std::unique_ptr<Batch> batch);
  void Stop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> full_;
  std::vector<std::unique_ptr<Batch>> free_;
  std::size_t inFlight_ = 0;
  bool stopped_ = false;  // the caller gave up: the reading thread ends
};

}  // namespace imsrt::macro
