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
  char sequence = ' ';  // 'U' unique sequence field, 'M' sequence field with duplicates, ' ' search field,
                       // 'P' the leading bytes of the sequence field (an XDFLD before its SUBSEQ bytes)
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

  // A logical child (SEGM PARENT=((pp),(lp,PHYSICAL|VIRTUAL,dbd))): its logical parent and
  // that segment's DBD. Its data starts with the logical parent's concatenated key (IBM, "The
  // logical child segment": the length covers that key, the rest is intersection data).
  std::string logicalParent, logicalParentDbd;
  // A virtual logical child (SEGM SOURCE= in a physical DBD): the real logical child it
  // stands for, which is stored in `sourceDbd`; it has no data of its own.
  std::string sourceSegment, sourceDbd;
  // A segment of a logical DBD: SOURCE= names the segment it shows (above) and, for a
  // concatenated segment, the destination parent; KEY in SOURCE= shows only the key.
  std::string destinationSegment, destinationDbd;
  bool sourceKeyOnly = false, destinationKeyOnly = false;
  // RULES= insert, delete and replace rule (P, L, V; delete also B); IBM's default LLL.
  std::string rules = "LLL";
  // RULES='s last operand: where a new twin goes when no unique key orders it, 'F' FIRST,
  // 'L' LAST (IBM's default), 'H' HERE.
  char twinRule = 'L';
  // The segment's LCHILD statements that name a logical child (not a secondary index).
  struct LogicalChild {
    std::string segment, dbd, pair;
  };
  std::vector<LogicalChild> logicalChildren;

  bool Variable() const { return minLength != maxLength; }
  bool LogicalChildSegment() const { return !logicalParent.empty(); }
  bool VirtualSegment() const { return !sourceSegment.empty(); }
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
  // The structure of any DBD, a logical one too (its segments have no length of their own).
  static std::optional<DatabaseDescription> Structure(store::Location& location, const std::string& dbdName,
                                                      std::string* error);
  // The same from the records themselves (member, then object records in generated order).
  static std::optional<DatabaseDescription> FromRecords(const store::Record& member,
                                                        const std::vector<store::Record>& objects,
                                                        std::string* error, bool anyAccess = false);
  // A description made by the run-time itself (the view a logical DBD gives its PCBs, an index
  // database's, the structure a program sees through a secondary index). Children left empty
  // are filled from the parents.
  static DatabaseDescription Made(std::string name, std::string access, std::vector<SegmentDef> segments);

  const std::string& Name() const { return m_name; }
  const std::string& Access() const { return m_access; }
  const std::vector<SegmentDef>& Segments() const { return m_segments; }
  const SegmentDef& Segment(int index) const { return m_segments[static_cast<std::size_t>(index)]; }
  // Index of the segment type with this name, -1 when the DBD has none.
  int Find(const std::string& segmentName) const;
  // True when `ancestor` is `index` or lies on the path from the root to it.
  bool OnPath(int ancestor, int index) const;

  // The length of virtual segment `index`, which its real logical child's DBD gives.
  void SetVirtualLength(int index, int length) {
    m_segments[static_cast<std::size_t>(index)].minLength = m_segments[static_cast<std::size_t>(index)].maxLength = length;
  }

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
