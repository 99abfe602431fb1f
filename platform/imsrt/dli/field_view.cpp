// field_view.cpp - a segment through its PCB's sensitive fields.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/field_view.h"

#include <algorithm>
#include <cstring>

namespace imsrt::dli {

bool FieldView::Build(const db::SegmentDef& segment, const std::vector<SenfldDef>& fields, std::string* error) {
  m_storedLength = static_cast<std::size_t>(segment.maxLength);
  // IBM, FIELD TYPE=: what a new segment holds where the program gives nothing.
  m_filled.assign(m_storedLength, '\0');
  for (const db::FieldDef& f : segment.fields) {
    const std::size_t at = static_cast<std::size_t>(f.start - 1), n = static_cast<std::size_t>(f.length);
    if (at + n > m_storedLength) continue;
    if (f.type == 'C') std::memset(&m_filled[at], ' ', n);
    else if (f.type == 'P' && n > 0) {
      std::memset(&m_filled[at], 0, n);
      m_filled[at + n - 1] = '\x0C';
    }
  }
  for (const SenfldDef& s : fields) {
    const db::FieldDef* f = segment.FindField(s.name);
    if (!f) {
      *error = "SENFLD " + s.name + " is not a field of segment " + segment.name;
      return false;
    }
    if (s.start < 1) {
      *error = "SENFLD " + s.name + " of segment " + segment.name + " has START=" + std::to_string(s.start);
      return false;
    }
    Part p;
    p.stored = static_cast<std::size_t>(f->start - 1);
    p.view = static_cast<std::size_t>(s.start - 1);
    p.length = static_cast<std::size_t>(f->length);
    p.replace = s.replace;
    if (p.stored + p.length > m_storedLength) {
      *error = "field " + s.name + " lies outside segment " + segment.name;
      return false;
    }
    m_parts.push_back(p);
    m_length = std::max(m_length, p.view + p.length);
  }
  return true;
}

std::string FieldView::ToView(std::string_view stored) const {
  std::string view(m_length, ' ');
  for (const Part& p : m_parts)
    if (p.stored + p.length <= stored.size()) view.replace(p.view, p.length, stored.substr(p.stored, p.length));
  return view;
}

bool FieldView::FromView(const unsigned char* view, const std::string* old, std::string* stored) const {
  *stored = old ? *old : m_filled;
  stored->resize(std::max(stored->size(), m_storedLength), '\0');
  for (const Part& p : m_parts) {
    const char* from = reinterpret_cast<const char*>(view + p.view);
    if (old && !p.replace && std::memcmp(stored->data() + p.stored, from, p.length) != 0) return false;
    stored->replace(p.stored, p.length, from, p.length);
  }
  return true;
}

bool FieldView::Names(int start, int length, bool sequenceField) const {
  if (sequenceField) return true;
  for (const Part& p : m_parts)
    if (p.stored == static_cast<std::size_t>(start) && p.length == static_cast<std::size_t>(length)) return true;
  return false;
}

}  // namespace imsrt::dli
