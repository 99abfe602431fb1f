// afx_list_filter.cpp - the report list's filter and its search index.
// SPDX-License-Identifier: Apache-2.0
#include "afx_list_filter.h"

#include <algorithm>
#include <cstring>

namespace {
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += Fold(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Rows that hold every word of `after` are among those that hold every word of `before`
// when each word of `before` is part of a word of `after` ("cu" -> "cust", "cu" -> "cu bmp").
bool Narrows(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  if (before.empty()) return false;
  for (const std::string& b : before) {
    bool inside = false;
    for (const std::string& a : after) inside = inside || a.find(b) != std::string::npos;
    if (!inside) return false;
  }
  return true;
}
}  // namespace

void ListRowFilter::SetText(const std::string& text) {
  m_text = text;
  std::vector<std::string> terms = Words(text);
  if (terms == m_terms) return;
  m_terms = std::move(terms);
  Restart();
}

void ListRowFilter::Restart() {
  m_refine = m_resultValid && Narrows(m_resultTerms, m_terms);
  m_candidates = m_refine ? m_visible : std::vector<int>();
  m_progress = 0;
  m_next.clear();
  m_current = m_resultValid && m_resultTerms == m_terms;
}

void ListRowFilter::RowsChanged() {
  m_blob.clear();
  m_spans.clear();
  m_indexed = 0;
  m_visible.clear();
  m_resultValid = false;
  m_current = false;
  Restart();
}

void ListRowFilter::RowsReordered(const std::vector<int>& order) {
  if (m_indexed < static_cast<int>(order.size())) {
    // A partial index cannot follow the rows: it starts again.
    RowsChanged();
    return;
  }
  std::vector<Span> spans(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) spans[i] = m_spans[static_cast<std::size_t>(order[i])];
  m_spans = std::move(spans);
  if (m_resultValid) {
    // The same rows pass in their new places.
    std::vector<int> where(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) where[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    for (int& row : m_visible) row = where[static_cast<std::size_t>(row)];
    std::sort(m_visible.begin(), m_visible.end());
  }
  Restart();
}

void ListRowFilter::Index(int rows, const RowText& text, int upTo) {
  upTo = std::min(upTo, rows);
  if (m_indexed >= upTo) return;
  m_spans.resize(static_cast<std::size_t>(rows));
  std::string cells;
  for (int row = m_indexed; row < upTo; ++row) {
    cells.clear();
    text(row, &cells);
    std::size_t offset = m_blob.size();
    m_blob.resize(offset + cells.size());
    char* out = m_blob.data() + offset;
    for (std::size_t i = 0; i < cells.size(); ++i) out[i] = Fold(cells[i]);
    Span& span = m_spans[static_cast<std::size_t>(row)];
    span.offset = offset;
    span.length = std::min<std::size_t>(cells.size(), (1u << 24) - 1);
    // Once the first rows tell how long a row is, the index gets its room at once: growing
    // a large text step by step copies it again and again.
    if (row == 255 && rows > 512) m_blob.reserve(m_blob.size() / 256 * static_cast<std::size_t>(rows) * 9 / 8);
  }
  m_indexed = upTo;
}

bool ListRowFilter::Prepare(int rows, const RowText& text, int budget) {
  Index(rows, text, budget <= 0 ? rows : m_indexed + budget);
  return m_indexed >= rows;
}

bool ListRowFilter::Matches(int row) const {
  const Span& span = m_spans[static_cast<std::size_t>(row)];
  const char* text = m_blob.data() + span.offset;
  for (const std::string& term : m_terms)
    if (!memmem(text, span.length, term.data(), term.size())) return false;
  return true;
}

bool ListRowFilter::Step(int rows, const RowText& text, int budget) {
  if (m_current) return true;
  if (m_terms.empty()) {
    m_visible.clear();
    m_resultTerms.clear();
    m_resultValid = m_current = true;
    return true;
  }
  std::size_t total = m_refine ? m_candidates.size() : static_cast<std::size_t>(rows);
  std::size_t end = budget <= 0 ? total : std::min(total, m_progress + static_cast<std::size_t>(budget));
  if (!m_refine) Index(rows, text, static_cast<int>(end));
  for (; m_progress < end; ++m_progress) {
    int row = m_refine ? m_candidates[m_progress] : static_cast<int>(m_progress);
    if (Matches(row)) m_next.push_back(row);
  }
  if (m_progress < total) return false;
  m_visible = std::move(m_next);
  m_next.clear();
  m_candidates.clear();
  m_resultTerms = m_terms;
  m_resultValid = m_current = true;
  m_refine = false;
  return true;
}

int ListRowFilter::PositionOf(int row) const {
  auto it = std::lower_bound(m_visible.begin(), m_visible.end(), row);
  return it != m_visible.end() && *it == row ? static_cast<int>(it - m_visible.begin()) : -1;
}
