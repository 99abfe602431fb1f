// hierarchy_key.cpp - building and reading hierarchy keys.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/hierarchy_key.h"

namespace imsrt::db {

int KeyPartLength(const SegmentDef& segment) {
  return 1 + segment.KeyLength() + (segment.UniqueKey() ? 0 : 8);
}

std::string_view SequenceField(const SegmentDef& segment, std::string_view data) {
  if (!segment.Keyed()) return {};
  return data.substr(static_cast<std::size_t>(segment.KeyStart() - 1), static_cast<std::size_t>(segment.KeyLength()));
}

std::string KeyPart(const SegmentDef& segment, std::string_view data, std::uint64_t twin) {
  std::string part;
  part.reserve(static_cast<std::size_t>(KeyPartLength(segment)));
  part += static_cast<char>(segment.code);
  part += SequenceField(segment, data);
  if (!segment.UniqueKey())
    for (int shift = 56; shift >= 0; shift -= 8) part += static_cast<char>((twin >> shift) & 0xFF);
  return part;
}

bool SplitKey(const DatabaseDescription& dbd, std::string_view hkey, std::vector<KeyLevel>* levels) {
  levels->clear();
  std::size_t at = 0;
  int parent = -1;
  const auto& segments = dbd.Segments();
  while (at < hkey.size()) {
    int code = static_cast<unsigned char>(hkey[at]);
    if (code < 1 || code > static_cast<int>(segments.size())) return false;
    const SegmentDef& s = segments[static_cast<std::size_t>(code - 1)];
    if (s.parent != parent) return false;
    std::size_t end = at + static_cast<std::size_t>(KeyPartLength(s));
    if (end > hkey.size()) return false;
    levels->push_back({code - 1, end});
    parent = code - 1;
    at = end;
  }
  return !levels->empty();
}

int KeySegment(const DatabaseDescription& dbd, std::string_view hkey) {
  // SplitKey's walk without keeping the levels: this is asked once per retrieval call.
  std::size_t at = 0;
  int parent = -1;
  const auto& segments = dbd.Segments();
  while (at < hkey.size()) {
    const int code = static_cast<unsigned char>(hkey[at]);
    if (code < 1 || code > static_cast<int>(segments.size())) return -1;
    const SegmentDef& s = segments[static_cast<std::size_t>(code - 1)];
    if (s.parent != parent) return -1;
    at += static_cast<std::size_t>(KeyPartLength(s));
    parent = code - 1;
  }
  return at == hkey.size() ? parent : -1;
}

std::string PrefixEnd(std::string_view prefix) {
  std::string end(prefix);
  while (!end.empty()) {
    auto last = static_cast<unsigned char>(end.back());
    if (last != 0xFF) {
      end.back() = static_cast<char>(last + 1);
      return end;
    }
    end.pop_back();
  }
  return end;
}

std::string ConcatenatedKey(const DatabaseDescription& dbd, std::string_view hkey) {
  std::vector<KeyLevel> levels;
  std::string key;
  if (!SplitKey(dbd, hkey, &levels)) return key;
  std::size_t start = 0;
  for (const KeyLevel& l : levels) {
    const SegmentDef& s = dbd.Segment(l.segment);
    key += hkey.substr(start + 1, static_cast<std::size_t>(s.KeyLength()));
    start = l.end;
  }
  return key;
}

}  // namespace imsrt::db
