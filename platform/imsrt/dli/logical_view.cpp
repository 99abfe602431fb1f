// logical_view.cpp - a logical DBD's hierarchy over its physical databases, and its changes.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/logical_view.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/dli/database_pcb.h"

namespace imsrt::dli {

namespace {

// KEY sensitivity: the segment's sequence field in its place, blanks around it.
std::string KeyOnly(const db::SegmentDef& s, std::string_view data) {
  std::string shown(data.size(), ' ');
  if (s.Keyed() && data.size() >= static_cast<std::size_t>(s.KeyStart() + s.KeyLength() - 1))
    shown.replace(static_cast<std::size_t>(s.KeyStart() - 1), static_cast<std::size_t>(s.KeyLength()),
                  data.substr(static_cast<std::size_t>(s.KeyStart() - 1), static_cast<std::size_t>(s.KeyLength())));
  return shown;
}

void RemoveDirectory(const std::string& directory);

// Scratch directories (PREFIX-PID-XXXXXX) that programs killed before their end left in `tmp`:
// those of this user whose process is gone are removed.
void RemoveLeftovers(const std::string& tmp, const std::string& prefix) {
  DIR* d = opendir(tmp.c_str());
  if (!d) return;
  std::vector<std::string> gone;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size()) continue;
    const std::string pid = name.substr(prefix.size(), dash - prefix.size());
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st;
    const std::string path = tmp + "/" + name;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    if (kill(static_cast<pid_t>(std::atol(pid.c_str())), 0) != 0 && errno == ESRCH) gone.push_back(path);
  }
  closedir(d);
  for (const std::string& path : gone) RemoveDirectory(path);
}

void RemoveDirectory(const std::string& directory) {
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") unlink((directory + "/" + name).c_str());
    }
    closedir(d);
  }
  rmdir(directory.c_str());
}

}  // namespace

LogicalView::~LogicalView() {
  m_database.reset();
  if (!m_directory.empty()) RemoveDirectory(m_directory);
}

