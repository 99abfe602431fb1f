// stage1_internal.h - helpers shared by the stage 1 jobs inside the library.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "stage1.h"

namespace imsrt::stage1 {

// An IMS name: 1-8 characters, A-Z, 0-9, @, #, $, not starting with a digit.
bool IsImsName(std::string_view name);
bool KeyedByProgram(const std::string& programType);
std::string TrimmedKey(const std::string& key);

// Names of at most 8 characters, each with the line that first used it, kept without an
// allocation per name (files of a hundred thousand transactions check every key and code).
class NameLines {
 public:
  explicit NameLines(std::size_t expected = 0) { Grow(expected * 2 + 16); }

  // Records `name` (1-8 characters; a name and the same name padded with blanks count as
  // one) at `line`. False when it is there already; then `*first` is the line that has it.
  bool Insert(std::string_view name, int line, int* first) {
    const std::uint64_t key = Pack(name);
    if ((used_ + 1) * 2 > keys_.size()) Grow(keys_.size() * 2);
    std::size_t at = Slot(key);
    while (keys_[at] != 0) {
      if (keys_[at] == key) {
        *first = lines_[at];
        return false;
      }
      at = (at + 1) & mask_;
    }
    keys_[at] = key;
    lines_[at] = line;
    ++used_;
    return true;
  }

 private:
  // The name's 8 bytes, blank padded: never 0, which marks a free slot.
  static std::uint64_t Pack(std::string_view name) {
    char bytes[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(bytes, name.data(), name.size() < 8 ? name.size() : 8);
    std::uint64_t key;
    std::memcpy(&key, bytes, 8);
    return key;
  }
  std::size_t Slot(std::uint64_t key) const {
    key ^= key >> 31;
    key *= 0xBF58476D1CE4E5B9ull;
    key ^= key >> 29;
    key *= 0x94D049BB133111EBull;
    key ^= key >> 32;
    return static_cast<std::size_t>(key) & mask_;
  }
  void Grow(std::size_t wanted) {
    std::size_t size = 16;
    while (size < wanted) size *= 2;
    std::vector<std::uint64_t> keys(size, 0);
    std::vector<int> lines(size, 0);
    keys_.swap(keys);
    lines_.swap(lines);
    mask_ = size - 1;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == 0) continue;
      std::size_t at = Slot(keys[i]);
      while (keys_[at] != 0) at = (at + 1) & mask_;
      keys_[at] = keys[i];
      lines_[at] = lines[i];
    }
  }

  std::vector<std::uint64_t> keys_;
  std::vector<int> lines_;
  std::size_t used_ = 0;
  std::size_t mask_ = 0;
};

bool ReadWholeFile(const std::string& path, std::string* content, std::string* error);
// Replaces `path` through a temporary file beside it.
bool WriteWholeFile(const std::string& path, const std::string& content, std::string* error);

// Log lines of a job: each problem, the counts and the outcome.
void LogProblem(Log& log, const Problem& problem);
void LogCounts(Log& log, const Counts& counts, bool import);
void LogOutcome(Log& log, bool ok);

}  // namespace imsrt::stage1
