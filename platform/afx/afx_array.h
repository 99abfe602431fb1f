// afx_array.h - CArray, the framework's growable array of values.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Holds elements by value. Storage grows by one eighth of the current size, at least 4 and
// at most 1024 elements at a time; new elements start value-initialised.
template <class T>
class CArray {
 public:
  int GetSize() const { return static_cast<int>(m_items.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return m_items.empty(); }
  int Add(const T& item) {
    Grow(m_items.size() + 1);
    m_items.push_back(item);
    return GetSize() - 1;
  }
  void SetSize(int n) {
    Grow(static_cast<std::size_t>(n));
    m_items.resize(static_cast<std::size_t>(n));
  }
  void RemoveAll() {
    m_items.clear();
    m_items.shrink_to_fit();
  }
  void InsertAt(int i, const T& item) {
    Grow(m_items.size() + 1);
    m_items.insert(m_items.begin() + i, item);
  }
  const T& GetAt(int i) const { return m_items[static_cast<std::size_t>(i)]; }
  T& ElementAt(int i) { return m_items[static_cast<std::size_t>(i)]; }
  void SetAt(int i, const T& item) { m_items[static_cast<std::size_t>(i)] = item; }
  const T& operator[](int i) const { return GetAt(i); }
  T& operator[](int i) { return ElementAt(i); }
  auto begin() { return m_items.begin(); }
  auto end() { return m_items.end(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  void Grow(std::size_t needed) {
    if (needed <= m_items.capacity()) return;
    std::size_t step = std::clamp<std::size_t>(m_items.size() / 8, 4, 1024);
    m_items.reserve(std::max(needed, m_items.capacity() + step));
  }
  std::vector<T> m_items;
};
