// SourceText.h - the text of a source being edited: lines over one UTF-8 buffer, edits with
// undo and redo (typing runs grouped), a save point, and find and replace.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FindOptions {
  bool matchCase = false;
  bool wholeWord = false;
  bool backwards = false;
  bool wrap = true;  // past the end (or the start) the search goes on from the other end
};

class SourceText {
 public:
  SourceText() = default;
  explicit SourceText(std::string text);

  // Replaces everything, forgetting the undo history; the new text is the save point.
  void Reset(std::string text);
  const std::string& Text() const { return m_text; }
  std::size_t Size() const { return m_text.size(); }

  // Lines count from 0; a text ending in a line break has an empty last line after it.
  int LineCount() const;
  std::string_view Line(int line) const;  // without its line break
  std::size_t LineStart(int line) const;  // clamped to the line range
  int LineOf(std::size_t offset) const;
  int ColumnOf(std::size_t offset) const { return static_cast<int>(offset - LineStart(LineOf(offset))); }
  // The offset of (line, column), both clamped to the text.
  std::size_t OffsetOf(int line, int column) const;

  // Replaces `length` bytes at `offset` with `insert`; false (nothing changed) when the range
  // is outside the text. Consecutive typing (single inserts one after the other, or deletes
  // backwards) is one undo step unless `newStep` is set.
  bool Replace(std::size_t offset, std::size_t length, std::string_view insert, bool newStep = false);
  // Ends the current typing run, so that the next edit starts an undo step of its own.
  void CloseStep() { m_mergeable = false; }

  bool CanUndo() const { return m_done > 0; }
  bool CanRedo() const { return m_done < m_steps.size(); }
  // Undoes or redoes one step; answers the offset where the caret belongs afterwards.
  std::optional<std::size_t> Undo();
  std::optional<std::size_t> Redo();

  // Modified: the text differs in history from the save point.
  bool IsModified() const { return m_done != m_savePoint; }
  void SetSavePoint() {
    m_savePoint = m_done;
    m_mergeable = false;
  }
  // A counter that grows with every change of the text, to tell views what they have seen.
  unsigned long Revision() const { return m_revision; }

  // The next match of `what` from `from` (backwards: the last one that ends at or before it).
  std::optional<std::size_t> Find(std::string_view what, std::size_t from, const FindOptions& options) const;
  // Whether the `length` bytes at `offset` are a match of `what` as the options say.
  bool MatchesAt(std::string_view what, std::size_t offset, std::size_t length, const FindOptions& options) const;
  // Replaces every match; one undo step; answers how many were replaced.
  int ReplaceAll(std::string_view what, std::string_view with, const FindOptions& options);

 private:
  struct Edit {
    std::size_t offset = 0;
    std::string removed;
    std::string inserted;
  };
  struct Step {
    std::vector<Edit> edits;  // applied in order
  };
  void Apply(std::size_t offset, std::size_t length, std::string_view insert);
  void IndexLines() const;
  bool WordBoundaryAt(std::size_t offset, std::size_t length) const;

  std::string m_text;
  mutable std::vector<std::size_t> m_lineStarts;
  mutable bool m_linesValid = false;
  std::vector<Step> m_steps;
  std::size_t m_done = 0;       // steps applied; those after it can be redone
  std::size_t m_savePoint = 0;  // m_done when the text was saved (SIZE_MAX: never reachable)
  bool m_mergeable = false;     // the last step is a typing run the next edit may join
  unsigned long m_revision = 0;
};