// IBM, "Specifying logical relationships in the logical DBD" and DFS2430I: each SEGM names its
// source segment; a concatenated segment names a logical child and then its destination parent
// (its logical parent, or, for a virtual logical child, the real child's physical parent); a
// segment under another is that one's physical child (under a concatenated segment: of its
// destination parent or of its logical child).
std::shared_ptr<LogicalView> LogicalView::Make(const db::DatabaseDescription& logical, const Relationships& related,
                                               std::string* error) {
  std::shared_ptr<LogicalView> view(new LogicalView);
  view->m_related = &related;
  std::vector<db::SegmentDef> segments;
  for (std::size_t i = 0; i < logical.Segments().size(); ++i) {
    const db::SegmentDef& l = logical.Segments()[i];
    const std::string where = "DBD " + logical.Name() + ", segment " + l.name + ": ";
    Source src;
    src.db = related.Find(l.sourceDbd);
    src.segment = src.db ? src.db->dbd.Find(l.sourceSegment) : -1;
    if (src.segment < 0 || !src.db->db) {
      *error = where + "its source " + l.sourceSegment + " is no segment of a loaded database " + l.sourceDbd;
      return nullptr;
    }
    src.keyOnly = l.sourceKeyOnly;
    const db::SegmentDef& s = src.db->dbd.Segment(src.segment);
    db::SegmentDef v;
    v.name = l.name;
    v.code = static_cast<int>(i) + 1;
    v.level = l.level;
    v.parent = l.parent;
    v.fields = s.fields;
    v.keyField = s.keyField;
    v.minLength = v.maxLength = s.maxLength;
    // Where the parent's occurrences have physical children: its own segment, or for a
    // concatenated parent its destination parent and its logical child.
    bool placed = l.parent < 0 && s.parent < 0;
    if (l.parent >= 0) {
      const Source& p = view->m_sources[static_cast<std::size_t>(l.parent)];
      SharedDatabase* childDb = p.virtualChild ? p.realDb : p.db;
      const int child = p.virtualChild ? p.realChild : p.segment;
      if (p.destination >= 0 && src.db == p.destinationDb && s.parent == p.destination) {
        placed = true;
      } else if (src.db == childDb && s.parent == child) {
        placed = true;
        src.underChild = p.destination >= 0;  // a dependent of the logical child, not of the parent
      }
    }
    if (s.VirtualSegment()) {
      // Seen from the logical parent: the real child, with its physical parent's key in front.
      src.virtualChild = true;
      src.realDb = related.Find(s.sourceDbd);
      src.realChild = src.realDb ? src.realDb->dbd.Find(s.sourceSegment) : -1;
      if (src.realChild < 0 || !src.realDb->db || src.realDb->dbd.Segment(src.realChild).parent < 0) {
        *error = where + "the real logical child " + s.sourceSegment + " is no segment of a loaded database " + s.sourceDbd;
        return nullptr;
      }
    }
    if (l.destinationSegment.empty()) {
      if (s.Variable()) {
        *error = where + "a variable-length segment is not shown through a logical DBD here";
        return nullptr;
      }
      src.childLength = s.maxLength;
    } else {
      src.destinationDb = related.Find(l.destinationDbd);
      src.destination = src.destinationDb ? src.destinationDb->dbd.Find(l.destinationSegment) : -1;
      src.destinationKeyOnly = l.destinationKeyOnly;
      if (src.destination < 0 || !src.destinationDb->db) {
        *error = where + "its destination parent " + l.destinationSegment + " is no segment of a loaded database " +
                 l.destinationDbd;
        return nullptr;
      }
      const db::SegmentDef& d = src.destinationDb->dbd.Segment(src.destination);
      bool fits;
      if (src.virtualChild) {
        // Seen from the logical parent: the real child's physical parent is the destination.
        fits = src.realDb == src.destinationDb && src.realDb->dbd.Segment(src.realChild).parent == src.destination;
      } else {
        fits = s.LogicalChildSegment() && s.logicalParentDbd == l.destinationDbd && s.logicalParent == d.name;
      }
      if (!fits || s.Variable() || d.Variable()) {
        *error = where + l.destinationSegment + " (DBD " + l.destinationDbd + ") is not the destination parent of " +
                 l.sourceSegment + " (DBD " + l.sourceDbd + "), or one of them is variable-length";
        return nullptr;
      }
      src.childLength = s.maxLength;
      v.minLength = v.maxLength = s.maxLength + d.maxLength;
      for (db::FieldDef f : d.fields) {
        f.start += s.maxLength;
        f.sequence = ' ';
        v.fields.push_back(std::move(f));
      }
    }
    if (!placed) {
      *error = where + "its source " + l.sourceSegment + " is not " +
               (l.parent < 0 ? std::string("a root segment") : "a physical child of its parent's source");
      return nullptr;
    }
    view->m_sources.push_back(src);
    segments.push_back(std::move(v));
  }
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (segments[i].parent >= 0) segments[static_cast<std::size_t>(segments[i].parent)].children.push_back(static_cast<int>(i));
  view->m_dbd = db::DatabaseDescription::Made(logical.Name(), logical.Access(), std::move(segments));

  const char* tmp = std::getenv("TMPDIR");
  const std::string scratch = tmp && *tmp ? tmp : "/tmp";
  RemoveLeftovers(scratch, "imsview-");
  std::string pattern = scratch + "/imsview-" + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    *error = "DBD " + logical.Name() + ": no scratch directory for its view in " + pattern;
    return nullptr;
  }
  view->m_directory = pattern;
  if (!db::Database::ZeroLoad(view->m_directory, view->m_dbd, true, error)) return nullptr;
  view->m_database = db::Database::Open(view->m_directory, view->m_dbd, db::Database::Mode::Write, error);
  if (!view->m_database) return nullptr;
  return view;
}

db::DatabaseDescription LogicalView::OfPhysical(const db::DatabaseDescription& physical) {
  std::vector<db::SegmentDef> segments = physical.Segments();
  for (db::SegmentDef& s : segments) {
    s.sourceSegment = s.name;
    s.sourceDbd = physical.Name();
    s.destinationSegment.clear();
    s.destinationDbd.clear();
  }
  return db::DatabaseDescription::Made(physical.Name(), physical.Access(), std::move(segments));
}

std::uint64_t LogicalView::SourceWrites() const {
  std::uint64_t sum = 0;
  for (const Source& s : m_sources) {
    sum += s.db->writes;
    if (s.destinationDb) sum += s.destinationDb->writes;
    if (s.realDb) sum += s.realDb->writes;
  }
  return sum;
}

