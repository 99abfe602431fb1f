// ssa.cpp - reading and evaluating segment search arguments.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/ssa.h"

#include <cstring>

namespace imsrt::dli {

namespace {

std::string Trim(const unsigned char* bytes, std::size_t length) {
  std::string s(reinterpret_cast<const char*>(bytes), length);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The two-byte operator forms IMS accepts: symbols in either order with a blank, or letters.
bool ReadRelation(const unsigned char* op, Relation* relation) {
  const char a = static_cast<char>(op[0]), b = static_cast<char>(op[1]);
  auto is = [&](const char* form) { return a == form[0] && b == form[1]; };
  auto isNot = [](char c) { return c == '!' || c == '^' || static_cast<unsigned char>(c) == 0xAC; };
  if (is("= ") || is(" =") || is("EQ")) *relation = Relation::Equal;
  else if (is(">=") || is("=>") || is("GE")) *relation = Relation::GreaterEqual;
  else if (is("<=") || is("=<") || is("LE")) *relation = Relation::LessEqual;
  else if (is("> ") || is(" >") || is("GT")) *relation = Relation::Greater;
  else if (is("< ") || is(" <") || is("LT")) *relation = Relation::Less;
  else if ((isNot(a) && b == '=') || (a == '=' && isNot(b)) || is("NE")) *relation = Relation::NotEqual;
  else return false;
  return true;
}

bool Compare(int order, Relation relation) {
  switch (relation) {
    case Relation::Equal: return order == 0;
    case Relation::GreaterEqual: return order >= 0;
    case Relation::LessEqual: return order <= 0;
    case Relation::Greater: return order > 0;
    case Relation::Less: return order < 0;
    case Relation::NotEqual: return order != 0;
  }
  return false;
}

}  // namespace

bool Ssa::Matches(const std::string& data) const {
  if (qualifications.empty()) return true;
  bool set = true;  // the AND-set being read
  for (const Qualification& q : qualifications) {
    if (set) {
      const std::size_t start = static_cast<std::size_t>(q.start);
      if (data.size() < start + static_cast<std::size_t>(q.length)) {
        set = false;  // a short variable-length segment does not hold the field
      } else {
        int order = std::memcmp(data.data() + start, q.value.data(), static_cast<std::size_t>(q.length));
        set = Compare(order, q.relation);
      }
    }
    if (q.orNext) {
      if (set) return true;
      set = true;
    }
  }
  return set;
}

std::string ParseSsa(const unsigned char* bytes, std::size_t limit, const db::DatabaseDescription& dbd,
                     const std::vector<bool>& sensitive, Ssa* ssa) {
  *ssa = Ssa{};
  if (limit < 9) return "AJ";
  const std::string name = Trim(bytes, 8);
  const int segment = dbd.Find(name);
  if (segment < 0 || !sensitive[static_cast<std::size_t>(segment)]) return "AC";
  ssa->segment = segment;
  const db::SegmentDef& def = dbd.Segment(segment);
  std::size_t at = 8;
  if (bytes[at] == '*') {
    ++at;
    for (;;) {
      // A run of command codes longer than all of them together is no SSA.
      if (at >= limit || at > 8 + 1 + 20) return "AJ";
      const char c = static_cast<char>(bytes[at]);
      if (c == ' ' || c == '(') break;
      if (c == 'Q') {  // enqueue: a class letter follows, nothing to do here
        at += 2;
        continue;
      }
      if (c == '\0' || std::strchr("CDFLNPUV-", c) == nullptr) return "AJ";  // subset pointers belong to DEDBs
      if (c != '-') ssa->commandCodes += c;
      ++at;
    }
  }
  if (bytes[at] == ' ') {
    if (ssa->Has('C')) return "AJ";
    ssa->length = at + 1;
    return "";
  }
  if (bytes[at] != '(') return "AJ";
  ++at;
  if (ssa->Has('C')) {
    // The concatenated key of the segment: every keyed level of its path.
    std::size_t keyLength = 0;
    for (int i = segment; i >= 0; i = dbd.Segment(i).parent) keyLength += static_cast<std::size_t>(dbd.Segment(i).KeyLength());
    if (at + keyLength >= limit || bytes[at + keyLength] != ')') return "AJ";
    ssa->keyed = true;
    ssa->concatenatedKey.assign(reinterpret_cast<const char*>(bytes + at), keyLength);
    ssa->keyAt = at;
    ssa->length = at + keyLength + 1;
    return "";
  }
  for (;;) {
    if (at + 10 > limit) return "AJ";
    const std::string fieldName = Trim(bytes + at, 8);
    const db::FieldDef* field = def.FindField(fieldName);
    if (!field) return "AK";
    Qualification q;
    q.start = field->start - 1;
    q.length = field->length;
    // A field that starts the key (a view's XDFLD with SUBSEQ= bytes after it) is searched by
    // key as the key is: its bytes are the key's first.
    q.sequenceField = field->sequence == 'U' || field->sequence == 'M' || field->sequence == 'P';
    if (!ReadRelation(bytes + at + 8, &q.relation)) return "AJ";
    at += 10;
    const std::size_t end = at + static_cast<std::size_t>(q.length);
    if (end >= limit) return "AJ";
    q.value.assign(reinterpret_cast<const char*>(bytes + at), static_cast<std::size_t>(q.length));
    q.valueAt = at;
    at = end;
    const char next = static_cast<char>(bytes[at]);
    ++at;
    if (next == ')') {
      ssa->qualifications.push_back(std::move(q));
      ssa->length = at;
      return "";
    }
    if (next == '+' || next == '|') q.orNext = true;
    else if (next != '*' && next != '&') return "AJ";  // '#' joins index searches only
    ssa->qualifications.push_back(std::move(q));
    if (ssa->qualifications.size() >= 1024) return "AJ";
  }
}

void AppendShownSsa(std::string* out, const unsigned char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) *out += bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '.';
}

}  // namespace imsrt::dli
