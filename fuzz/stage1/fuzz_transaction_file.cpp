// fuzz_transaction_file.cpp - arbitrary bytes read as a transaction file, as the import reads
// it: every line is either a transaction or a problem with its line number, no key comes
// twice, and every transaction writes and reads back unchanged.
// SPDX-License-Identifier: Apache-2.0
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "stage1.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader takes a path: the input is a file in memory, named through /proc.
  static const int fd = memfd_create("transactions", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  std::vector<imsrt::stage1::TransactionFileLine> lines;
  std::vector<imsrt::stage1::Problem> problems;
  std::string error;
  if (!imsrt::stage1::ReadTransactionFile(path, &lines, &problems, &error)) {
    Check(!error.empty());
    return 0;
  }
  std::size_t newlines = 0;
  for (std::size_t i = 0; i < size; ++i) newlines += data[i] == '\n';
  const int lastLine = static_cast<int>(newlines) + 1;
  std::set<std::string> keys;
  int previous = 0;
  for (const auto& line : lines) {
    Check(line.line > previous && line.line <= lastLine);
    previous = line.line;
    Check(keys.insert(line.transaction.Key()).second);
    imsrt::stage1::Transaction back;
    std::string message;
    Check(imsrt::stage1::ParseTransactionLine(imsrt::stage1::FormatTransactionLine(line.transaction), &back,
                                              &message));
    Check(back == line.transaction);
  }
  for (const auto& problem : problems) Check(problem.line >= 0 && problem.line <= lastLine && !problem.message.empty());
  return 0;
}
