// secondary_view.cpp - the stored reader, the view through a secondary index, and the index
// entries that changes of source segments make.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/secondary_view.h"

#include <algorithm>

#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/dli/database_pcb.h"

namespace imsrt::dli {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Why an index database is not open: not zero-loaded, or it could not be opened (damaged, of
// another structure).
std::string Unopened(const db::SecondaryIndex& ix, const SharedDatabase& index) {
  return "secondary index " + ix.IndexDbd() + " of database " + ix.sourceDbd +
         (index.openError.empty() ? std::string(" has not been zero-loaded") : " cannot be used: " + index.openError);
}


}  // namespace

bool SegmentReader::First(std::string_view from, db::StoredSegment* out, std::string* error) {
  std::unique_ptr<ReadCursor> cursor = Scan(from, false, error);
  if (!cursor) return false;
  std::string_view hkey, data;
  if (!cursor->Step(&hkey, &out->segment, &data, error)) return false;
  out->hkey.assign(hkey);
  out->data.assign(data);
  return true;
}

const db::DatabaseDescription& StoredReader::Dbd() const { return m_shared.dbd; }

std::unique_ptr<ReadCursor> StoredReader::Scan(std::string_view from, bool after, std::string* error) {
  return m_shared.db->Scan(from, after, error);
}

bool StoredReader::First(std::string_view from, db::StoredSegment* out, std::string* error) {
  return m_shared.db->First(from, out, error);
}

bool StoredReader::Get(std::string_view hkey, db::StoredSegment* out, std::string* error) {
  return m_shared.db->Get(hkey, out, error);
}

// ---------------------------------------------------------------------------------------------
// The view through a secondary index.

std::string SecondaryView::Unusable(const db::DatabaseDescription& source, const db::SecondaryIndex& ix) {
  const db::SegmentDef& target = source.Segment(ix.target);
  if (target.Variable())
    return "the target of secondary index " + ix.IndexDbd() + ", " + target.name +
           ", is a variable-length segment, which this run-time does not read through PROCSEQ=";
  return {};
}

SecondaryView::SecondaryView(SharedDatabase& source, const db::SecondaryIndex& ix, SharedDatabase& index)
    : m_source(source), m_ix(ix), m_index(index) {
  const std::vector<db::SegmentDef>& stored = source.dbd.Segments();
  const int target = ix.target;
  // Every place a type nobody reaches (no name: no SSA or SENSEG finds it), then the target's
  // dependents at their own places, the target first, the inverted parents after it.
  std::vector<db::SegmentDef> segments(stored.size());
  m_storedType.assign(stored.size(), -1);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    segments[i].code = static_cast<int>(i) + 1;
    segments[i].level = 2;
    segments[i].parent = 0;
    segments[i].minLength = segments[i].maxLength = 1;
  }
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const int s = static_cast<int>(i);
    if (s == target || !source.dbd.OnPath(target, s)) continue;
    db::SegmentDef d = stored[i];
    d.level = stored[i].level - stored[static_cast<std::size_t>(target)].level + 1;
    if (d.parent == target) d.parent = 0;
    segments[i] = d;
    m_storedType[i] = s;
  }
  std::vector<int> parents, places;
  for (int a = stored[static_cast<std::size_t>(target)].parent; a >= 0; a = stored[static_cast<std::size_t>(a)].parent) {
    parents.push_back(a);
    if (a != 0) places.push_back(a);
  }
  if (target != 0) places.push_back(target);
  std::sort(places.begin(), places.end());
  for (std::size_t k = 0; k < parents.size(); ++k) {
    db::SegmentDef d = stored[static_cast<std::size_t>(parents[k])];
    d.code = places[k] + 1;
    d.level = static_cast<int>(k) + 2;
    d.parent = k == 0 ? 0 : places[k - 1];
    segments[static_cast<std::size_t>(places[k])] = d;
    m_storedType[static_cast<std::size_t>(places[k])] = parents[k];
    m_chain.push_back(places[k]);
  }
  // The root as the program sees it: its fields as stored, none of them the sequence field;
  // after its data the index key, which is the view's sequence field, and the XDFLD's search
  // bytes at its start, by the XDFLD's name.
  db::SegmentDef root = stored[static_cast<std::size_t>(target)];
  root.code = 1;
  root.level = 1;
  root.parent = -1;
  for (db::FieldDef& f : root.fields) f.sequence = ' ';
  db::FieldDef key;
  key.name = ix.subseq.empty() ? ix.field : ix.index.Segment(0).fields[static_cast<std::size_t>(ix.index.Segment(0).keyField)].name;
  key.start = root.maxLength + 1;
  key.length = ix.keyLength;
  key.sequence = ix.unique ? 'U' : 'M';
  root.keyField = static_cast<int>(root.fields.size());
  root.fields.push_back(key);
  if (!ix.subseq.empty()) {
    db::FieldDef search = key;
    search.name = ix.field;
    search.length = ix.searchLength;
    search.sequence = 'P';
    root.fields.push_back(search);
  }
  m_rootPart = static_cast<std::size_t>(db::KeyPartLength(root));
  segments[0] = root;
  m_storedType[0] = target;
  for (db::SegmentDef& d : segments) d.children.clear();
  m_dbd = db::DatabaseDescription::Made(source.dbd.Name(), source.dbd.Access(), std::move(segments));
}

