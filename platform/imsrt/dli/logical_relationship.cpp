// logical_relationship.cpp - the other side of a change to a segment in a logical relationship.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/logical_relationship.h"

#include <algorithm>

#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/dli/database_pcb.h"
#include "platform/imsrt/dli/secondary_view.h"

namespace imsrt::dli {

std::string ParentKeyOf(const db::DatabaseDescription& dbd, std::string_view hkey) {
  const int segment = db::KeySegment(dbd, hkey);
  if (segment < 0) return {};
  return std::string(hkey.substr(0, hkey.size() - static_cast<std::size_t>(db::KeyPartLength(dbd.Segment(segment)))));
}

int ConcatenatedKeyLength(const db::DatabaseDescription& dbd, int segment) {
  int length = 0;
  for (int i = segment; i >= 0; i = dbd.Segment(i).parent) length += dbd.Segment(i).KeyLength();
  return length;
}

bool KeyOfConcatenatedKey(const db::DatabaseDescription& dbd, int segment, std::string_view ckey, std::string* hkey) {
  std::vector<int> path;
  for (int i = segment; i >= 0; i = dbd.Segment(i).parent) path.insert(path.begin(), i);
  hkey->clear();
  std::size_t at = 0;
  for (int i : path) {
    const db::SegmentDef& s = dbd.Segment(i);
    if (!s.UniqueKey()) return false;
    const std::size_t length = static_cast<std::size_t>(s.KeyLength());
    if (at + length > ckey.size()) return false;
    *hkey += static_cast<char>(s.code);
    hkey->append(ckey.substr(at, length));
    at += length;
  }
  return at == ckey.size();
}

std::vector<std::string> PartnerDatabases(const db::DatabaseDescription& dbd) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (!name.empty() && name != dbd.Name() && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  };
  for (const db::SegmentDef& s : dbd.Segments()) {
    add(s.logicalParentDbd);
    add(s.sourceDbd);
    add(s.destinationDbd);
    for (const db::SegmentDef::LogicalChild& c : s.logicalChildren) add(c.dbd);
  }
  return names;
}

SharedDatabase* Relationships::Find(const std::string& name) const {
  auto it = m_databases->find(name);
  return it == m_databases->end() ? nullptr : it->second.get();
}

bool Relationships::Complete(SharedDatabase& shared, std::string* error) const {
  const db::DatabaseDescription& dbd = shared.dbd;
  for (std::size_t i = 0; i < dbd.Segments().size(); ++i) {
    const db::SegmentDef& s = dbd.Segments()[i];
    const std::string where = "DBD " + dbd.Name() + ", segment " + s.name + ": ";
    if (s.LogicalChildSegment()) {
      const SharedDatabase* parentDb = s.logicalParentDbd == dbd.Name() ? &shared : Find(s.logicalParentDbd);
      const int lp = parentDb ? parentDb->dbd.Find(s.logicalParent) : -1;
      if (lp < 0) {
        *error = where + "its logical parent " + s.logicalParent + " is no segment of DBD " + s.logicalParentDbd;
        return false;
      }
      std::string probe;
      const int lpck = ConcatenatedKeyLength(parentDb->dbd, lp);
      if (!KeyOfConcatenatedKey(parentDb->dbd, lp, std::string(static_cast<std::size_t>(lpck), ' '), &probe)) {
        *error = where + "its logical parent " + s.logicalParent + " (DBD " + s.logicalParentDbd +
                 ") and each segment above it need a unique sequence field";
        return false;
      }
      if (s.Variable() || s.maxLength < lpck) {
        *error = where + "a logical child here is fixed-length and holds its logical parent's " +
                 std::to_string(lpck) + "-byte concatenated key";
        return false;
      }
    }
    if (!s.VirtualSegment()) continue;
    const SharedDatabase* real = s.sourceDbd == dbd.Name() ? &shared : Find(s.sourceDbd);
    const int r = real ? real->dbd.Find(s.sourceSegment) : -1;
    if (r < 0 || s.parent < 0) {
      *error = where + "the real logical child " + s.sourceSegment + " is no segment of DBD " + s.sourceDbd;
      return false;
    }
    const db::SegmentDef& rs = real->dbd.Segment(r);
    if (rs.logicalParentDbd != dbd.Name() || rs.logicalParent != dbd.Segment(s.parent).name || rs.parent < 0) {
      *error = where + "segment " + rs.name + " of DBD " + real->dbd.Name() + " is no logical child of " +
               dbd.Segment(s.parent).name;
      return false;
    }
    // What the virtual child shows: its own parent's (the real child's physical parent's)
    // concatenated key, then the real child's intersection data.
    const int length = ConcatenatedKeyLength(real->dbd, rs.parent) + rs.maxLength - ConcatenatedKeyLength(dbd, s.parent);
    shared.dbd.SetVirtualLength(static_cast<int>(i), length);
  }
  return true;
}

