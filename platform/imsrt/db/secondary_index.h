// secondary_index.h - the secondary indexes of a database, kept in index databases of their
// own beside it: what each index holds (its DBD's pointer segment, built from the XDFLD's
// SRCH=, SUBSEQ= and DDATA= fields of the source segment), the pointer segment of a source
// segment, and the upkeep, rebuild and comparison of an index database through the Database
// API, so that they work on any store that implements it.
//
// IBM, DBDGEN: LCHILD statement (NAME=(pointer segment, index DBD), PTR=INDX) and XDFLD
// statement (NAME=, SEGMENT=, SRCH=, SUBSEQ=, DDATA=, NULLVAL=) in the source DBD; the index
// DBD (ACCESS=INDEX) has one segment, the pointer segment, whose sequence field is the SRCH
// and SUBSEQ bytes, and an LCHILD naming the target and the XDFLD (INDEX=). An index DBD whose
// LCHILD names the target's sequence field instead is a HIDAM primary index: no XDFLD refers
// to it, and it has no data of its own here (the hierarchy key order is that index).
//
// IBM, "Segments used for secondary indexes": a pointer segment's data is its search field,
// its subsequence field and its duplicate data, in that order. Here the stored pointer segment
// is that data, blank up to the segment's BYTES=, followed by the hierarchy key of its source
// segment (the pointer: the target is the source's ancestor at the target's level).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/database_description.h"
#include "platform/imsrt/store/catalog_store.h"

namespace imsrt::db {

struct SecondaryIndex {
  std::string field;             // the XDFLD name: what SSAs qualify on
  std::string sourceDbd;         // the indexed database
  DatabaseDescription index;     // the index database: one root segment, the pointer segment
  int target = -1, source = -1;  // segment type indexes in the source DBD
  // Fields of the source segment; a /CK field (type '/') is bytes of its concatenated key.
  std::vector<FieldDef> search, subseq, ddata;
  std::shared_ptr<const DatabaseDescription> sourceDescription;  // for /CK fields
  int searchLength = 0, keyLength = 0;  // SRCH bytes; SRCH and SUBSEQ bytes (the index key)
  int userLength = 0;            // the pointer segment's BYTES=
  bool unique = true;            // the index key is unique (SEQ,U)
  std::optional<char> nullValue; // NULLVAL=: a search field all of this byte has no entry

  const std::string& IndexDbd() const { return index.Name(); }
  // The pointer segment of a source segment (`data`, `sourceKey` its hierarchy key): its index
  // key and its stored data. False when sparse indexing suppresses it.
  bool Entry(std::string_view data, std::string_view sourceKey, std::string* key, std::string* stored) const;
  // The index key of a stored pointer segment, and the source segment's hierarchy key in it.
  std::string_view KeyOf(std::string_view stored) const { return stored.substr(0, static_cast<std::size_t>(keyLength)); }
  std::string_view SourceKeyOf(std::string_view stored) const;
  // The hierarchy key of the target of a source segment.
  std::string TargetKeyOf(const DatabaseDescription& dbd, std::string_view sourceKey) const;
};

// The secondary indexes of the database `dbd` from the catalog of `location` (the index DBDs
// from the same location). False with a message naming the index when one cannot be used. An
// index whose DBD is not generated there is not kept: `notKept` gets a line saying so.
bool ReadSecondaryIndexes(store::Location& location, const DatabaseDescription& dbd, std::vector<SecondaryIndex>* out,
                          std::string* error, std::vector<std::string>* notKept = nullptr);

// What an index DBD is: `source` is set to the database it indexes ("" when it is none of
// these); `primary` for a HIDAM primary index, which has no data of its own.
bool IndexDbdSource(store::Location& location, const std::string& indexDbd, std::string* source, bool* primary,
                    std::string* error);

// The upkeep of one index database in a write transaction of it. A call that changes source
// segments asks first whether the new entries may go in (NI for a duplicate key in a unique
// index), then writes them, so that nothing is half-changed.
class IndexUpkeep {
 public:
  IndexUpkeep(const SecondaryIndex& ix, Database& index) : m_ix(ix), m_index(index) {}
  // True when the entry for `key` may go in for the source segment `sourceKey`: the index is
  // not unique, or no other source segment has this key. False with `error` set on a failure.
  bool MayAdd(std::string_view key, std::string_view sourceKey, std::string* error);
  bool Add(const std::string& key, const std::string& stored, std::string* error);
  // Removes the entry of the source segment `sourceKey` with index key `key`; one that is not
  // there is no error (IBM, DFS0840I NE: a blank status goes back to the program).
  bool Remove(std::string_view key, std::string_view sourceKey, std::string* error);

 private:
  // The hierarchy key of the entry with `key` for `sourceKey` ("" when there is none); with
  // an empty `sourceKey`, of any entry with `key`.
  bool FindEntry(std::string_view key, std::string_view sourceKey, std::string* hkey, std::string* error);

  const SecondaryIndex& m_ix;
  Database& m_index;
};

// Empties the index database and builds it again from the source database, in a write
// transaction of the index (the source read in its own). Answers the entries written, -1 on
// a failure (`error` then says why, naming the databases).
long long RebuildIndex(Database& source, const SecondaryIndex& ix, Database& index, std::string* error);

// Compares the index database with what its source gives: each difference, one line naming
// the index and the segment it is about (none when they agree). False on a failure to read.
bool CompareIndex(Database& source, const SecondaryIndex& ix, Database& index, std::vector<std::string>* differences,
                  std::string* error);

}  // namespace imsrt::db
