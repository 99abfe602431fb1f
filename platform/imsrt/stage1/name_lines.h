// name_lines.h - names of at most 8 characters with the lines that first used them: the
// duplicate checks of the stage 1 extract and of the transaction file.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace imsrt::stage1 {

// Names of at most 8 characters, each with the line that first used it, kept without an
// allocation per name (files of a hundred thousand transactions check every key and code).
// A name may be recorded once for each of two kinds (0 and 1), which are told apart; both
// kinds of one name share one slot, so the second look-up finds it in the cache.
class NameLines {
 public:
  // Sized for `expected` names at half full: a power of two of slots, so that the largest
  // start (2^20 names) takes 2^21 slots and not twice that.
  explicit NameLines(std::size_t expected = 0) { Grow(expected * 2); }
  ~NameLines() { Release(slots_, size_, mapped_); }
  NameLines(const NameLines&) = delete;
  NameLines& operator=(const NameLines&) = delete;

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
    if ((used_ + 1) * 2 > size_) Grow(size_ * 2);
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
  void Grow(std::size_t wanted);
  // A table of `count` free slots: a large one in huge pages, which the probes of a table of a
  // million names reach with far fewer misses of the address cache.
  static Entry* Allocate(std::size_t count, bool* mapped);
  static void Release(Entry* slots, std::size_t count, bool mapped);

  Entry* slots_ = nullptr;
  bool mapped_ = false;  // slots_ is a mapping of its own (else from calloc)
  std::size_t size_ = 0;
  std::size_t used_ = 0;
  std::size_t mask_ = 0;
};

}  // namespace imsrt::stage1
