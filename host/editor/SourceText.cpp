// SourceText.cpp - the edited text: line index, undo and redo, find and replace.
// SPDX-License-Identifier: Apache-2.0
#include "SourceText.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr std::size_t kNoSavePoint = static_cast<std::size_t>(-1);

// A key stroke's worth of text: one character (a UTF-8 sequence is up to four bytes), no
// line break. Runs of these form one undo step; anything larger (a paste) is its own.
bool IsKeystroke(std::string_view text) {
  return !text.empty() && text.size() <= 4 && text.find('\n') == std::string_view::npos;
}

bool IsWordChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || c == '@' || u >= 0x80;
}

char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

SourceText::SourceText(std::string text) { Reset(std::move(text)); }

void SourceText::Reset(std::string text) {
  m_text = std::move(text);
  m_steps.clear();
  m_done = 0;
  m_savePoint = 0;
  m_mergeable = false;
  m_linesValid = false;
  ++m_revision;
}

void SourceText::IndexLines() const {
  if (m_linesValid) return;
  m_lineStarts.clear();
  m_lineStarts.push_back(0);
  for (std::size_t i = 0; i < m_text.size(); ++i)
    if (m_text[i] == '\n') m_lineStarts.push_back(i + 1);
  m_linesValid = true;
}

int SourceText::LineCount() const {
  IndexLines();
  return static_cast<int>(m_lineStarts.size());
}

std::size_t SourceText::LineStart(int line) const {
  IndexLines();
  line = std::clamp(line, 0, static_cast<int>(m_lineStarts.size()) - 1);
  return m_lineStarts[static_cast<std::size_t>(line)];
}