bool SecondaryView::Chain(const std::string& target, const std::string& entryKey, std::vector<std::string>* keys,
                          std::vector<std::string>* stored) const {
  keys->clear();
  stored->clear();
  std::vector<db::KeyLevel> levels;
  if (!db::SplitKey(m_source.dbd, target, &levels) || levels.size() != m_chain.size() + 1) return false;
  std::string key = entryKey;
  for (std::size_t k = 0; k < m_chain.size(); ++k) {
    const std::size_t j = levels.size() - 2 - k;  // the stored level of the k-th inverted parent
    const std::size_t start = j == 0 ? 0 : levels[j - 1].end;
    key += static_cast<char>(m_chain[k] + 1);
    key.append(target, start + 1, levels[j].end - start - 1);
    keys->push_back(key);
    stored->push_back(target.substr(0, levels[j].end));
  }
  return true;
}

bool SecondaryView::IsChainCode(unsigned char code) const {
  for (int c : m_chain)
    if (c + 1 == code) return true;
  return false;
}

std::string SecondaryView::OutOfStep(std::string_view key, const std::string& why) const {
  return "secondary index " + m_ix.IndexDbd() + " is out of step with database " + m_ix.sourceDbd + ": its entry \"" +
         std::string(key) + "\" " + why + "; ZEROLOAD " + m_ix.IndexDbd() + " builds it again from " + m_ix.sourceDbd;
}

bool SecondaryView::Target(std::string_view entryKey, std::string_view entry, std::string* target, std::string* rootData,
                           std::string* error) {
  const std::string_view key = entryKey.substr(1, static_cast<std::size_t>(m_ix.keyLength));
  const std::string_view sourceKey = m_ix.SourceKeyOf(entry);
  *target = m_ix.TargetKeyOf(m_source.dbd, sourceKey);
  if (target->empty()) {
    *error = OutOfStep(key, "holds no hierarchy key of " + m_ix.sourceDbd);
    return false;
  }
  if (!m_source.db->Get(sourceKey, &m_segment, error)) {
    if (error->empty()) *error = OutOfStep(key, "points to no " + m_source.dbd.Segment(m_ix.source).name + " segment");
    return false;
  }
  if (!m_ix.Entry(m_segment.data, sourceKey, &m_want, &m_stored) || m_want != key) {
    *error = OutOfStep(key, "points to a " + m_source.dbd.Segment(m_ix.source).name + " segment that gives \"" + m_want + "\"");
    return false;
  }
  if (!rootData) return true;
  if (m_ix.source == m_ix.target) {
    rootData->swap(m_segment.data);
    return true;
  }
  if (!m_source.db->Get(*target, &m_segment, error)) {
    if (error->empty()) *error = OutOfStep(key, "points below no " + m_source.dbd.Segment(m_ix.target).name + " segment");
    return false;
  }
  rootData->swap(m_segment.data);
  return true;
}