bool Relationships::LogicalParent(const SharedDatabase& shared, int segment, std::string_view data,
                                  SharedDatabase** parentDb, std::string* parentKey, std::string* status,
                                  std::string* error) const {
  const db::SegmentDef& s = shared.dbd.Segment(segment);
  SharedDatabase* target = Find(s.logicalParentDbd);
  if (!target || !target->db) {
    *error = "database " + s.logicalParentDbd + " (the logical parent of " + s.name + ") is not open";
    *status = "AO";
    return false;
  }
  const int lp = target->dbd.Find(s.logicalParent);
  const std::size_t lpck = static_cast<std::size_t>(ConcatenatedKeyLength(target->dbd, lp));
  db::StoredSegment parent;
  if (data.size() < lpck || !KeyOfConcatenatedKey(target->dbd, lp, data.substr(0, lpck), parentKey) ||
      !target->db->Get(*parentKey, &parent, error)) {
    *status = error->empty() ? "IX" : "AO";
    return false;
  }
  *parentDb = target;
  return true;
}

int Relationships::PhysicalPair(const SharedDatabase& shared, int segment, const SharedDatabase& parentDb) const {
  const db::SegmentDef& s = shared.dbd.Segment(segment);
  const int lp = parentDb.dbd.Find(s.logicalParent);
  if (lp < 0) return -1;
  for (const db::SegmentDef::LogicalChild& c : parentDb.dbd.Segment(lp).logicalChildren) {
    if (c.segment != s.name || c.dbd != shared.dbd.Name() || c.pair.empty()) continue;
    const int pair = parentDb.dbd.Find(c.pair);
    if (pair >= 0 && parentDb.dbd.Segment(pair).LogicalChildSegment() && parentDb.dbd.Segment(pair).parent == lp)
      return pair;
  }
  return -1;
}

bool Relationships::VirtuallyPaired(const SharedDatabase& shared, int segment, const SharedDatabase& parentDb) const {
  const db::SegmentDef& s = shared.dbd.Segment(segment);
  for (const db::SegmentDef& v : parentDb.dbd.Segments())
    if (v.VirtualSegment() && v.sourceSegment == s.name && v.sourceDbd == shared.dbd.Name()) return true;
  return false;
}

bool Relationships::FindPair(const SharedDatabase& shared, const std::string& hkey, int segment, std::string_view data,
                             SharedDatabase** pairDb, db::StoredSegment* pair, std::string* error) const {
  SharedDatabase* parentDb = nullptr;
  std::string parentKey, status;
  if (!LogicalParent(shared, segment, data, &parentDb, &parentKey, &status, error)) return false;
  const int p = PhysicalPair(shared, segment, *parentDb);
  if (p < 0) return false;
  const db::SegmentDef& s = shared.dbd.Segment(segment);
  const std::string ppck = db::ConcatenatedKey(shared.dbd, ParentKeyOf(shared.dbd, hkey));
  const std::size_t lpck = static_cast<std::size_t>(ConcatenatedKeyLength(parentDb->dbd, parentDb->dbd.Find(s.logicalParent)));
  const std::string start = parentKey + static_cast<char>(parentDb->dbd.Segment(p).code);
  auto cursor = parentDb->db->Scan(start, false, error);
  if (!cursor) return false;
  // The pair points back at this child's physical parent and holds the same intersection data.
  bool found = false;
  db::StoredSegment c;
  while (cursor->Next(&c, error) && HasPrefix(c.hkey, start)) {
    if (c.segment != p || !HasPrefix(c.data, ppck)) continue;
    const bool same = std::string_view(c.data).substr(ppck.size()) == data.substr(std::min(lpck, data.size()));
    if (!found || same) {
      *pair = c;
      found = true;
    }
    if (same) break;
  }
  *pairDb = parentDb;
  return found;
}

