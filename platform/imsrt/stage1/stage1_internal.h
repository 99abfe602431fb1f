// stage1_internal.h - helpers shared by the stage 1 jobs inside the library.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Names of at most 8 characters, each with the line that first used it, kept without an
// allocation per name (files of a hundred thousand transactions check every key and code).
// A name may be recorded once for each of two kinds (0 and 1), which are told apart; both
// kinds of one name share one slot, so the second look-up finds it in the cache.
class NameLines {
 public:
  explicit NameLines(std::size_t expected = 0) { Grow(expected * 2 + 16); }

  // Records `name` (1-8 characters; a name and the same name padded with blanks count as
  // one) of `kind` at `line`. False when it is there already; then `*first` is the line
  // that has it.
  bool Insert(std::string_view name, unsigned kind, int line, int* first) {
    int* lines = Lines(name);
    if (lines[kind] != 0) {
      *first = lines[kind];
      return false;
    }
    lines[kind] = line;
    return true;
  }

  // The lines recorded for `name`, one per kind (0: none yet), to read and set.
  int* Lines(std::string_view name) { return LinesOfKey(Pack(name)); }
  // The same for a name already as its 8 bytes, blank padded.
  int* Lines(const char (&padded)[8]) {
    std::uint64_t key;
    std::memcpy(&key, padded, 8);
    return LinesOfKey(key);
  }

 private:
  int* LinesOfKey(std::uint64_t key) {
    if ((used_ + 1) * 2 > slots_.size()) Grow(slots_.size() * 2);
    std::size_t at = Slot(key);
    while (slots_[at].key != 0 && slots_[at].key != key) at = (at + 1) & mask_;
    Entry& entry = slots_[at];
    if (entry.key == 0) {
      entry.key = key;
      ++used_;
    }
    return entry.line;
  }

  struct Entry {
    std::uint64_t key;  // 0: free
    int line[2];        // per kind; 0: not recorded
  };

  // The name's 8 bytes, blank padded: never 0, which marks a free slot.
  static std::uint64_t Pack(std::string_view name) {
    char bytes[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(bytes, name.data(), name.size() < 8 ? name.size() : 8);
    std::uint64_t key;
    std::memcpy(&key, bytes, 8);
    return key;
  }
  // The first six characters are mixed; the last two are added as they are, so that names
  // numbered in sequence (as decks name their transactions) sit side by side in the table
  // and a run of them costs few cache misses.
  std::size_t Slot(std::uint64_t key) const {
    std::uint64_t head = key & 0x0000FFFFFFFFFFFFull;
    const std::uint64_t tail = ((key >> 48) & 0xFF) << 8 | (key >> 56);
    head ^= head >> 31;
    head *= 0xBF58476D1CE4E5B9ull;
    head ^= head >> 29;
    head *= 0x94D049BB133111EBull;
    head ^= head >> 32;
    return static_cast<std::size_t>(head + tail) & mask_;
  }
  void Grow(std::size_t wanted) {
    std::size_t size = 16;
    while (size < wanted) size *= 2;
    std::vector<Entry> old(size, Entry{0, {0, 0}});
    slots_.swap(old);
    mask_ = size - 1;
    for (const Entry& entry : old) {
      if (entry.key == 0) continue;
      std::size_t at = Slot(entry.key);
      while (slots_[at].key != 0) at = (at + 1) & mask_;
      slots_[at] = entry;
    }
  }

  std::vector<Entry> slots_;
  std::size_t used_ = 0;
  std::size_t mask_ = 0;
};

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
