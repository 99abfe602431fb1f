// afx_list_filter.h - the filter of a report list: which rows hold every word of the filter
// text in one of their cells (case ignored), as an index of row numbers over the list's own
// rows. The rows' texts come from the list as it shows them (for a list with a text
// callback, from its owner's entries), folded once into a search index that lives until the
// rows change; a refilter can run in slices so that typing does not stall a long list.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ListRowFilter {
 public:
  // Appends the texts of row `row`'s cells to `out`, each followed by '\x1f'.
  using RowText = std::function<void(int row, std::string* out)>;

  // A new filter text: the rows are filtered again (by Step). Blanks separate its words.
  void SetText(const std::string& text);
  const std::string& Text() const { return m_text; }
  bool Active() const { return !m_terms.empty(); }

  // The rows were inserted, deleted or changed: the index and the result are stale.
  void RowsChanged();
  // The rows were put in `order` (element i is the old position of new row i).
  void RowsReordered(const std::vector<int>& order);

  // Whether the result is the one of the text and the rows as they are now.
  bool Current() const { return m_current; }
  // Whether an earlier result still stands for the rows (while a refilter runs).
  bool HasResult() const { return m_resultValid; }
  // Runs the refilter over at most `budget` rows (0: to the end); true once the result is
  // current. `rows` is the list's row count.
  bool Step(int rows, const RowText& text, int budget);

  // Builds the search index for at most `budget` more rows (0: all), before any filter text
  // is typed; true when every row is in it.
  bool Prepare(int rows, const RowText& text, int budget);

  // The rows the filter lets through, in row order (the current or the last valid result).
  const std::vector<int>& Visible() const { return m_visible; }
  // The position of `row` among the visible rows, or -1 when it is hidden.
  int PositionOf(int row) const;

  // Bytes the search index takes (for the benchmark's report).
  std::size_t IndexBytes() const { return m_blob.capacity() + m_spans.capacity() * sizeof(Span); }

 private:
  struct Span {
    std::uint64_t offset : 40;
    std::uint64_t length : 24;
  };
  void Index(int rows, const RowText& text, int upTo);
  bool Matches(int row) const;
  void Restart();

  std::string m_text;
  std::vector<std::string> m_terms;   // folded words of the text
  std::vector<std::string> m_resultTerms;  // the words the committed result is for

  std::string m_blob;             // the folded texts of the indexed rows
  std::vector<Span> m_spans;      // per row: where its text is in the blob
  int m_indexed = 0;              // rows [0, m_indexed) are in the index

  std::vector<int> m_visible;     // the committed result
  bool m_resultValid = false;     // it is for the rows as they are
  bool m_current = true;          // it is for the rows and the text as they are

  // The refilter under way.
  bool m_refine = false;          // it looks only at the rows the last result let through
  std::vector<int> m_candidates;  // for a refine
  std::size_t m_progress = 0;
  std::vector<int> m_next;
};