void SecondaryView::SetSensitive(const std::vector<bool>& sensitive) {
  m_descend = m_seesParents = false;
  for (std::size_t i = 1; i < sensitive.size(); ++i) {
    if (!sensitive[i] || m_storedType[i] < 0) continue;
    if (IsChainCode(static_cast<unsigned char>(i + 1))) m_seesParents = true;
    else m_descend = true;
  }
}

// Index entries from a point, each followed by its target's tree: the root, the inverted
// parents, the target's dependents as stored. The first entry's tree is read from `from` on
// when `from` lies in it (the entry's key is `from`'s root part); any other entry's whole (as
// far as the PCB sees: the parts of it it sees nothing of are not read).
class ViewCursor : public ReadCursor {
 public:
  ViewCursor(SecondaryView& view, std::unique_ptr<db::SegmentCursor> entries, std::string_view from, bool after)
      : m_view(view), m_entries(std::move(entries)), m_from(from), m_after(after) {}

  bool Step(std::string_view* hkey, int* segment, std::string_view* data, std::string* error) override {
    error->clear();
    for (;;) {
      if (m_tree) {
        std::string_view at, bytes;
        int type = -1;
        if (m_tree->Step(&at, &type, &bytes, error) && StartsWith(at, m_target)) {
          m_key.assign(m_entryKey).append(at.substr(m_target.size()));
          m_data.assign(bytes);
          if (at.size() == m_target.size()) {
            m_data.append(m_entryKey, 1, static_cast<std::size_t>(m_view.m_ix.keyLength));
            type = 0;
          }
          *hkey = m_key;
          *segment = type;
          *data = m_data;
          return true;
        }
        m_tree.reset();
        if (!error->empty()) return false;
      }
      // The inverted parents, each read by its key.
      while (m_nextParent < m_parentKeys.size()) {
        const std::size_t k = m_nextParent++;
        if (m_bound && (m_after ? m_parentKeys[k] <= m_from : m_parentKeys[k] < m_from)) continue;
        db::StoredSegment parent;
        if (!m_view.m_source.db->Get(m_parentStored[k], &parent, error)) {
          if (error->empty()) *error = m_view.OutOfStep(std::string_view(m_entryKey).substr(1, static_cast<std::size_t>(m_view.m_ix.keyLength)),
                                                        "points below a segment whose parents are not all there");
          return false;
        }
        m_key = m_parentKeys[k];
        m_data.swap(parent.data);
        *hkey = m_key;
        *segment = m_view.m_chain[k];
        *data = m_data;
        return true;
      }
      m_bound = false;
      if (m_dependentsNext) {
        m_dependentsNext = false;
        if (!(m_tree = m_view.m_source.db->Scan(m_target, true, error))) return false;
        continue;
      }
      std::string_view entryKey, entry;
      int type = -1;
      if (!m_entries->Step(&entryKey, &type, &entry, error)) return false;
      m_entryKey.assign(entryKey);
      const bool within = m_first && m_from.size() > m_view.m_rootPart && m_from.compare(0, m_view.m_rootPart, m_entryKey) == 0;
      const bool atRoot = m_first && m_after && m_from == m_entryKey;
      m_first = false;
      if (!m_view.Target(m_entryKey, entry, &m_target, within || atRoot ? nullptr : &m_data, error)) return false;
      m_parentKeys.clear();
      m_nextParent = 0;
      if (within && !m_view.IsChainCode(static_cast<unsigned char>(m_from[m_view.m_rootPart]))) {
        // From a point among the target's dependents.
        if (!(m_tree = m_view.m_source.db->Scan(m_target + m_from.substr(m_view.m_rootPart), m_after, error))) return false;
        continue;
      }
      if ((m_view.m_seesParents || within) && !m_view.Chain(m_target, m_entryKey, &m_parentKeys, &m_parentStored)) {
        *error = m_view.OutOfStep(std::string_view(m_entryKey).substr(1, static_cast<std::size_t>(m_view.m_ix.keyLength)),
                                  "points to a segment of another path");
        return false;
      }
      m_dependentsNext = m_view.m_descend || within || atRoot;
      if (within || atRoot) {
        m_bound = within;  // the inverted parents after `from`, then the dependents
        continue;
      }
      // The root itself from its entry, the view's key after its data.
      m_key.assign(m_entryKey);
      m_data.append(m_entryKey, 1, static_cast<std::size_t>(m_view.m_ix.keyLength));
      *hkey = m_key;
      *segment = 0;
      *data = m_data;
      return true;
    }
  }