bool LogicalView::Refresh(std::string* error) {
  if (m_written == SourceWrites()) return true;
  return Write(error);
}

const std::string& LogicalView::ParentSource(int childType, const Origin& parent) const {
  const Source& p = m_sources[static_cast<std::size_t>(m_dbd.Segment(childType).parent)];
  if (p.destination < 0 || m_sources[static_cast<std::size_t>(childType)].underChild) return parent.hkey;
  return parent.destinationKey;
}

bool LogicalView::Add(int type, const std::string& parentView, const Origin& origin, std::string* error) {
  std::string data;
  if (!Shown(type, origin, &data, error)) return error->empty();  // a child whose parent is gone shows nothing
  const db::SegmentDef& v = m_dbd.Segment(type);
  const std::string key = parentView + db::KeyPart(v, data, v.UniqueKey() ? 0 : ++m_twin);
  if (!m_shared->db->Insert(key, type, data, error)) return false;
  Origin& kept = m_origins[key] = origin;
  kept.type = type;
  return WriteChildren(type, key, origin, error);
}

bool LogicalView::Shown(int type, const Origin& origin, std::string* data, std::string* error) const {
  const Source& s = m_sources[static_cast<std::size_t>(type)];
  db::StoredSegment stored;
  if (s.virtualChild) {
    SharedDatabase* real = s.realDb;
    if (!real->db->Get(origin.hkey, &stored, error)) return false;
    const std::size_t lpck = static_cast<std::size_t>(ConcatenatedKeyLength(s.db->dbd, s.db->dbd.Segment(s.segment).parent));
    *data = db::ConcatenatedKey(real->dbd, origin.destinationKey);
    data->append(std::string_view(stored.data).substr(std::min(lpck, stored.data.size())));
    data->resize(static_cast<std::size_t>(s.childLength), ' ');
  } else {
    if (!s.db->db->Get(origin.hkey, &stored, error)) return false;
    *data = std::move(stored.data);
  }
  if (s.keyOnly) *data = KeyOnly(s.db->dbd.Segment(s.segment), *data);
  if (s.destination < 0) return true;
  if (!s.destinationDb->db->Get(origin.destinationKey, &stored, error)) return false;
  const db::SegmentDef& d = s.destinationDb->dbd.Segment(s.destination);
  data->append(s.destinationKeyOnly ? KeyOnly(d, stored.data) : stored.data);
  return true;
}

bool LogicalView::WriteChildren(int parentType, const std::string& parentView, const Origin& parent, std::string* error) {
  for (int c : m_dbd.Segment(parentType).children) {
    const Source& s = m_sources[static_cast<std::size_t>(c)];
    const std::string& under = ParentSource(c, parent);
    if (s.virtualChild) {
      // The real children anywhere in their database that point at this logical parent.
      const std::string ckey = db::ConcatenatedKey(s.db->dbd, under);
      auto cursor = s.realDb->db->Scan("", false, error);
      if (!cursor) return false;
      std::vector<Origin> found;
      db::StoredSegment lc;
      while (cursor->Next(&lc, error))
        if (lc.segment == s.realChild && HasPrefix(lc.data, ckey)) found.push_back({lc.hkey, ParentKeyOf(s.realDb->dbd, lc.hkey)});
      if (!error->empty()) return false;
      for (const Origin& o : found)
        if (!Add(c, parentView, o, error)) return false;
      continue;
    }
    SharedDatabase* db = s.db;
    const db::SegmentDef& seg = db->dbd.Segment(s.segment);
    const std::string start = under + static_cast<char>(seg.code);
    auto cursor = db->db->Scan(start, false, error);
    if (!cursor) return false;
    std::vector<Origin> found;
    db::StoredSegment x;
    while (cursor->Next(&x, error) && HasPrefix(x.hkey, start)) {
      if (x.segment != s.segment) continue;
      Origin o{x.hkey, {}};
      if (s.destination >= 0) {
        // The logical parent its LPCK names.
        const db::DatabaseDescription& dd = s.destinationDb->dbd;
        const std::size_t lpck = static_cast<std::size_t>(ConcatenatedKeyLength(dd, s.destination));
        if (x.data.size() < lpck || !KeyOfConcatenatedKey(dd, s.destination, std::string_view(x.data).substr(0, lpck), &o.destinationKey))
          continue;
      }
      found.push_back(std::move(o));
    }
    if (!error->empty()) return false;
    for (const Origin& o : found)
      if (!Add(c, parentView, o, error)) return false;
  }
  return true;
}

