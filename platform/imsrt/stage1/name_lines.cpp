// name_lines.cpp - the table of names: growing it, and its memory.
// SPDX-License-Identifier: Apache-2.0
#include "name_lines.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace imsrt::stage1 {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

NameLines::Entry* NameLines::Allocate(std::size_t count, bool* mapped) {
  const std::size_t bytes = count * sizeof(Entry);
  *mapped = false;
  if (bytes >= kHugePage) {
    // Fresh anonymous memory is zero: free slots. Aligned to a huge page, the excess given back.
    void* region = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region != MAP_FAILED) {
      const auto start = reinterpret_cast<std::uintptr_t>(region);
      const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
      if (aligned > start) ::munmap(region, aligned - start);
      const std::uintptr_t end = start + bytes + kHugePage;
      if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
      ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
      *mapped = true;
      return reinterpret_cast<Entry*>(aligned);
    }
  }
  void* zeroed = std::calloc(count, sizeof(Entry));
  if (!zeroed) throw std::bad_alloc();
  return static_cast<Entry*>(zeroed);
}

void NameLines::Release(Entry* slots, std::size_t count, bool mapped) {
  if (!slots) return;
  if (mapped) {
    ::munmap(slots, count * sizeof(Entry));
  } else {
    std::free(slots);
  }
}

void NameLines::Grow(std::size_t wanted) {
  std::size_t size = 16;
  while (size < wanted) size *= 2;
  Entry* old = slots_;
  const std::size_t oldSize = size_;
  const bool oldMapped = mapped_;
  slots_ = Allocate(size, &mapped_);
  size_ = size;
  mask_ = size - 1;
  for (std::size_t i = 0; i < oldSize; ++i) {
    const Entry& entry = old[i];
    if (entry.key == 0) continue;
    std::size_t at = Slot(entry.key);
    while (slots_[at].key != 0) at = (at + 1) & mask_;
    slots_[at] = entry;
  }
  Release(old, oldSize, oldMapped);
}

}  // namespace imsrt::stage1