std::string_view SourceText::Line(int line) const {
  if (line < 0 || line >= LineCount()) return {};
  std::size_t start = LineStart(line);
  std::size_t end = line + 1 < LineCount() ? LineStart(line + 1) - 1 : m_text.size();
  std::string_view view(m_text);
  std::string_view text = view.substr(start, end - start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

int SourceText::LineOf(std::size_t offset) const {
  IndexLines();
  offset = std::min(offset, m_text.size());
  auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
  return static_cast<int>(it - m_lineStarts.begin()) - 1;
}

std::size_t SourceText::OffsetOf(int line, int column) const {
  line = std::clamp(line, 0, LineCount() - 1);
  std::size_t start = LineStart(line);
  std::size_t length = Line(line).size();
  return start + static_cast<std::size_t>(std::clamp(column, 0, static_cast<int>(length)));
}

void SourceText::Apply(std::size_t offset, std::size_t length, std::string_view insert) {
  // The line index follows the edit (the starts after it move by the change in length): a key
  // typed in a deck of a million lines reads none of the rest of the text again.
  if (m_linesValid) {
    auto first = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    auto last = std::upper_bound(first, m_lineStarts.end(), offset + length);
    const std::size_t grown = insert.size(), shrunk = length;
    for (auto it = last; it != m_lineStarts.end(); ++it) *it = *it - shrunk + grown;
    std::vector<std::size_t> added;
    for (std::size_t i = 0; i < insert.size(); ++i)
      if (insert[i] == '\n') added.push_back(offset + i + 1);
    first = m_lineStarts.erase(first, last);
    m_lineStarts.insert(first, added.begin(), added.end());
  }
  m_text.replace(offset, length, insert);
  ++m_revision;
}

bool SourceText::Replace(std::size_t offset, std::size_t length, std::string_view insert, bool newStep) {
  if (offset > m_text.size() || length > m_text.size() - offset) return false;
  if (length == 0 && insert.empty()) return true;
  Edit edit{offset, m_text.substr(offset, length), std::string(insert)};
  // Steps that were undone cannot be redone after a new edit; a save point among them is lost.
  if (m_done < m_steps.size()) {
    m_steps.resize(m_done);
    if (m_savePoint > m_done) m_savePoint = kNoSavePoint;
    m_mergeable = false;
  }
  bool merged = false;
  if (!newStep && m_mergeable && m_done == m_steps.size() && m_done > 0 && m_done != m_savePoint &&
      m_steps.back().edits.size() == 1) {
    Edit& last = m_steps.back().edits.front();
    if (edit.removed.empty() && IsKeystroke(edit.inserted) && !last.inserted.empty() &&
        offset == last.offset + last.inserted.size()) {
      last.inserted += edit.inserted;  // typing on (also after typing over a selection)
      merged = true;
    } else if (edit.inserted.empty() && IsKeystroke(edit.removed) && last.inserted.empty()) {
      if (offset + length == last.offset) {  // backspace
        last.removed.insert(0, edit.removed);
        last.offset = offset;
        merged = true;
      } else if (offset == last.offset) {  // delete forward
        last.removed += edit.removed;
        merged = true;
      }
    }
  }
  if (!merged) {
    m_steps.push_back(Step{{edit}});
    ++m_done;
  }
  // Typing (a key stroke, also over a selection) or deleting key by key can go on in this step.
  m_mergeable = IsKeystroke(edit.inserted) || (edit.inserted.empty() && IsKeystroke(edit.removed));
  Apply(offset, length, insert);
  return true;
}

std::optional<std::size_t> SourceText::Undo() {
  if (!CanUndo()) return std::nullopt;
  const Step& step = m_steps[--m_done];
  std::size_t caret = 0;
  for (auto it = step.edits.rbegin(); it != step.edits.rend(); ++it) {
    Apply(it->offset, it->inserted.size(), it->removed);
    caret = it->offset + it->removed.size();
  }
  m_mergeable = false;
  return caret;
}

std::optional<std::size_t> SourceText::Redo() {
  if (!CanRedo()) return std::nullopt;
  const Step& step = m_steps[m_done++];
  std::size_t caret = 0;
  for (const Edit& e : step.edits) {
    Apply(e.offset, e.removed.size(), e.inserted);
    caret = e.offset + e.inserted.size();
  }
  m_mergeable = false;
  return caret;
}

bool SourceText::WordBoundaryAt(std::size_t offset, std::size_t length) const {
  bool before = offset == 0 || !IsWordChar(m_text[offset - 1]);
  bool after = offset + length >= m_text.size() || !IsWordChar(m_text[offset + length]);
  return before && after;
}

bool SourceText::MatchesAt(std::string_view what, std::size_t offset, std::size_t length,
                           const FindOptions& options) const {
  if (what.empty() || length != what.size() || offset > m_text.size() || length > m_text.size() - offset) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char a = m_text[offset + i], b = what[i];
    if (options.matchCase ? a != b : Fold(a) != Fold(b)) return false;
  }
  return !options.wholeWord || WordBoundaryAt(offset, length);
}

std::optional<std::size_t> SourceText::Find(std::string_view what, std::size_t from, const FindOptions& options) const {
  if (what.empty() || what.size() > m_text.size()) return std::nullopt;
  const std::size_t last = m_text.size() - what.size();
  from = std::min(from, m_text.size());
  auto scan = [&](std::size_t begin, std::size_t end) -> std::optional<std::size_t> {
    // [begin, end] are candidate starts, walked in the search direction.
    if (begin > end) return std::nullopt;
    if (!options.backwards) {
      for (std::size_t i = begin; i <= end; ++i)
        if (MatchesAt(what, i, what.size(), options)) return i;
    } else {
      for (std::size_t i = end + 1; i-- > begin;)
        if (MatchesAt(what, i, what.size(), options)) return i;
    }
    return std::nullopt;
  };
  if (!options.backwards) {
    if (auto hit = from <= last ? scan(from, last) : std::nullopt) return hit;
    if (options.wrap && from > 0) return scan(0, std::min(from - 1, last));
  } else {
    // A match that ends at or before `from`.
    if (from >= what.size())
      if (auto hit = scan(0, std::min(from - what.size(), last))) return hit;
    if (options.wrap) return scan(from >= what.size() ? from - what.size() + 1 : 0, last);
  }
  return std::nullopt;
}

int SourceText::ReplaceAll(std::string_view what, std::string_view with, const FindOptions& options) {
  if (what.empty()) return 0;
  std::vector<std::size_t> hits;
  FindOptions forward = options;
  forward.backwards = false;
  forward.wrap = false;
  for (std::size_t at = 0; at + what.size() <= m_text.size();) {
    auto hit = Find(what, at, forward);
    if (!hit) break;
    hits.push_back(*hit);
    at = *hit + what.size();
  }
  if (hits.empty()) return 0;
  if (m_done < m_steps.size()) {
    m_steps.resize(m_done);
    if (m_savePoint > m_done) m_savePoint = kNoSavePoint;
  }
  Step step;
  // From the last match back, so that the offsets of the earlier ones stay right.
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    step.edits.push_back(Edit{*it, m_text.substr(*it, what.size()), std::string(with)});
    Apply(*it, what.size(), with);
  }
  m_steps.push_back(std::move(step));
  ++m_done;
  m_mergeable = false;
  return static_cast<int>(hits.size());
}