bool LogicalView::Write(std::string* error) {
  db::Database& view = *m_shared->db;
  for (DatabasePcb* p : m_shared->users) p->CloseReads();
  if (!view.Begin(error) || !view.Clear(error)) return false;
  m_origins.clear();
  m_twin = 0;
  const Source& root = m_sources[0];
  const std::string start(1, static_cast<char>(root.db->dbd.Segment(root.segment).code));
  auto cursor = root.db->db->Scan(start, false, error);
  if (!cursor) return false;
  std::vector<std::string> roots;
  db::StoredSegment x;
  while (cursor->Next(&x, error) && HasPrefix(x.hkey, start))
    if (x.segment == root.segment) roots.push_back(x.hkey);
  if (!error->empty()) return false;
  cursor.reset();
  for (const std::string& r : roots)
    if (!Add(0, "", {r, {}}, error)) {
      view.Rollback();
      return false;
    }
  return Commit(view, error);
}

bool LogicalView::Written(const std::vector<RelatedWrite>& writes, bool fresh, std::string* error) {
  for (const RelatedWrite& w : writes)
    if (w.kind != RelatedWrite::Kind::Replace) fresh = false;
  if (!fresh) return Write(error);
  // A REPL changes no key: each view segment made from a replaced one gets its new data.
  db::Database& view = *m_shared->db;
  for (DatabasePcb* p : m_shared->users) p->CloseReads();
  if (!view.Begin(error)) return false;
  for (const auto& [key, origin] : m_origins) {
    const Source& s = m_sources[static_cast<std::size_t>(origin.type)];
    const SharedDatabase* own = s.virtualChild ? s.realDb : s.db;
    bool changed = false;
    for (const RelatedWrite& w : writes)
      changed = changed || (w.database == own && w.hkey == origin.hkey) ||
                (w.database == s.destinationDb && w.hkey == origin.destinationKey);
    std::string data;
    if (changed && !(Shown(origin.type, origin, &data, error) && view.Replace(key, data, error))) {
      view.Rollback();
      return false;
    }
  }
  return Commit(view, error);
}

// Ends a write of the view: the readers of the shared view read it again.
bool LogicalView::Commit(db::Database& view, std::string* error) {
  if (!view.Commit(error)) return false;
  m_written = SourceWrites();
  ++m_shared->writes;
  return m_shared->Read(error);
}

// IBM, "Replace rules" and RX: a segment whose replace rule is P is replaced only on its
// physical path (RX, nothing replaced); under L a destination parent reached through a
// concatenated segment is left as it is with a blank status (its logical child half is
// replaced); under V it is replaced. A key or an LPCK is not changed (DA).
std::string LogicalView::Replace(const std::string& hkey, const std::string& old, const std::string& data,
                                 std::string* error) {
  const int type = db::KeySegment(m_dbd, hkey);
  auto it = m_origins.find(hkey);
  if (type < 0 || it == m_origins.end()) return "DJ";
  const Origin origin = it->second;
  const Source& s = m_sources[static_cast<std::size_t>(type)];
  std::vector<RelatedWrite> writes;
  const std::size_t childLength = s.destination < 0 ? data.size() : static_cast<std::size_t>(s.childLength);
  const std::string childOld = old.substr(0, childLength), childNew = data.substr(0, childLength);
  if (childOld != childNew && !s.keyOnly) {
    db::StoredSegment stored;
    if (s.virtualChild) {
      SharedDatabase* real = s.realDb;
      const db::SegmentDef& rs = real->dbd.Segment(s.realChild);
      const std::size_t ppck = static_cast<std::size_t>(ConcatenatedKeyLength(real->dbd, rs.parent));
      if (rs.rules[2] == 'P') return "RX";
      if (childOld.substr(0, ppck) != childNew.substr(0, ppck)) return "DA";
      if (!real->db->Get(origin.hkey, &stored, error)) return "AO";
      const std::size_t lpck = stored.data.size() - (static_cast<std::size_t>(s.childLength) - ppck);
      std::string changed = stored.data.substr(0, lpck) + childNew.substr(ppck);
      writes.push_back({real, RelatedWrite::Kind::Replace, origin.hkey, s.realChild, std::move(changed)});
    } else {
      if (!s.db->db->Get(origin.hkey, &stored, error)) return "AO";
      if (std::string status = m_related->Replace(*s.db, origin.hkey, s.segment, stored.data, childNew, &writes, error);
          !status.empty())
        return status;
      writes.insert(writes.begin(), {s.db, RelatedWrite::Kind::Replace, origin.hkey, s.segment, childNew});
    }
  }
  if (s.destination >= 0 && !s.destinationKeyOnly) {
    const std::string parentOld = old.substr(childLength), parentNew = data.substr(childLength);
    const db::SegmentDef& d = s.destinationDb->dbd.Segment(s.destination);
    if (parentOld != parentNew) {
      if (d.Keyed() && db::SequenceField(d, parentOld) != db::SequenceField(d, parentNew)) return "DA";
      if (d.rules[2] == 'P') return "RX";
      if (d.rules[2] == 'V')
        writes.push_back({s.destinationDb, RelatedWrite::Kind::Replace, origin.destinationKey, s.destination, parentNew});
    }
  }
  const bool fresh = m_written == SourceWrites();
  if (std::string status = m_related->Apply(writes, error); !status.empty()) return status;
  return Written(writes, fresh, error) ? "" : "AO";
}

