// position.cpp - a database PCB's position, parentage and hold.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/position.h"

namespace imsrt::dli {

namespace {

bool Under(std::string_view key, std::string_view prefix) {
  return key.size() >= prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

Position::Position(const db::DatabaseDescription& dbd, bool multiple) : m_dbd(&dbd), m_multiple(multiple) {
  if (m_multiple) m_byType.resize(dbd.Segments().size());
}

void Position::Cancel() {
  m_current.clear();
  m_segment = -1;
  m_pathIsCurrent = true;
  m_levelsValid = false;
  CancelParentage();
  for (std::string& p : m_byType) p.clear();
}

void Position::SetAfterFailure(std::string_view path, std::string_view resume) {
  m_current.assign(resume);
  m_path.assign(path);
  m_pathIsCurrent = false;
  m_segment = -2;
  m_levelsValid = false;
  if (m_multiple) KeepTypes();
}

const std::vector<db::KeyLevel>& Position::Levels() const {
  if (!m_levelsValid) {
    m_levels.clear();
    db::SplitKey(*m_dbd, Path(), &m_levels);
    m_levelsValid = true;
  }
  return m_levels;
}

// POS=M: the new path is each of its types' position; another type keeps its own only while
// it lies under the new path's segment of its deepest ancestor type on that path.
void Position::KeepTypes() {
  const std::vector<db::KeyLevel>& levels = Levels();
  const std::string& path = Path();
  if (levels.empty()) {  // before the first root: no type has a position
    for (std::string& own : m_byType) own.clear();
    return;
  }
  for (const db::KeyLevel& l : levels) m_byType[static_cast<std::size_t>(l.segment)] = path.substr(0, l.end);
  for (std::size_t t = 0; t < m_byType.size(); ++t) {
    std::string& own = m_byType[t];
    if (own.empty()) continue;
    int ancestor = m_dbd->Segment(static_cast<int>(t)).parent;
    if (ancestor < 0) continue;  // a root: the next one is found from any
    bool kept = false;
    for (; ancestor >= 0; ancestor = m_dbd->Segment(ancestor).parent) {
      const std::size_t level = static_cast<std::size_t>(m_dbd->Segment(ancestor).level - 1);
      if (level < levels.size() && levels[level].segment == ancestor) {
        kept = Under(own, std::string_view(path).substr(0, levels[level].end));
        break;
      }
    }
    if (!kept) own.clear();
  }
}

void Position::SetParentageAtLevel(int level) {
  const std::vector<db::KeyLevel>& levels = Levels();
  if (level < 1 || static_cast<std::size_t>(level) > levels.size()) return;
  SetParentage(std::string_view(Path()).substr(0, levels[static_cast<std::size_t>(level - 1)].end));
}

int Position::FindSegment() const {
  if (m_pathIsCurrent) return m_segment = m_current.empty() ? -1 : db::KeySegment(*m_dbd, m_current);
  const std::vector<db::KeyLevel>& levels = Levels();
  return m_segment = levels.empty() ? -1 : levels.back().segment;
}

std::string_view Position::At(std::size_t level, int segment) const {
  if (m_multiple) {
    std::string_view own = OfType(segment);
    if (!own.empty()) return own;
  }
  const std::vector<db::KeyLevel>& levels = Levels();
  if (level < levels.size() && levels[level].segment == segment) return std::string_view(Path()).substr(0, levels[level].end);
  return {};
}

std::string_view Position::OfType(int segment) const {
  if (!m_multiple || segment < 0 || static_cast<std::size_t>(segment) >= m_byType.size()) return {};
  return m_byType[static_cast<std::size_t>(segment)];
}

const std::string& Position::WithinParentage() const {
  return Under(m_current, m_parentage) ? m_current : m_parentage;
}

}  // namespace imsrt::dli