 private:
  SecondaryView& m_view;
  std::unique_ptr<db::SegmentCursor> m_entries, m_tree;
  std::string m_from;
  bool m_after;
  bool m_first = true, m_dependentsNext = false, m_bound = false;
  std::string m_entryKey, m_target, m_key, m_data;
  std::vector<std::string> m_parentKeys, m_parentStored;
  std::size_t m_nextParent = 0;
};

std::unique_ptr<ReadCursor> SecondaryView::Scan(std::string_view from, bool after, std::string* error) {
  if (!m_index.db) {
    *error = Unopened(m_ix, m_index);
    return nullptr;
  }
  std::unique_ptr<db::SegmentCursor> entries = m_index.db->Scan(from.substr(0, std::min(from.size(), m_rootPart)), false, error);
  if (!entries) return nullptr;
  return std::make_unique<ViewCursor>(*this, std::move(entries), from, after);
}

bool SecondaryView::ToStored(const std::string& hkey, std::string* stored, std::string* error) {
  if (hkey.size() < m_rootPart) {
    *error = "a key shorter than a root's through secondary index " + m_ix.IndexDbd();
    return false;
  }
  db::StoredSegment entry;
  if (!m_index.db || !m_index.db->Get(std::string_view(hkey).substr(0, m_rootPart), &entry, error)) {
    if (error->empty())
      *error = OutOfStep(std::string_view(hkey).substr(1, static_cast<std::size_t>(m_ix.keyLength)), "is no longer there");
    return false;
  }
  if (!Target(entry.hkey, entry.data, stored, nullptr, error)) return false;
  if (hkey.size() > m_rootPart && IsChainCode(static_cast<unsigned char>(hkey[m_rootPart]))) {
    // An inverted parent: the stored parent of the target at its depth.
    std::vector<std::string> keys, parents;
    if (!Chain(*stored, hkey.substr(0, m_rootPart), &keys, &parents)) {
      *error = OutOfStep(std::string_view(hkey).substr(1, static_cast<std::size_t>(m_ix.keyLength)), "points to a segment of another path");
      return false;
    }
    for (std::size_t k = 0; k < keys.size(); ++k)
      if (keys[k] == hkey) {
        *stored = parents[k];
        return true;
      }
    *error = "no inverted parent of secondary index " + m_ix.IndexDbd() + " has this key";
    return false;
  }
  stored->append(hkey, m_rootPart, std::string::npos);
  return true;
}

