// hierarchy_key.h - the key that keeps a database's segments in hierarchical sequence.
//
// Each stored segment has a hierarchy key: its parent's hierarchy key followed by one part
// for the segment itself. A part is the segment code (one byte, the segment type's number in
// hierarchical order), then the sequence field's bytes for a keyed segment, then, unless the
// key is unique, an eight-byte twin number (big-endian) that grows with every insert. So the
// byte order of hierarchy keys is IMS's hierarchical sequence: a parent before its
// dependents, a parent's dependents by segment type in hierarchical order, twins in key order
// (unique keys) or insert order (duplicate keys, no key), each twin followed by its own
// dependents.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database_description.h"

namespace imsrt::db {

// Bytes of one segment type's part of a hierarchy key.
int KeyPartLength(const SegmentDef& segment);

// The sequence field's bytes of a segment's data (empty for an unkeyed segment). The data
// must hold the whole field.
std::string_view SequenceField(const SegmentDef& segment, std::string_view data);

// One segment's part of a hierarchy key.
std::string KeyPart(const SegmentDef& segment, std::string_view data, std::uint64_t twin);

struct KeyLevel {
  int segment = -1;      // segment type index
  std::size_t end = 0;   // end of this level's part: hkey.substr(0, end) is the segment's own key
};
// The levels of a hierarchy key, root first. False when the bytes are no hierarchy key of
// this DBD (an unknown code, a child under a type that is not its parent, a short part).
bool SplitKey(const DatabaseDescription& dbd, std::string_view hkey, std::vector<KeyLevel>* levels);

// The segment type index a hierarchy key ends with (-1 when it is no key of this DBD).
int KeySegment(const DatabaseDescription& dbd, std::string_view hkey);

// The smallest byte string greater than every string that starts with `prefix` (empty when
// there is none: a prefix of 0xFF bytes only).
std::string PrefixEnd(std::string_view prefix);

// The concatenated key of a segment as DL/I shows it: the sequence field values of each
// level of its path (nothing for an unkeyed level).
std::string ConcatenatedKey(const DatabaseDescription& dbd, std::string_view hkey);

}  // namespace imsrt::db
