// secondary_view.h - what the DL/I engine reads its segments through: the database itself,
// or, for a PCB with PROCSEQ=, the database in the order of a secondary index; and the index
// entries a change of source segments makes, checked before and written after the change.
//
// IBM, "Characteristics of secondary indexes" and "SSAs with secondary indexes": with
// PROCSEQ= the roots come in the index's order, one for each pointer segment, each with its
// dependents in hierarchical sequence as before. The view gives each root a hierarchy key of
// the index entry's key (its code, the SRCH and SUBSEQ bytes, the entry's twin number in a
// non-unique index), the rest of the key as stored, so that the engine's search, position and
// feedback work on it unchanged; the root's data carries the index key after it (the XDFLD
// field and the sequence field of the view lie there), which never reaches the I/O area.
//
// IBM, "How secondary indexes restructure the hierarchy of DEDB databases": a target below the
// root is the root of an inverted structure of the target, its direct parents up to the root
// and its own dependents, nothing else. Here its parents come first, each the child of the one
// below it (the inverted parents; this order could not be confirmed from IBM's text), then its
// own dependents as before. The view keeps every stored type at its own place (so the
// target's dependents' keys are the stored ones), puts the target first and gives the inverted
// parents the places of the target and of its parents but the root.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/secondary_index.h"

namespace imsrt::dli {

struct SharedDatabase;

// Steps through segments in the order of what it reads: the database's own cursor, or the
// view's (the same interface, so that the stored path costs no more than before).
using ReadCursor = db::SegmentCursor;

// A database's segments in hierarchical sequence.
class SegmentReader {
 public:
  virtual ~SegmentReader() = default;
  virtual const db::DatabaseDescription& Dbd() const = 0;
  virtual std::unique_ptr<ReadCursor> Scan(std::string_view from, bool after, std::string* error) = 0;
  // The first segment at or after `from`: false at the end (`error` empty) or on a failure.
  virtual bool First(std::string_view from, db::StoredSegment* out, std::string* error);
  virtual bool Get(std::string_view hkey, db::StoredSegment* out, std::string* error) = 0;
  // The stored segment's hierarchy key for one this reader gave.
  virtual bool ToStored(const std::string& hkey, std::string* stored, std::string* error) = 0;
  // Bytes at the end of a segment's data that the reader added (the view's index key).
  virtual std::size_t Added(int segment) const = 0;
  // The stored segment type of one of the reader's types.
  virtual int StoredType(int segment) const { return segment; }
};

// The database as it is stored.
class StoredReader : public SegmentReader {
 public:
  explicit StoredReader(SharedDatabase& shared) : m_shared(shared) {}
  const db::DatabaseDescription& Dbd() const override;
  std::unique_ptr<ReadCursor> Scan(std::string_view from, bool after, std::string* error) override;
  bool First(std::string_view from, db::StoredSegment* out, std::string* error) override;
  bool Get(std::string_view hkey, db::StoredSegment* out, std::string* error) override;
  bool ToStored(const std::string& hkey, std::string* stored, std::string*) override {
    *stored = hkey;
    return true;
  }
  std::size_t Added(int) const override { return 0; }

 private:
  SharedDatabase& m_shared;
};

// The database in the order of secondary index `ix` (its target the root).
class SecondaryView : public SegmentReader {
 public:
  SecondaryView(SharedDatabase& source, const db::SecondaryIndex& ix, SharedDatabase& index);
  // What keeps the view from being used ("" when nothing does).
  static std::string Unusable(const db::DatabaseDescription& source, const db::SecondaryIndex& ix);

  const db::DatabaseDescription& Dbd() const override { return m_dbd; }
  std::unique_ptr<ReadCursor> Scan(std::string_view from, bool after, std::string* error) override;
  bool Get(std::string_view hkey, db::StoredSegment* out, std::string* error) override;
  bool ToStored(const std::string& hkey, std::string* stored, std::string* error) override;
  std::size_t Added(int segment) const override { return segment == 0 ? static_cast<std::size_t>(m_ix.keyLength) : 0; }
  int StoredType(int segment) const override { return m_storedType[static_cast<std::size_t>(segment)]; }
  // The view's types of the target's physical parents (its inverted parents), the parent first.
  const std::vector<int>& InvertedParents() const { return m_chain; }
  const db::SecondaryIndex& Index() const { return m_ix; }
  // The segment types the PCB sees (of the view): a walk need not read the trees of targets
  // whose dependents it does not see.
  void SetSensitive(const std::vector<bool>& sensitive);

 private:
  friend class ViewCursor;
  // The source's target for the index entry `entry` (its stored data); false with `error`
  // (naming the databases) when the entry points to no segment that gives it.
  // With `rootData`, the target's data too.
  bool Target(std::string_view entryKey, std::string_view entry, std::string* target, std::string* rootData,
              std::string* error);
  std::string OutOfStep(std::string_view key, const std::string& why) const;
  // The view keys and stored keys of the inverted parents of the target `target` whose entry
  // key is `entryKey`, the parent first. False when the target is not where the DBD has it.
  bool Chain(const std::string& target, const std::string& entryKey, std::vector<std::string>* keys,
             std::vector<std::string>* stored) const;
  bool IsChainCode(unsigned char code) const;

  SharedDatabase& m_source;
  const db::SecondaryIndex& m_ix;
  SharedDatabase& m_index;
  db::DatabaseDescription m_dbd;
  std::size_t m_rootPart;  // bytes of the root's part of a view key
  std::vector<int> m_storedType;  // per view type: the stored type (-1 for none)
  std::vector<int> m_chain;       // the inverted parents' view types, the target's parent first
  bool m_descend = true;          // the PCB sees a dependent of the target
  bool m_seesParents = false;     // the PCB sees an inverted parent
  db::StoredSegment m_segment;  // buffers of Target, kept between entries
  std::string m_want, m_stored;
};

// The index entries a change of source segments makes. Each change is noted, then Check
// says whether all may be made (NI for a duplicate in a unique index), and Write makes them.
class IndexChanges {
 public:
  explicit IndexChanges(SharedDatabase& source) : m_source(source) {}
  void Inserted(int segment, const std::string& hkey, const std::string& data);
  void Replaced(int segment, const std::string& hkey, const std::string& before, const std::string& after);
  // The tree of `hkey` is to be deleted: its source segments' entries go.
  bool Deleted(const std::string& hkey, std::string* error);
  // True when the change touches index `ix`'s key or data.
  bool Changes(const db::SecondaryIndex& ix) const;
  // "" when the changes may be made, NI for a duplicate key in a unique index, AO (with
  // `error`) when an index cannot be read or is not there. Takes the indexes' write locks.
  std::string Check(std::string* error);
  bool Write(std::string* error);

 private:
  struct Change {
    std::size_t index;  // into the source's indexes
    std::string removeKey, addKey, addStored, sourceKey;
    bool remove = false, add = false;
  };
  void Note(int segment, const std::string& hkey, const std::string* before, const std::string* after);

  SharedDatabase& m_source;
  std::vector<Change> m_changes;
};

}  // namespace imsrt::dli
