// position.cpp - a database PCB's position, parentage and hold.
#include "platform/imsrt/dli/position.h"

namespace imsrt::dli {

void Position::Cancel() {
  m_current.clear();
  m_levelsValid = false;
  m_haveParentage = false;
  m_parentage.clear();
}

void Position::Set(std::string_view hkey) {
  m_current.assign(hkey);
  m_levelsValid = false;  // split only when a level is asked for: sequential reads never ask
}

const std::vector<db::KeyLevel>& Position::Levels() const {
  if (!m_levelsValid) {
    m_levels.clear();
    db::SplitKey(*m_dbd, m_current, &m_levels);
    m_levelsValid = true;
  }
  return m_levels;
}

void Position::SetParentageAtLevel(int level) {
  const std::vector<db::KeyLevel>& levels = Levels();
  if (level < 1 || static_cast<std::size_t>(level) > levels.size()) return;
  SetParentage(std::string_view(m_current).substr(0, levels[static_cast<std::size_t>(level - 1)].end));
}

int Position::Segment() const { return m_current.empty() ? -1 : db::KeySegment(*m_dbd, m_current); }

std::string_view Position::At(std::size_t level, int segment) const {
  const std::vector<db::KeyLevel>& levels = Levels();
  if (level < levels.size() && levels[level].segment == segment) return std::string_view(m_current).substr(0, levels[level].end);
  return {};
}

const std::string& Position::WithinParentage() const {
  const bool under = m_current.size() >= m_parentage.size() && m_current.compare(0, m_parentage.size(), m_parentage) == 0;
  return under ? m_current : m_parentage;
}

}  // namespace imsrt::dli