// IBM, "Insert rules" and "Status codes for logical relationships": a logical child inserted
// on its physical path needs its logical parent (IX when there is none, whatever the insert
// rule: the I/O area holds the child alone); in physical pairing IMS inserts the paired child
// under the logical parent, pointing back at the physical parent, with the same intersection
// data.
std::string Relationships::Insert(SharedDatabase& shared, const std::string& hkey, int segment, std::string_view data,
                                  std::vector<RelatedWrite>* writes, std::string* error) const {
  const db::SegmentDef& s = shared.dbd.Segment(segment);
  if (!s.LogicalChildSegment()) return {};
  SharedDatabase* parentDb = nullptr;
  std::string parentKey, status;
  if (!LogicalParent(shared, segment, data, &parentDb, &parentKey, &status, error)) return status;
  const int p = PhysicalPair(shared, segment, *parentDb);
  if (p < 0) return {};
  const db::SegmentDef& pair = parentDb->dbd.Segment(p);
  const std::size_t lpck = static_cast<std::size_t>(ConcatenatedKeyLength(parentDb->dbd, parentDb->dbd.Find(s.logicalParent)));
  RelatedWrite w;
  w.database = parentDb;
  w.segment = p;
  w.data = db::ConcatenatedKey(shared.dbd, ParentKeyOf(shared.dbd, hkey));
  w.data.append(data.substr(lpck));
  w.data.resize(static_cast<std::size_t>(pair.maxLength), ' ');
  // The twin number comes from the latest data: the lock first.
  if (!parentDb->Lock(error)) return "AO";
  w.hkey = parentKey + db::KeyPart(pair, w.data, pair.UniqueKey() ? 0 : parentDb->db->NextTwin());
  db::StoredSegment existing;
  if (pair.UniqueKey() && parentDb->db->Get(w.hkey, &existing, error)) return "II";
  if (!error->empty()) return "AO";
  writes->push_back(std::move(w));
  return {};
}

// IBM, REPL call and "Replace rules": a logical child's LPCK names its logical parent and is
// not changed by a REPL (DA, as for a key); the intersection data of a physically paired child
// is kept equal in its pair.
std::string Relationships::Replace(SharedDatabase& shared, const std::string& hkey, int segment, std::string_view old,
                                   std::string_view data, std::vector<RelatedWrite>* writes, std::string* error) const {
  const db::SegmentDef& s = shared.dbd.Segment(segment);
  if (!s.LogicalChildSegment()) return {};
  SharedDatabase* parentDb = Find(s.logicalParentDbd);
  if (!parentDb) return {};
  const std::size_t lpck = static_cast<std::size_t>(ConcatenatedKeyLength(parentDb->dbd, parentDb->dbd.Find(s.logicalParent)));
  if (old.substr(0, lpck) != data.substr(0, lpck)) return "DA";
  if (old.substr(lpck) == data.substr(lpck)) return {};
  SharedDatabase* pairDb = nullptr;
  db::StoredSegment pair;
  if (!FindPair(shared, hkey, segment, old, &pairDb, &pair, error)) return error->empty() ? "" : "AO";
  const std::size_t ppck = db::ConcatenatedKey(shared.dbd, ParentKeyOf(shared.dbd, hkey)).size();
  std::string changed = pair.data.substr(0, ppck);
  changed.append(data.substr(lpck));
  changed.resize(pair.data.size(), ' ');
  writes->push_back({pairDb, RelatedWrite::Kind::Replace, pair.hkey, pair.segment, std::move(changed)});
  return {};
}

// IBM, "Delete rules": a logical parent with delete rule P is deleted only when no logical
// child points at it any more (DX: nothing is deleted); a real logical child with rule P in
// virtual pairing must be deleted on its logical path first (DX on its physical path); a
// physically paired child whose pair and itself both have rule V takes its pair with it (with
// L, or P, which acts as L in physical pairing, the pair stays). Unidirectional children go with
// their parents under any rule. A logical parent with rule V goes with its last child.
std::string Relationships::Delete(SharedDatabase& shared, const std::string& hkey, std::vector<RelatedWrite>* writes,
                                  std::string* error) const {
  const db::DatabaseDescription& dbd = shared.dbd;
  bool related = false;
  for (const db::SegmentDef& s : dbd.Segments()) related = related || s.LogicalChildSegment() || !s.logicalChildren.empty();
  if (!related) return {};
  auto cursor = shared.db->Scan(hkey, false, error);
  if (!cursor) return "AO";
  db::StoredSegment x;
  while (cursor->Next(&x, error) && HasPrefix(x.hkey, hkey)) {
    const db::SegmentDef& s = dbd.Segment(x.segment);
    if (s.LogicalChildSegment()) {
      SharedDatabase* parentDb = Find(s.logicalParentDbd);
      if (!parentDb) continue;
      if (s.rules[1] == 'P' && VirtuallyPaired(shared, x.segment, *parentDb)) return "DX";
      const int p = PhysicalPair(shared, x.segment, *parentDb);
      if (p >= 0 && s.rules[1] == 'V' && parentDb->dbd.Segment(p).rules[1] == 'V') {
        SharedDatabase* pairDb = nullptr;
        db::StoredSegment pair;
        if (FindPair(shared, x.hkey, x.segment, x.data, &pairDb, &pair, error))
          writes->push_back({pairDb, RelatedWrite::Kind::Delete, pair.hkey, pair.segment, {}});
        else if (!error->empty())
          return "AO";
      }
      if (std::string status = Unrelated(shared, x.segment, x.data, hkey, writes, error); !status.empty()) return status;
    }
    if (s.rules[1] != 'P' || s.logicalChildren.empty()) continue;
    bool pointed = false;
    if (!PointedAt(shared, x.hkey, x.segment, shared, hkey, &pointed, error)) return "AO";
    if (pointed) return "DX";
  }
  return error->empty() ? "" : "AO";
}

