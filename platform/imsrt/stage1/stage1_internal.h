// stage1_internal.h - helpers shared by the stage 1 jobs inside the library.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "name_lines.h"
#include "stage1.h"

namespace imsrt::stage1 {

// Per byte: the character in upper case where it may be part of an IMS name (A-Z, 0-9,
// @ # $, and a-z taken as A-Z), else 0.
struct NameCharacters {
  char upper[256] = {};
  constexpr NameCharacters() {
    for (int c = 'A'; c <= 'Z'; ++c) upper[c] = static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c) upper[c] = static_cast<char>(c - 'a' + 'A');
    for (int c = '0'; c <= '9'; ++c) upper[c] = static_cast<char>(c);
    upper[static_cast<unsigned char>('@')] = '@';
    upper[static_cast<unsigned char>('#')] = '#';
    upper[static_cast<unsigned char>('$')] = '$';
  }
};
inline constexpr NameCharacters kNameCharacters;

// An IMS name: 1-8 characters, A-Z, 0-9, @, #, $, not starting with a digit.
bool IsImsName(std::string_view name);
bool KeyedByProgram(const std::string& programType);
std::string TrimmedKey(const std::string& key);

// The columns of a transaction file line, which are the fields of the catalog transaction
// record before its generation stamp.
namespace columns {
using store::layout::Field;
namespace record = store::layout::transaction;
inline constexpr Field kType = record::kProgramType;
inline constexpr Field kName = record::kName;
inline constexpr Field kPsb = record::kPsb;
inline constexpr Field kProgram = record::kProgram;
inline constexpr Field kLimit = record::kProcessingLimit;
inline constexpr Field kSpa = record::kSpaSize;
inline constexpr Field kSegments = record::kMaxSegments;

// Right-aligned with leading zeros; callers keep values within the field. Two digits at a
// time.
inline void PutNumber(char* out, Field f, int value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  char* p = out + f.offset + f.width;
  std::size_t left = f.width;
  for (; left >= 2; left -= 2) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (left == 1) *--p = static_cast<char>('0' + v % 10);
}
}  // namespace columns

// Writes the kLineWidth columns of a transaction file line for `transaction` at `out`.
void PutTransaction(char* out, const Transaction& transaction);
// The transaction of a line (kLineWidth columns) as PutTransaction wrote it.
Transaction TransactionFromLine(std::string_view line);

// Log lines of a job: the counts and the outcome (problems: problem_log.h).
void LogCounts(Log& log, const Counts& counts, bool import);
void LogOutcome(Log& log, bool ok);

}  // namespace imsrt::stage1
