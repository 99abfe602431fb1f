// fuzz_stage1_extract.cpp - arbitrary stage 1 source into transactions, and arbitrary
// transaction file lines; every transaction produced must write and read back unchanged.
// SPDX-License-Identifier: Apache-2.0
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "stage1.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<imsrt::stage1::Problem> problems;
  auto transactions = imsrt::stage1::ExtractFromSource(input, &problems);
  std::set<std::string> keys;
  for (const auto& t : transactions) {
    std::string line = imsrt::stage1::FormatTransactionLine(t);
    Check(line.size() == imsrt::stage1::kLineWidth);
    imsrt::stage1::Transaction back;
    std::string message;
    Check(imsrt::stage1::ParseTransactionLine(line, &back, &message));
    Check(back == t);
    Check(keys.insert(t.Key()).second);  // keys are unique
  }
  // The input as one transaction file line: parsing never crashes, and what parses formats
  // back to a line that parses to the same transaction.
  imsrt::stage1::Transaction t;
  std::string message;
  if (imsrt::stage1::ParseTransactionLine(input.substr(0, 200), &t, &message)) {
    imsrt::stage1::Transaction again;
    Check(imsrt::stage1::ParseTransactionLine(imsrt::stage1::FormatTransactionLine(t), &again,
                                              &message));
    Check(again == t);
  }
  return 0;
}
