// ImsEntryArray.h - CImsEntryArray, the collection a catalog category is loaded into: entries by
// value and by index, in blocks that never move, so that a list of a million entries grows
// without copying what it holds and a reference to an entry stays valid while it grows.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

template <class T>
class CImsEntryArray {
  // Entries per block (a power of two); a block is allocated when the first entry of it is added.
  static constexpr int kBlockShift = 15;
  static constexpr int kBlockSize = 1 << kBlockShift;
  // Blocks start on a huge page, and every block after the first asks for huge pages: a
  // million entries are then written into some fifty pages instead of some 25,000, each of
  // which the first load in a process would fault in one at a time. A short list stays in
  // its first block's small pages.
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kAlignment = alignof(T) > kHugePage ? alignof(T) : kHugePage;

 public:
  CImsEntryArray() = default;
  CImsEntryArray(const CImsEntryArray& other) { *this = other; }
  CImsEntryArray& operator=(const CImsEntryArray& other) {
    if (this == &other) return *this;
    RemoveAll();
    for (int i = 0; i < other.GetSize(); ++i) Add(other[i]);
    return *this;
  }
  ~CImsEntryArray() { RemoveAll(); }

  int GetSize() const { return m_size; }
  int GetCount() const { return m_size; }
  int GetUpperBound() const { return m_size - 1; }
  bool IsEmpty() const { return m_size == 0; }

  // A new entry at the end, value-initialised, and a reference to it.
  T& AddNew() {
    if ((m_size >> kBlockShift) == static_cast<int>(m_blocks.size())) {
      void* block = ::operator new(sizeof(T) * kBlockSize, std::align_val_t(kAlignment));
      if (!m_blocks.empty()) madvise(block, sizeof(T) * kBlockSize / kHugePage * kHugePage, MADV_HUGEPAGE);
      m_blocks.emplace_back(static_cast<T*>(block));
    }
    T* slot = &Slot(m_size);
    new (slot) T();
    ++m_size;
    return *slot;
  }
  int Add(const T& item) {
    AddNew() = item;
    return m_size - 1;
  }
  // Grows with value-initialised entries or drops entries from the end; the blocks stay for
  // a reload that fills them again.
  void SetSize(int n) {
    while (m_size > n) Slot(--m_size).~T();
    while (m_size < n) AddNew();
  }
  void RemoveAll() {
    SetSize(0);
    m_blocks.clear();
  }

  const T& GetAt(int i) const { return Slot(i); }
  T& ElementAt(int i) { return Slot(i); }
  void SetAt(int i, const T& item) { Slot(i) = item; }
  const T& operator[](int i) const { return Slot(i); }
  T& operator[](int i) { return Slot(i); }

  template <class Array, class Value>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;
    Iterator(Array* array, int index) : m_array(array), m_index(index) {}
    reference operator*() const { return (*m_array)[m_index]; }
    pointer operator->() const { return &(*m_array)[m_index]; }
    Iterator& operator++() {
      ++m_index;
      return *this;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_index == b.m_index; }

   private:
    Array* m_array;
    int m_index;
  };
  auto begin() { return Iterator<CImsEntryArray, T>(this, 0); }
  auto end() { return Iterator<CImsEntryArray, T>(this, m_size); }
  auto begin() const { return Iterator<const CImsEntryArray, const T>(this, 0); }
  auto end() const { return Iterator<const CImsEntryArray, const T>(this, m_size); }

 private:
  struct FreeBlock {
    void operator()(T* block) const { ::operator delete(block, std::align_val_t(kAlignment)); }
  };
  T& Slot(int i) const { return m_blocks[static_cast<std::size_t>(i >> kBlockShift)].get()[i & (kBlockSize - 1)]; }

  std::vector<std::unique_ptr<T, FreeBlock>> m_blocks;
  int m_size = 0;
};