bool SecondaryView::Get(std::string_view hkey, db::StoredSegment* out, std::string* error) {
  std::string stored;
  error->clear();
  if (!ToStored(std::string(hkey), &stored, error)) {
    // An entry that is not there is a segment that is not there; a bad one is an error.
    if (error->find("is no longer there") != std::string::npos) error->clear();
    return false;
  }
  if (!m_source.db->Get(stored, out, error)) return false;
  out->hkey.assign(hkey);
  if (hkey.size() == m_rootPart) {
    out->data.append(hkey.substr(1, static_cast<std::size_t>(m_ix.keyLength)));
    out->segment = 0;
  } else if (IsChainCode(static_cast<unsigned char>(hkey[m_rootPart]))) {
    out->segment = db::KeySegment(m_dbd, hkey);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Index upkeep.

void IndexChanges::Note(int segment, const std::string& hkey, const std::string* before, const std::string* after) {
  for (std::size_t i = 0; i < m_source.indexes.size(); ++i) {
    const db::SecondaryIndex& ix = m_source.indexes[i];
    if (ix.source != segment) continue;
    Change c;
    c.index = i;
    c.sourceKey = hkey;
    std::string stored;
    if (before) c.remove = ix.Entry(*before, hkey, &c.removeKey, &stored);
    if (after) c.add = ix.Entry(*after, hkey, &c.addKey, &c.addStored);
    // A REPL that leaves the entry as it was changes nothing in the index.
    if (c.remove && c.add && c.removeKey == c.addKey && stored == c.addStored) continue;
    if (c.remove || c.add) m_changes.push_back(std::move(c));
  }
}

void IndexChanges::Inserted(int segment, const std::string& hkey, const std::string& data) {
  Note(segment, hkey, nullptr, &data);
}

void IndexChanges::Replaced(int segment, const std::string& hkey, const std::string& before, const std::string& after) {
  Note(segment, hkey, &before, &after);
}

bool IndexChanges::Deleted(const std::string& hkey, std::string* error) {
  if (m_source.indexes.empty()) return true;
  std::unique_ptr<db::SegmentCursor> cursor = m_source.db->Scan(hkey, false, error);
  if (!cursor) return false;
  std::string_view at, data;
  int segment = -1;
  while (cursor->Step(&at, &segment, &data, error) && StartsWith(at, hkey)) {
    const std::string before(data);
    Note(segment, std::string(at), &before, nullptr);
  }
  return error->empty();
}

bool IndexChanges::Changes(const db::SecondaryIndex& ix) const {
  for (const Change& c : m_changes)
    if (&m_source.indexes[c.index] == &ix) return true;
  return false;
}

std::string IndexChanges::Check(std::string* error) {
  for (const Change& c : m_changes) {
    SharedDatabase* index = m_source.indexDatabases[c.index];
    const db::SecondaryIndex& ix = m_source.indexes[c.index];
    if (!index->db) {
      *error = Unopened(ix, *index) + ", so a change of " + m_source.dbd.Segment(ix.source).name + " cannot be made";
      return "AO";
    }
    if (!index->Lock(error)) return "AO";
  }
  // IBM, "DL/I returns with secondary indexes" and "Status codes for secondary indexes": an
  // insert or replace whose source field duplicates one in a unique index answers NI, the
  // call's changes backed out: here none is made.
  for (std::size_t i = 0; i < m_changes.size(); ++i) {
    const Change& c = m_changes[i];
    if (!c.add) continue;
    // An entry this change set removes makes room for its key (a segment that moves to
    // another hierarchy key, its twins renumbered, takes its own key along).
    bool freed = false;
    for (const Change& r : m_changes) freed = freed || (r.index == c.index && r.remove && r.removeKey == c.addKey);
    db::IndexUpkeep upkeep(m_source.indexes[c.index], *m_source.indexDatabases[c.index]->db);
    if (!freed && !upkeep.MayAdd(c.addKey, c.sourceKey, error)) return error->empty() ? "NI" : "AO";
    for (std::size_t j = 0; j < i; ++j)  // two segments of one call with one key
      if (m_changes[j].index == c.index && m_changes[j].add && m_changes[j].addKey == c.addKey &&
          m_source.indexes[c.index].unique)
        return "NI";
  }
  return {};
}

bool IndexChanges::Write(std::string* error) {
  for (const Change& c : m_changes) {
    SharedDatabase* index = m_source.indexDatabases[c.index];
    db::IndexUpkeep upkeep(m_source.indexes[c.index], *index->db);
    if (c.remove && !upkeep.Remove(c.removeKey, c.sourceKey, error)) return false;
    if (c.add && !upkeep.Add(c.addKey, c.addStored, error)) return false;
    ++index->writes;
  }
  return true;
}

}  // namespace imsrt::dli