bool Relationships::PointedAt(const SharedDatabase& parentDb, const std::string& parentKey, int parent,
                              const SharedDatabase& going, const std::string& goingKey, bool* pointed,
                              std::string* error) const {
  const std::string ckey = db::ConcatenatedKey(parentDb.dbd, parentKey);
  *pointed = false;
  for (const db::SegmentDef::LogicalChild& c : parentDb.dbd.Segment(parent).logicalChildren) {
    const SharedDatabase* childDb = c.dbd == parentDb.dbd.Name() ? &parentDb : Find(c.dbd);
    const int child = childDb ? childDb->dbd.Find(c.segment) : -1;
    if (child < 0 || !childDb->db) continue;
    auto children = childDb->db->Scan("", false, error);
    if (!children) return false;
    db::StoredSegment lc;
    while (children->Next(&lc, error)) {
      if (lc.segment != child || !HasPrefix(lc.data, ckey)) continue;
      // A child going with this deletion does not hold it back.
      if (childDb == &going && HasPrefix(lc.hkey, goingKey)) continue;
      *pointed = true;
      return true;
    }
    if (!error->empty()) return false;
  }
  return true;
}

// IBM, "Logical parent delete rules", V: a logical parent no longer in a logical relationship
// (no logical child points at it, none of its physical children is a logical child) is deleted
// with the last child that was.
std::string Relationships::Unrelated(SharedDatabase& shared, int segment, std::string_view data,
                                     const std::string& goingKey, std::vector<RelatedWrite>* writes,
                                     std::string* error) const {
  const db::SegmentDef& s = shared.dbd.Segment(segment);
  SharedDatabase* parentDb = Find(s.logicalParentDbd);
  const int lp = parentDb ? parentDb->dbd.Find(s.logicalParent) : -1;
  if (lp < 0 || parentDb->dbd.Segment(lp).rules[1] != 'V') return {};
  std::string parentKey, status;
  if (!LogicalParent(shared, segment, data, &parentDb, &parentKey, &status, error)) return status == "AO" ? status : "";
  bool pointed = false;
  if (!PointedAt(*parentDb, parentKey, lp, shared, goingKey, &pointed, error)) return "AO";
  if (pointed) return {};
  auto cursor = parentDb->db->Scan(parentKey, true, error);
  if (!cursor) return "AO";
  db::StoredSegment c;
  while (cursor->Next(&c, error) && HasPrefix(c.hkey, parentKey)) {
    if (!parentDb->dbd.Segment(c.segment).LogicalChildSegment()) continue;
    const bool going = std::any_of(writes->begin(), writes->end(), [&](const RelatedWrite& w) {
      return w.database == parentDb && w.kind == RelatedWrite::Kind::Delete && HasPrefix(c.hkey, w.hkey);
    });
    if (!going) return {};
  }
  if (!error->empty()) return "AO";
  writes->push_back({parentDb, RelatedWrite::Kind::Delete, parentKey, lp, {}});
  return {};
}

// Each write keeps the secondary indexes of its database in step, as a call's own writes do;
// a write the indexes refuse (NI) is not made.
std::string Relationships::Apply(const std::vector<RelatedWrite>& writes, std::string* error) const {
  for (const RelatedWrite& w : writes) {
    if (!w.database->Lock(error)) return "AO";
    db::Database& database = *w.database->db;
    IndexChanges changes(*w.database);
    if (w.kind == RelatedWrite::Kind::Insert) {
      changes.Inserted(w.segment, w.hkey, w.data);
    } else if (w.kind == RelatedWrite::Kind::Replace) {
      db::StoredSegment before;
      if (!database.Get(w.hkey, &before, error)) return "AO";
      changes.Replaced(w.segment, w.hkey, before.data, w.data);
    } else if (!changes.Deleted(w.hkey, error)) {
      return "AO";
    }
    if (std::string status = changes.Check(error); !status.empty()) return status;
    const bool done = w.kind == RelatedWrite::Kind::Insert    ? database.Insert(w.hkey, w.segment, w.data, error)
                      : w.kind == RelatedWrite::Kind::Replace ? database.Replace(w.hkey, w.data, error)
                                                              : database.DeleteTree(w.hkey, error) >= 0;
    if (!done || !changes.Write(error)) return "AO";
    ++w.database->writes;
  }
  return {};
}

}  // namespace imsrt::dli
