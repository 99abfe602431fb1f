// twin_rules.cpp - the place of a new twin without a unique key, by its segment's RULES=.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/twin_rules.h"

#include <cstdint>

#include "platform/imsrt/db/hierarchy_key.h"

namespace imsrt::dli {
namespace {

constexpr std::size_t kTwinBytes = 8;  // the twin number at the end of a key part

std::uint64_t TwinNumber(std::string_view twinKey) {
  std::uint64_t n = 0;
  for (std::size_t i = twinKey.size() - kTwinBytes; i < twinKey.size(); ++i) n = (n << 8) | static_cast<unsigned char>(twinKey[i]);
  return n;
}

std::string WithTwin(std::string_view prefix, std::uint64_t n) {
  std::string key(prefix);
  for (int shift = 56; shift >= 0; shift -= 8) key += static_cast<char>((n >> shift) & 0xFF);
  return key;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

char TwinRule(const db::SegmentDef& segment, bool f, bool l) {
  if (segment.UniqueKey()) return 'L';
  if (f) return 'F';
  if (l) return 'L';
  return segment.twinRule;
}

bool PlaceTwin(db::Database& db, const db::DatabaseDescription& dbd, const std::string& parentKey, int segment,
               std::string_view data, char rule, std::string_view position, TwinPlace* place, std::string* error) {
  *place = {};
  if (rule == 'L') return true;
  // The twins of equal key share the key part but for its twin number.
  const std::string part = db::KeyPart(dbd.Segment(segment), data, 0);
  const std::string prefix = parentKey + part.substr(0, part.size() - kTwinBytes);
  std::vector<std::string> twins;
  db::StoredSegment s;
  for (std::string at = prefix; db.First(at, &s, error) && StartsWith(s.hkey, prefix);) {
    twins.push_back(s.hkey.substr(0, prefix.size() + kTwinBytes));
    at = db::PrefixEnd(twins.back());  // over its dependents
  }
  if (!error->empty()) return false;
  if (twins.empty()) return true;
  std::size_t before = 0;  // FIRST, and HERE without a position on one of these twins
  if (rule == 'H' && position.size() >= prefix.size() + kTwinBytes && StartsWith(position, prefix)) {
    const std::string_view here = position.substr(0, prefix.size() + kTwinBytes);
    for (std::size_t i = 0; i < twins.size(); ++i)
      if (twins[i] == here) before = i;
  }
  const std::uint64_t next = TwinNumber(twins[before]), previous = before > 0 ? TwinNumber(twins[before - 1]) : 0;
  if (next - previous >= 2) {
    place->key = WithTwin(prefix, previous + (next - previous) / 2);
    return true;
  }
  place->key = WithTwin(prefix, db.NextTwin());
  place->moving.assign(twins.begin() + static_cast<long>(before), twins.end());
  return true;
}

bool MoveTwins(db::Database& db, const std::vector<std::string>& twins, std::vector<MovedSegment>* moved,
               std::string* error) {
  for (const std::string& twin : twins) {
    const std::string renumbered = WithTwin(std::string_view(twin).substr(0, twin.size() - kTwinBytes), db.NextTwin());
    auto cursor = db.Scan(twin, false, error);
    if (!cursor) return false;
    db::StoredSegment s;
    while (cursor->Next(&s, error) && StartsWith(s.hkey, twin))
      moved->push_back({s, renumbered + s.hkey.substr(twin.size())});
    if (!error->empty()) return false;
  }
  return true;
}

}  // namespace imsrt::dli