// IBM, "Delete rules summary": a DLET of a concatenated segment deletes its logical child only;
// seen from the logical parent (virtual pairing) that is a logical deletion, which takes the
// child away as a whole under delete rule V. Under L and P the child would stay on its
// physical path, hidden from this one: that state is not kept here, so the call answers DX and
// nothing is deleted.
std::string LogicalView::Delete(const std::string& hkey, std::string* error) {
  const int type = db::KeySegment(m_dbd, hkey);
  auto it = m_origins.find(hkey);
  if (type < 0 || it == m_origins.end()) return "DJ";
  const Source& s = m_sources[static_cast<std::size_t>(type)];
  SharedDatabase* db = s.virtualChild ? s.realDb : s.db;
  if (s.virtualChild && db->dbd.Segment(s.realChild).rules[1] != 'V') return "DX";
  std::vector<RelatedWrite> writes;
  if (std::string status = m_related->Delete(*db, it->second.hkey, &writes, error); !status.empty()) return status;
  writes.insert(writes.begin(), {db, RelatedWrite::Kind::Delete, it->second.hkey, -1, {}});
  if (std::string status = m_related->Apply(writes, error); !status.empty()) return status;
  return Write(error) ? "" : "AO";
}

// IBM, "Insert rules" and "Status codes that can be issued after an ISRT call": a concatenated
// segment's destination parent must exist under insert rule P (IX); under L it is inserted
// when it does not exist and left as it is when it does; under V it is inserted or replaced.
// The key check: the destination parent's key in its half of the I/O area equals the last
// key of the logical child's LPCK (IX otherwise); the destination parent's own parent must
// exist (GE). A segment that exists answers II.
std::string LogicalView::Insert(const std::string& parentKey, int segment, const std::string& data, std::string* error) {
  const Source& s = m_sources[static_cast<std::size_t>(segment)];
  Origin parent;
  if (!parentKey.empty()) {
    auto it = m_origins.find(parentKey);
    if (it == m_origins.end()) return "GE";
    parent = it->second;
  }
  const std::string under = parentKey.empty() ? std::string() : ParentSource(segment, parent);
  // The logical child (or the segment itself) and where it goes.
  SharedDatabase* childDb = s.virtualChild ? s.realDb : s.db;
  const int childType = s.virtualChild ? s.realChild : s.segment;
  const db::SegmentDef& cs = childDb->dbd.Segment(childType);
  const std::size_t childLength = s.destination < 0 ? data.size() : static_cast<std::size_t>(s.childLength);
  std::string childData = data.substr(0, childLength);
  std::vector<RelatedWrite> before;  // the destination parent, written first
  std::string childParent = under;
  if (s.destination >= 0) {
    const db::DatabaseDescription& dd = s.destinationDb->dbd;
    const db::SegmentDef& d = dd.Segment(s.destination);
    const std::string parentData = data.substr(childLength);
    const std::size_t dpck = static_cast<std::size_t>(ConcatenatedKeyLength(dd, s.destination));
    std::string dpKey;
    if (childData.size() < dpck || !KeyOfConcatenatedKey(dd, s.destination, std::string_view(childData).substr(0, dpck), &dpKey))
      return "IX";
    if (d.Keyed() && db::SequenceField(d, parentData) != std::string_view(childData).substr(dpck - static_cast<std::size_t>(d.KeyLength()), static_cast<std::size_t>(d.KeyLength())))
      return "IX";
    db::StoredSegment existing;
    const bool exists = s.destinationDb->db->Get(dpKey, &existing, error);
    if (!error->empty()) return "AO";
    const char rule = d.rules[0];
    if (!exists) {
      if (rule == 'P') return "IX";
      const std::string above = ParentKeyOf(dd, dpKey);
      if (d.parent >= 0 && !s.destinationDb->db->Get(above, &existing, error)) return error->empty() ? "GE" : "AO";
      before.push_back({s.destinationDb, RelatedWrite::Kind::Insert, dpKey, s.destination, parentData});
    } else if (rule == 'V') {
      before.push_back({s.destinationDb, RelatedWrite::Kind::Replace, dpKey, s.destination, parentData});
    }
  }
  if (s.virtualChild) {
    // The real child goes under its physical parent (the destination parent, or the one the
    // I/O area's key names, which must exist: IX), pointing at the logical parent the PCB
    // stands on.
    const int pp = cs.parent;
    const std::size_t ppck = static_cast<std::size_t>(ConcatenatedKeyLength(childDb->dbd, pp));
    db::StoredSegment physicalParent;
    if (childData.size() < ppck || !KeyOfConcatenatedKey(childDb->dbd, pp, std::string_view(childData).substr(0, ppck), &childParent))
      return "IX";
    if (before.empty() && !childDb->db->Get(childParent, &physicalParent, error)) return error->empty() ? "IX" : "AO";
    std::string real = db::ConcatenatedKey(s.db->dbd, under);
    real.append(childData.substr(ppck));
    real.resize(static_cast<std::size_t>(cs.maxLength), ' ');
    childData = std::move(real);
  }
  if (!childDb->Lock(error)) return "AO";
  const std::string childKey = childParent + db::KeyPart(cs, childData, cs.UniqueKey() ? 0 : childDb->db->NextTwin());
  db::StoredSegment existing;
  if (cs.UniqueKey() && childDb->db->Get(childKey, &existing, error)) return "II";
  if (!error->empty()) return "AO";
  std::vector<RelatedWrite> writes;
  const bool parentIsNew = !before.empty() && before[0].kind == RelatedWrite::Kind::Insert;
  if (!parentIsNew)
    if (std::string status = m_related->Insert(*childDb, childKey, childType, childData, &writes, error); !status.empty())
      return status;
  if (std::string status = m_related->Apply(before, error); !status.empty()) return status;
  writes.insert(writes.begin(), {childDb, RelatedWrite::Kind::Insert, childKey, childType, childData});
  if (parentIsNew) {
    if (std::string status = m_related->Apply({writes[0]}, error); !status.empty()) return status;
    writes.clear();
    if (std::string status = m_related->Insert(*childDb, childKey, childType, childData, &writes, error); !status.empty())
      return status;
  }
  if (std::string status = m_related->Apply(writes, error); !status.empty()) return status;
  return Write(error) ? "" : "AO";
}

std::string LogicalView::KeyOf(const std::string& parentKey, int segment, const std::string& data) const {
  const db::SegmentDef& seg = m_dbd.Segment(segment);
  const std::string start = parentKey + static_cast<char>(seg.code);
  std::string key, error;
  auto cursor = m_shared->db->Scan(start, false, &error);
  db::StoredSegment x;
  while (cursor && cursor->Next(&x, &error) && HasPrefix(x.hkey, start))
    if (x.segment == segment && (seg.Keyed() ? db::SequenceField(seg, x.data) == db::SequenceField(seg, data) : x.data == data))
      key = x.hkey;
  return key.empty() ? parentKey : key;
}

}  // namespace imsrt::dli
