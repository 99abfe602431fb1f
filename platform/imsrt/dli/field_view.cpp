// field_view.cpp - a segment through its PCB's sensitive fields.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/field_view.h"

#include <algorithm>
#include <cstring>

namespace imsrt::dli {

bool FieldView::Build(const db::SegmentDef& segment, const std::vector<SenfldDef>& fields, std::string* error) {
  m_storedLength = static_cast<std::size_t>(segment.maxLength);
  m_variable = segment.Variable();
  m_minLength = static_cast<std::size_t>(segment.minLength);
  m_keyEnd = segment.Keyed() ? static_cast<std::size_t>(segment.KeyStart() - 1 + segment.KeyLength()) : 0;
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
    p.name = s.name;
    p.type = f->type;
    if (p.stored + p.length > m_storedLength) {
      *error = "field " + s.name + " lies outside segment " + segment.name;
      return false;
    }
    if (m_variable && p.stored < 2) {
      *error = "SENFLD " + s.name + " of variable-length segment " + segment.name + " covers its length field";
      return false;
    }
    for (const Part& q : m_parts)
      if (m_variable && (p.type != 'C' || q.type != 'C') && p.stored < q.stored + q.length && q.stored < p.stored + p.length) {
        *error = "SENFLD " + q.name + " and " + s.name + " overlap in variable-length segment " + segment.name +
                 " and are not both character fields";
        return false;
      }
    m_parts.push_back(p);
    m_length = std::max(m_length, p.view + p.length);
  }
  return true;
}

std::string FieldView::Shown(const Part& p, std::string_view stored) const {
  // IBM, "Retrieving missing fields" and "partially present fields": the fill value of the
  // field's type where the segment ends before it.
  std::string shown = m_filled.substr(p.stored, p.length);
  if (stored.size() > p.stored) shown.replace(0, std::min(p.length, stored.size() - p.stored), stored.substr(p.stored, p.length));
  return shown;
}

void FieldView::PutLength(std::string* stored, std::size_t length) {
  stored->resize(length);
  (*stored)[0] = static_cast<char>((length >> 8) & 0xFF);
  (*stored)[1] = static_cast<char>(length & 0xFF);
}

std::string FieldView::ToView(std::string_view stored) const {
  std::string view(m_length, ' ');
  for (const Part& p : m_parts) {
    if (m_variable) view.replace(p.view, p.length, Shown(p, stored));
    else if (p.stored + p.length <= stored.size()) view.replace(p.view, p.length, stored.substr(p.stored, p.length));
  }
  return view;
}

bool FieldView::FromView(const unsigned char* view, const std::string* old, std::string* stored) const {
  *stored = old ? *old : m_filled;
  // A variable-length segment: its length now, and the fill values past it.
  std::size_t length = old ? std::min(old->size(), m_storedLength) : std::max(m_minLength, m_keyEnd);
  if (m_variable && stored->size() < m_storedLength) stored->append(m_filled, stored->size(), std::string::npos);
  stored->resize(std::max(stored->size(), m_storedLength), '\0');
  for (const Part& p : m_parts) {
    const char* from = reinterpret_cast<const char*>(view + p.view);
    if (old && !p.replace && std::memcmp(stored->data() + p.stored, from, p.length) != 0) return false;
    // IBM, "Inserting missing fields": an insert holds every sensitive field; "Replacing
    // missing fields": a replace lengthens the segment only for a field that changed.
    if (m_variable && p.stored + p.length > length &&
        (!old || std::memcmp(Shown(p, *old).data(), from, p.length) != 0))
      length = p.stored + p.length;
    stored->replace(p.stored, p.length, from, p.length);
  }
  if (m_variable) PutLength(stored, length);
  return true;
}

bool FieldView::Names(int start, int length, bool sequenceField) const {
  if (sequenceField) return true;
  for (const Part& p : m_parts)
    if (p.stored == static_cast<std::size_t>(start) && p.length == static_cast<std::size_t>(length)) return true;
  return false;
}

}  // namespace imsrt::dli
