// database_description.h - the structure of a database as its generated DBD gives it: the
// segment types in hierarchical order with their parents, lengths, sequence fields and
// search fields, read from the catalog's DBD gens records.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/imsrt/store/catalog_store.h"

namespace imsrt::db {

struct FieldDef {
  std::string name;
  int start = 1;     // 1-based position in the segment
  int length = 0;
  char type = 'C';   // TYPE=: C, X, P, Z, F, H, ...
  char sequence = ' ';  // 'U' unique sequence field, 'M' sequence field with duplicates, ' ' search field
};

struct SegmentDef {
  std::string name;
  int code = 0;        // segment number: 1, 2, ... in hierarchical order (index + 1)
  int level = 1;       // 1 for the root
  int parent = -1;     // index of the parent segment type, -1 for the root
  int minLength = 0;   // for a variable-length segment the shortest, else the length
  int maxLength = 0;
  std::vector<FieldDef> fields;
  int keyField = -1;   // index into fields of the sequence field, -1 without one
  std::vector<int> children;  // indexes of the child segment types, in hierarchical order

  bool Variable() const { return minLength != maxLength; }
  bool Keyed() const { return keyField >= 0; }
  // Unique keys order twins by key alone; duplicate keys and unkeyed segments keep twins in
  // the order they were inserted.
  bool UniqueKey() const { return Keyed() && fields[static_cast<std::size_t>(keyField)].sequence == 'U'; }
  int KeyStart() const { return Keyed() ? fields[static_cast<std::size_t>(keyField)].start : 0; }
  int KeyLength() const { return Keyed() ? fields[static_cast<std::size_t>(keyField)].length : 0; }
  const FieldDef* FindField(const std::string& fieldName) const;
};

// The member record and the object records of the generation `name` in `file` (DbdGens,
// PsbGens) of a location's catalog. False with a message naming it as `what` ("DBD", "PSB")
// when it is not generated there or cannot be read.
bool ReadGeneration(store::Location& location, store::File file, const char* what, const std::string& name,
                    store::Record* member, std::vector<store::Record>* objects, std::string* error);

class DatabaseDescription {
 public:
  // Reads the DBD `dbdName` from the DBD gens file of a location's catalog. Fails with a
  // message when the DBD is not generated there, or when it describes no database this
  // run-time keeps (GSAM, logical and index DBDs).
  static std::optional<DatabaseDescription> FromCatalog(store::Location& location, const std::string& dbdName,
                                                        std::string* error);
  // The same from the records themselves (member, then object records in generated order).
  static std::optional<DatabaseDescription> FromRecords(const store::Record& member,
                                                        const std::vector<store::Record>& objects,
                                                        std::string* error);
  // A description made from its segment types (in hierarchical order, `children` left empty):
  // an index database's, or the structure a program sees through a secondary index.
  static DatabaseDescription Build(std::string name, std::string access, std::vector<SegmentDef> segments);

  const std::string& Name() const { return m_name; }
  const std::string& Access() const { return m_access; }
  const std::vector<SegmentDef>& Segments() const { return m_segments; }
  const SegmentDef& Segment(int index) const { return m_segments[static_cast<std::size_t>(index)]; }
  // Index of the segment type with this name, -1 when the DBD has none.
  int Find(const std::string& segmentName) const;
  // True when `ancestor` is `index` or lies on the path from the root to it.
  bool OnPath(int ancestor, int index) const;

  // One line per segment type naming everything the stored data depends on (names, levels,
  // parents, lengths, sequence fields): a database is usable only with the DBD it was
  // loaded for.
  std::string Layout() const;

 private:
  std::string m_name, m_access;
  std::vector<SegmentDef> m_segments;
};

// True when `access` (DBD ACCESS=) names a database this run-time keeps: the hierarchical
// access methods, DEDB and MSDB. GSAM, LOGICAL, INDEX and PSINDEX are not.
bool StoredAccess(const std::string& access);

}  // namespace imsrt::db
