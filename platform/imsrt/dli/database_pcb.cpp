// database_pcb.cpp - DL/I database calls over the local database run-time.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/database_pcb.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/dli/get_status.h"
#include "platform/imsrt/dli/logical_view.h"
#include "platform/imsrt/dli/pcb_layout.h"

namespace imsrt::dli {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The reader of a PCB: with PROCSEQ= the view through the index it names, else the database.
std::unique_ptr<SegmentReader> ReaderFor(const PcbDefinition& definition, SharedDatabase* database, std::string* error) {
  if (definition.procseq.empty()) return std::make_unique<StoredReader>(*database);
  for (std::size_t i = 0; i < database->indexes.size(); ++i) {
    const db::SecondaryIndex& ix = database->indexes[i];
    if (ix.IndexDbd() != definition.procseq) continue;
    *error = SecondaryView::Unusable(database->dbd, ix);
    if (!error->empty()) break;
    return std::make_unique<SecondaryView>(*database, ix, *database->indexDatabases[i]);
  }
  if (error->empty()) *error = "PROCSEQ=" + definition.procseq + " is no secondary index of DBD " + database->dbd.Name();
  return std::make_unique<StoredReader>(*database);
}

}  // namespace

// One qualified retrieval under way: its plan, how many levels of the plan's path it goes down
// (a parent search of ISRT stops above the segment to insert), the segment fixed at a level
// (command codes U and V, the parents of a GNP, levels the PCB stays on), and the deepest
// level satisfied on the way, for the feedback of a failed call.
struct DatabasePcb::Search {
  const SearchPlan& plan;
  std::size_t depth;
  std::vector<std::string> fixed;
  int deepest = -1;
  std::string deepestKey;
  std::string examined;  // the furthest point the search looked at: a failed call goes on after it
  bool failed = false;
  std::string error;     // what failed

  Search(const SearchPlan& p, std::size_t levels) : plan(p), depth(levels), fixed(levels) {}
  void Examined(const std::string& key) {
    if (key > examined) examined = key;
  }
};

DatabasePcb::DatabasePcb(const PcbDefinition& definition, SharedDatabase* database, unsigned char* mask,
                         bool batch)
    : m_definition(definition),
      m_shared(database),
      m_mask(mask),
      m_batch(batch),
      m_reader(ReaderFor(definition, database, &m_viewError)),
      m_view(dynamic_cast<SecondaryView*>(m_reader.get())),
      m_dbd(m_reader->Dbd()),
      m_position(m_dbd, definition.multiplePositioning) {
  const db::DatabaseDescription& dbd = m_dbd;
  if (!m_viewError.empty()) m_viewError = "PCB " + std::to_string(definition.number) + " (" + definition.target + "): " + m_viewError;
  m_sensitive.assign(dbd.Segments().size(), false);
  m_procopt.assign(dbd.Segments().size(), std::string());
  m_views.resize(dbd.Segments().size());
  for (const SensitiveSegment& s : definition.sensegs) {
    int index = dbd.Find(s.name);
    if (index < 0) continue;
    m_sensitive[static_cast<std::size_t>(index)] = true;
    m_procopt[static_cast<std::size_t>(index)] = s.procopt.empty() ? definition.procopt : s.procopt;
    if (s.fields.empty()) continue;
    auto view = std::make_unique<FieldView>();
    std::string error;
    if (!view->Build(dbd.Segment(index), s.fields, &error)) {
      if (m_viewError.empty()) m_viewError = "PCB " + std::to_string(definition.number) + " (" + definition.target + "): " + error;
      continue;
    }
    m_views[static_cast<std::size_t>(index)] = std::move(view);
  }
  // IBM, DFS2440W: through a secondary index the target (and its inverted parents) cannot be
  // inserted or deleted: its processing options lose I and D. An index read as a database
  // of its own is kept by its source's calls: it is only read here.
  auto withoutChanges = [](std::string options, const char* taken) {
    if (const std::size_t a = options.find('A'); a != std::string::npos) options.replace(a, 1, "GRID");
    std::string kept;
    for (char c : options)
      if (!std::strchr(taken, c)) kept += c;
    return kept;
  };
  if (m_view) m_view->SetSensitive(m_sensitive);
  if (m_view) {
    m_procopt[0] = withoutChanges(m_procopt[0], "IDL");
    for (int parent : m_view->InvertedParents())
      m_procopt[static_cast<std::size_t>(parent)] = withoutChanges(m_procopt[static_cast<std::size_t>(parent)], "IDL");
  }
  if (m_shared->indexOf)
    for (std::string& p : m_procopt) p = withoutChanges(p, "IRDL");
  m_pathOption = definition.procopt.find('P') != std::string::npos;
  m_load = definition.procopt.find('L') != std::string::npos;
  // IBM, "Locking to provide program isolation": a PCB that may update locks the database
  // records it reaches; PROCOPT GO reads without locks (and without that integrity), and other
  // reads see committed data only. A load (L) runs alone.
  bool updates = false;
  for (const std::string& p : m_procopt) updates = updates || p.find_first_of("IRDA") != std::string::npos;
  m_locks = updates && !m_load && definition.procopt.find('O') == std::string::npos && database->db &&
            database->db->LocksRecords();
  std::memset(m_mask, ' ', MaskSize());
  pcb::PutText(m_mask, pcb::database::kDbdName, 8, definition.target);
  pcb::PutText(m_mask, pcb::database::kLevel, 2, "00");
  pcb::PutText(m_mask, pcb::database::kProcopt, 4, definition.procopt);
  pcb::PutFullword(m_mask, pcb::database::kReserved, 0);
  pcb::PutFullword(m_mask, pcb::database::kKeyLength, 0);
  pcb::PutFullword(m_mask, pcb::database::kSensitive, static_cast<std::uint32_t>(definition.sensegs.size()));
}

void DatabasePcb::Reset() {
  ReleaseRecord();
  m_position.Cancel();
  m_hold = Hold{};
  CloseReads();
}

void DatabasePcb::RestorePosition(const std::string& hkey) {
  Reset();
  if (hkey.empty()) return;
  m_position.Set(hkey);
  m_position.SetParentage(hkey);
}

const std::vector<std::size_t>& DatabasePcb::SsaLengths() const {
  static const std::vector<std::size_t> none;
  return m_readSsas ? m_plans.Last().lengths : none;
}

std::string DatabasePcb::Failed(const std::string& error) {
  m_lastError = error.empty() ? "the database could not be read or written" : error;
  return m_shared->db && m_shared->db->Deadlocked() ? "BC" : "AO";
}

std::string_view DatabasePcb::RootOf(std::string_view hkey) const {
  const std::size_t length = static_cast<std::size_t>(db::KeyPartLength(m_shared->dbd.Segment(0)));
  return hkey.size() >= length && hkey[0] == '\x01' ? hkey.substr(0, length) : std::string_view();
}

void DatabasePcb::ReleaseRecord() {
  if (m_lockedRecord.empty()) return;
  m_shared->db->UnlockRecord(m_lockedRecord);
  m_lockedRecord.clear();
}

std::string DatabasePcb::LockedCall(Function function, unsigned char* io, const std::vector<const unsigned char*>& ssas,
                                    std::size_t ssaLimit) {
  const bool get = IsGet(function);
  std::optional<Position> before;
  std::optional<Hold> hold;
  if (get) before.emplace(m_position), hold.emplace(m_hold);
  std::string status;
  for (int attempt = 0;; ++attempt) {
    status = CallOnce(function, io, ssas, ssaLimit);
    if (status == "BC" || status == "AO") return status;
    const std::string root(RootOf(m_position.Current()));
    if (root == m_lockedRecord) break;
    ReleaseRecord();
    if (root.empty()) break;
    bool waited = false;
    std::string error;
    if (!m_shared->db->LockRecord(root, true, &waited, &error)) return Finish(Failed(error));
    m_lockedRecord = root;
    // A few times at most: each time the record read was gone when its lock came.
    if (!get || attempt == 8) break;
    m_position = *before;
    m_hold = *hold;
    CloseReads();
  }
  if (!get && status == "  ") m_shared->db->KeepRecordLocked(m_lockedRecord);
  return status;
}

void DatabasePcb::FreshRead() {
  const auto now = std::chrono::steady_clock::now();
  if (now - m_shared->readSince < std::chrono::milliseconds(SharedDatabase::kFreshMs)) return;
  for (const DatabasePcb* p : m_shared->users)
    if (p->Reading()) return;
  std::string error;
  if (m_shared->db->Commit(&error)) m_shared->Read(&error);
}

bool SharedDatabase::Lock(std::string* error) {
  if (updating) return true;
  // An open read would keep the snapshot it started with; the lock needs the latest.
  for (DatabasePcb* p : users) p->CloseReads();
  if (!db->Begin(error)) return false;
  updating = true;
  return true;
}

std::string DatabasePcb::BeginUpdate() {
  std::string error;
  return m_shared->Lock(&error) ? std::string() : Failed(error);
}

std::string DatabasePcb::CheckIndexes(IndexChanges& changes) {
  std::string error;
  const std::string status = changes.Check(&error);
  return status == "AO" ? Failed(error) : status;
}

void DatabasePcb::CloseReads() {
  m_cursor.reset();
  m_cursorAtPosition = false;
  m_cursorAt.clear();
}

std::string DatabasePcb::KeyFeedback() const {
  std::size_t length = pcb::Fullword(m_mask + pcb::database::kKeyLength);
  if (length > static_cast<std::size_t>(m_definition.keyLength)) length = static_cast<std::size_t>(m_definition.keyLength);
  return std::string(reinterpret_cast<const char*>(m_mask + pcb::database::kKeyFeedback), length);
}

std::size_t DatabasePcb::AreaLength(int segment, const unsigned char* data) const {
  if (KeyOnly(segment)) return 0;
  if (const FieldView* view = m_views[static_cast<std::size_t>(segment)].get()) return view->Length();
  const db::SegmentDef& s = m_dbd.Segment(segment);
  if (!s.Variable()) return static_cast<std::size_t>(s.maxLength);
  return std::min<std::size_t>(pcb::Halfword(data), static_cast<std::size_t>(s.maxLength));
}

bool DatabasePcb::KeyOnly(int segment) const {
  return m_procopt[static_cast<std::size_t>(segment)].find('K') != std::string::npos;
}

bool DatabasePcb::Allows(int segment, char option) const {
  const std::string& p = m_procopt[static_cast<std::size_t>(segment)];
  auto has = [&](char c) { return p.find(c) != std::string::npos; };
  // IBM, PSBGEN SENSEG PROCOPT=K: the program may reach the segment (and through it its
  // dependents) but not change it.
  if (has('K')) return option == 'G';
  if (option == 'G') return has('G') || has('A') || has('R') || has('D') || has('K') || has('O');
  if (option == 'I') return has('I') || has('A') || has('L');
  return has(option) || has('A');
}

std::size_t DatabasePcb::SegmentLength(int segment, const unsigned char* data) const {
  const db::SegmentDef& s = m_dbd.Segment(segment);
  if (!s.Variable()) return static_cast<std::size_t>(s.maxLength);
  const std::size_t ll = pcb::Halfword(data);
  return ll >= static_cast<std::size_t>(s.minLength) && ll <= static_cast<std::size_t>(s.maxLength) && ll >= 2 ? ll : 0;
}

std::size_t DatabasePcb::ToArea(int segment, std::string_view data, unsigned char* io) const {
  // IBM, "Keeping a program from accessing the data: data sensitivity": of a key-sensitive
  // segment the program gets only the key, in the key feedback; nothing of it reaches the I/O
  // area, not on a path call either, and the segments after it there move up.
  if (KeyOnly(segment)) return 0;
  if (m_view || m_shared->indexOf) {
    // Only the segment itself: not the index key a view adds, nor an index entry's pointer.
    const db::SegmentDef& s = m_dbd.Segment(segment);
    data = StoredData(segment, data);
    if (!s.Variable() && data.size() > static_cast<std::size_t>(s.maxLength)) data = data.substr(0, static_cast<std::size_t>(s.maxLength));
  }
  if (const FieldView* view = m_views[static_cast<std::size_t>(segment)].get()) {
    const std::string shown = view->ToView(data);
    std::memcpy(io, shown.data(), shown.size());
    return shown.size();
  }
  std::memcpy(io, data.data(), data.size());
  return data.size();
}

void DatabasePcb::Feedback(const std::string& hkey) {
  const db::DatabaseDescription& dbd = m_dbd;
  // Walk the key's levels: each keyed level adds its sequence field to the concatenated key.
  unsigned char* area = m_mask + pcb::database::kKeyFeedback;
  const std::size_t room = static_cast<std::size_t>(m_definition.keyLength);
  std::size_t at = 0, written = 0;
  int level = 0, segment = -1;
  while (at < hkey.size()) {
    const int code = static_cast<unsigned char>(hkey[at]);
    if (code < 1 || code > static_cast<int>(dbd.Segments().size())) break;
    segment = code - 1;
    const db::SegmentDef& s = dbd.Segment(segment);
    // IBM, "DL/I returns with secondary indexes": through an index the root's place holds the
    // search portion of the index key (without the subsequence fields).
    const std::size_t length = static_cast<std::size_t>(m_view && level == 0 ? m_view->Index().searchLength : s.KeyLength());
    if (written < room) std::memcpy(area + written, hkey.data() + at + 1, std::min(length, room - written));
    written += length;
    at += static_cast<std::size_t>(db::KeyPartLength(s));
    ++level;
  }
  // The bytes past the length keep what they held (IBM, key feedback area). Written in place:
  // this runs after every call that finds a segment.
  m_mask[pcb::database::kLevel] = static_cast<unsigned char>('0' + level / 10 % 10);
  m_mask[pcb::database::kLevel + 1] = static_cast<unsigned char>('0' + level % 10);
  if (segment >= 0) pcb::PutText(m_mask, pcb::database::kSegmentName, 8, dbd.Segment(segment).name);
  else std::memset(m_mask + pcb::database::kSegmentName, ' ', 8);
  pcb::PutFullword(m_mask, pcb::database::kKeyLength, static_cast<std::uint32_t>(written));
}

void DatabasePcb::NoFeedback() {
  pcb::PutText(m_mask, pcb::database::kLevel, 2, "00");
  pcb::PutText(m_mask, pcb::database::kSegmentName, 8, "");
  pcb::PutFullword(m_mask, pcb::database::kKeyLength, 0);
}

std::string DatabasePcb::Finish(const std::string& status) {
  pcb::PutStatus(m_mask, status);
  return status;
}

std::string DatabasePcb::Call(Function function, unsigned char* ioArea,
                              const std::vector<const unsigned char*>& ssaAddresses, std::size_t ssaLimit) {
  return m_locks ? LockedCall(function, ioArea, ssaAddresses, ssaLimit) : CallOnce(function, ioArea, ssaAddresses, ssaLimit);
}

std::string DatabasePcb::CallOnce(Function function, unsigned char* ioArea,
                                  const std::vector<const unsigned char*>& ssaAddresses, std::size_t ssaLimit) {
  const bool wasHolding = m_hold.active;
  const bool replaced = m_hold.replaced;
  m_hold.Release();
  m_readSsas = false;
  m_lastError.clear();
  if (!IsDatabaseCall(function)) return Finish("AD");
  if (!m_shared->db) return Finish("AI");  // the database was never zero-loaded
  if (m_shared->view) {
    // A logical DBD shows what its databases hold now.
    std::string error;
    if (!m_shared->view->Refresh(&error)) return Finish(Failed(error));
  }
  if (!m_shared->updating && !m_cursor) FreshRead();
  if (!ioArea) return Finish("AB");
  const SearchPlan& plan = m_plans.Read(ssaAddresses, ssaLimit, m_dbd, m_sensitive);
  m_readSsas = true;
  if (!plan.status.empty()) {
    if (plan.failedSsa > 0) {
      const std::size_t n = plan.failedSsa;
      char digits[3] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), 0};
      pcb::PutText(m_mask, pcb::database::kLevel, 2, digits);  // the SSA in error
    }
    // IBM, status codes for load programs, LE: a load's SSAs out of hierarchic order.
    if (m_load && function == Function::ISRT && plan.status == "AC" && plan.failedSsa == 0) return Finish("LE");
    return Finish(plan.status);
  }
  // IBM, field-level sensitivity: an SSA names only sensitive fields, or the sequence field.
  for (const Ssa& s : plan.ssas)
    if (const FieldView* view = m_views[static_cast<std::size_t>(s.segment)].get())
      for (const Qualification& q : s.qualifications)
        if (!view->Names(q.start, q.length, q.sequenceField)) return Finish("AK");
  if (IsGet(function)) return Finish(Get(function, ioArea, plan));
  if (function == Function::ISRT) return Finish(m_load ? Load(ioArea, plan) : Insert(ioArea, plan));
  m_hold.active = wasHolding;
  m_hold.replaced = replaced;
  const std::string status = function == Function::REPL ? Replace(ioArea, plan) : Delete(ioArea, plan);
  // The hold stays only after a REPL that went well, for a DLET of the same segments.
  if (function != Function::REPL || status != "  ") m_hold.Release();
  return Finish(status);
}

bool DatabasePcb::NextSensitive(const std::string& after, std::string_view scope, std::string_view* hkey,
                                int* segment, std::string_view* data, std::string* error) {
  SegmentReader& database = *m_reader;
  // The open read goes on from where it stopped when that is where the PCB stands.
  const bool goesOn = m_cursor && m_cursorWrites == m_shared->writes &&
                      (m_cursorAtPosition ? &after == &m_position.Current() : m_cursorAt == after);
  if (!goesOn) {
    m_cursor = database.Scan(after, true, error);
    m_cursorWrites = m_shared->writes;
    if (!m_cursor) return false;
  }
  m_cursorAtPosition = false;
  for (;;) {
    if (!m_cursor->Step(hkey, segment, data, error)) {
      m_cursor.reset();
      return false;
    }
    if (!scope.empty() && (hkey->size() <= scope.size() || !StartsWith(*hkey, scope))) {
      m_cursor.reset();
      return false;
    }
    if (*segment < 0 || *segment >= static_cast<int>(m_sensitive.size()) || !m_sensitive[static_cast<std::size_t>(*segment)]) {
      // Nothing under a segment the program cannot see is visible either.
      const std::string next = db::PrefixEnd(*hkey);
      if (next.empty()) {
        m_cursor.reset();
        return false;
      }
      m_cursor = database.Scan(next, false, error);
      if (!m_cursor) return false;
      continue;
    }
    return true;
  }
}

bool DatabasePcb::Find(Search& search, std::size_t level, const std::string& parentKey, const std::string* bound,
                       db::StoredSegment* out) {
  SegmentReader& database = *m_reader;
  const db::DatabaseDescription& dbd = m_dbd;
  const SearchPlan& plan = search.plan;
  const int type = plan.path[level];
  const db::SegmentDef& seg = dbd.Segment(type);
  const Ssa* requirement = plan.requirement[level];
  const bool target = level + 1 == search.depth;
  if (plan.first[level]) bound = nullptr;  // command code F: from the first twin again
  std::string error;
  auto satisfies = [&](const db::StoredSegment& c) {
    if (!requirement) return true;
    if (requirement->keyed) return db::ConcatenatedKey(dbd, c.hkey) == requirement->concatenatedKey;
    return requirement->Matches(c.data);
  };
  auto note = [&](const db::StoredSegment& c) {
    if (static_cast<int>(level) >= search.deepest) {
      search.deepest = static_cast<int>(level);
      search.deepestKey = c.hkey;
    }
  };
  // The bound for the dependents of candidate `c`: the call's bound when it lies under c.
  auto deeperBound = [&](const db::StoredSegment& c) -> const std::string* {
    return bound && bound->size() > c.hkey.size() && StartsWith(*bound, c.hkey) ? bound : nullptr;
  };

  if (!search.fixed[level].empty()) {
    db::StoredSegment c;
    if (!database.Get(search.fixed[level], &c, &error)) {
      search.failed = !error.empty();
      search.error = error;
      return false;
    }
    search.Examined(c.hkey);
    if (!satisfies(c)) return false;
    note(c);
    // A segment before the bound with nothing of the bound under it has nothing to offer.
    if (!target && bound && !deeperBound(c) && c.hkey < *bound) return false;
    if (target) {
      if (bound && c.hkey <= *bound) return false;
      *out = std::move(c);
      return true;
    }
    return Find(search, level + 1, c.hkey, deeperBound(c), out);
  }

  const std::string start = parentKey + static_cast<char>(seg.code);
  std::string from = start;
  std::string boundTwin;  // the twin the bound lies at or under, tried with the deeper bound
  if (bound) {
    if (StartsWith(*bound, start)) {
      const std::size_t end = parentKey.size() + static_cast<std::size_t>(db::KeyPartLength(seg));
      boundTwin = bound->substr(0, end);
      from = target ? db::PrefixEnd(boundTwin) : boundTwin;
      if (from.empty()) return false;
    } else if (*bound > start) {
      return false;  // every twin of this type here lies before the bound
    }
  }
  // A statement on the sequence field lets the search start at the key and stop after it.
  const Qualification* onKey = nullptr;
  if (requirement && seg.Keyed() && requirement->qualifications.size() == 1 && requirement->qualifications[0].sequenceField)
    onKey = &requirement->qualifications[0];
  if (onKey) {
    const std::string keyFrom = start + onKey->value;
    std::string seek = from;
    if (onKey->relation == Relation::Equal || onKey->relation == Relation::GreaterEqual) seek = keyFrom;
    else if (onKey->relation == Relation::Greater) seek = db::PrefixEnd(keyFrom);
    if (!seek.empty() && seek > from) from = seek;
    search.Examined(keyFrom);  // a failed search stands where the key would be
  }
  db::StoredSegment c, lastMatch;
  bool haveLast = false;
  std::string pos = from;
  while (database.First(pos, &c, &error)) {
    if (!StartsWith(c.hkey, start)) break;
    if (onKey) {
      const int order = std::memcmp(c.hkey.data() + start.size(), onKey->value.data(), onKey->value.size());
      if ((onKey->relation == Relation::Equal || onKey->relation == Relation::LessEqual) && order > 0) break;
      if (onKey->relation == Relation::Less && order >= 0) break;
    }
    search.Examined(c.hkey);
    if (satisfies(c)) {
      note(c);
      if (plan.last[level]) {
        lastMatch = c;
        haveLast = true;
      } else if (target) {
        if (!bound || c.hkey > *bound) {
          *out = std::move(c);
          return true;
        }
      } else if (Find(search, level + 1, c.hkey, c.hkey == boundTwin ? deeperBound(c) : nullptr, out)) {
        return true;
      }
    }
    pos = db::PrefixEnd(c.hkey);
    if (pos.empty()) break;
  }
  if (!error.empty()) {
    search.failed = true;
    search.error = error;
    return false;
  }
  if (!haveLast) return false;
  if (target) {
    if (bound && lastMatch.hkey <= *bound) return false;
    *out = std::move(lastMatch);
    return true;
  }
  return Find(search, level + 1, lastMatch.hkey, deeperBound(lastMatch), out);
}

void DatabasePcb::Retrieved(Function function, const std::string& hkey, const SearchPlan& plan) {
  m_position.Set(hkey);
  m_cursorAtPosition = false;
  if (WithoutHold(function) == Function::GNP) return;  // GNP keeps the parentage it works under
  m_position.SetParentage(hkey);
  if (plan.parentageLevel > 0) m_position.SetParentageAtLevel(plan.parentageLevel);
}

void DatabasePcb::StayAtPosition(Search& search, std::size_t above) const {
  for (std::size_t l = 0; l < search.depth; ++l)
    if (search.fixed[l].empty() && (l < above || search.plan.stay[l]))
      search.fixed[l] = std::string(m_position.At(l, search.plan.path[l]));
}

// IBM, "Current position after unsuccessful calls" and GB: after GB the next call starts
// before the first root and there is no parentage. After GE the levels that were satisfied
// stay established (their segment is the level, name and key feedback), and a GN goes on
// after the furthest point the search looked at; a failed GNP leaves the parentage and
// stands after the parent's last dependent. A failed GU or GN ends the parentage unless the
// level with P was satisfied: then it is that level's segment.
void DatabasePcb::NotFound(Function kind, const char* status, const SearchPlan& plan, const Search* search) {
  CloseReads();  // the next sequential read starts from the new position
  if (std::strcmp(status, "GB") == 0) {
    m_position.Set({});
    m_position.CancelParentage();
    NoFeedback();
    return;
  }
  std::string path = search && search->deepest >= 0 ? search->deepestKey : std::string();
  if (kind == Function::GNP) {
    const std::string& parent = m_position.Parentage();
    if (path.size() < parent.size()) path = parent;
    // No dependent key has this many 0xFF bytes after its parent's: the end of its dependents.
    m_position.SetAfterFailure(path, parent + std::string(8, '\xFF'));
  } else {
    m_position.SetAfterFailure(path, search ? std::max(search->examined, path) : path);
    const int p = plan.parentageLevel;
    if (p > 0 && search && search->deepest >= p - 1) m_position.SetParentageAtLevel(p);
    else m_position.CancelParentage();
  }
  if (path.empty()) NoFeedback();
  else Feedback(path);
}

std::string DatabasePcb::Get(Function function, unsigned char* io, const SearchPlan& plan) {
  const db::DatabaseDescription& dbd = m_dbd;
  const Function kind = WithoutHold(function);
  const bool hold = IsHold(function);
  if (m_load) return "AM";  // a load PCB only inserts
  if (plan.pathCall && !m_pathOption) return "AM";
  if (kind == Function::GNP && !m_position.HasParentage()) return "GP";
  for (const Ssa& s : plan.ssas)
    if (!Allows(s.segment, 'G')) return "AM";

  db::StoredSegment& found = m_found;  // kept between calls, so that its buffers are reused
  GetOutcome outcome;
  outcome.function = kind;
  outcome.qualified = plan.Qualified();
  outcome.stays = plan.stays;
  outcome.before = m_position.Segment();
  std::string error;
  std::optional<Search> searched;  // a qualified retrieval's search, for the feedback of a failure
  if (!plan.Qualified()) {
    std::string_view hkey, data;
    int segment = -1;
    if (kind == Function::GU) outcome.found = NextSensitive(std::string(), {}, &hkey, &segment, &data, &error);
    else if (kind == Function::GN) outcome.found = NextSensitive(m_position.Current(), {}, &hkey, &segment, &data, &error);
    else outcome.found = NextSensitive(m_position.WithinParentage(), m_position.Parentage(), &hkey, &segment, &data, &error);
    if (outcome.found && !hold) {
      // The sequential read: straight from the row into the I/O area and the position.
      outcome.after = segment;
      const char* status = GetStatus(dbd, outcome);
      ToArea(segment, data, io);
      m_position.Set(hkey, segment);
      m_cursorAt.clear();
      m_cursorAtPosition = true;
      if (kind != Function::GNP) m_position.SetParentage(hkey);
      Feedback(m_position.Current());
      return status;
    }
    if (outcome.found) {
      found.hkey.assign(hkey);
      found.segment = segment;
      found.data.assign(data);
      m_cursorAt = found.hkey;
    }
  } else {
    Search& search = searched.emplace(plan, plan.path.size());
    // IBM, SSAs: a level a GU leaves out above its first SSA is taken from the position there
    // (unqualified where there is none); a concatenated key (C) names every level itself.
    const Ssa& top = plan.ssas.front();
    const std::size_t above = kind == Function::GU && !top.keyed ? static_cast<std::size_t>(dbd.Segment(top.segment).level - 1) : 0;
    StayAtPosition(search, above);
    const std::string* bound = nullptr;
    // POS=M: a qualified GN or GNP goes on from the position of the type it asks for.
    const std::string_view own = m_position.OfType(plan.path.back());
    std::string ownBound;
    if (kind == Function::GNP) {
      // Under the parentage segment only: its path is fixed, the search goes on below it.
      std::vector<db::KeyLevel> parentLevels;
      db::SplitKey(dbd, m_position.Parentage(), &parentLevels);
      if (plan.path.size() <= parentLevels.size()) return NoFeedback(), "GE";
      for (std::size_t l = 0; l < parentLevels.size(); ++l) {
        if (parentLevels[l].segment != plan.path[l]) return NoFeedback(), "GE";
        search.fixed[l] = m_position.Parentage().substr(0, parentLevels[l].end);
      }
      bound = &m_position.WithinParentage();
      if (!own.empty() && StartsWith(own, m_position.Parentage()) && own.size() > m_position.Parentage().size())
        bound = &ownBound.assign(own);
    } else if (kind == Function::GN && m_position.Positioned()) {
      bound = own.empty() ? &m_position.Current() : &ownBound.assign(own);
    }
    outcome.found = Find(search, 0, "", bound, &found);
    if (search.failed) error = search.error;
  }
  outcome.failed = !error.empty();
  outcome.maximumKey = plan.maximumKey;
  if (outcome.found) outcome.after = found.segment;
  const char* status = GetStatus(dbd, outcome);
  if (outcome.failed) return Failed(error);
  if (!outcome.found) {
    NotFound(kind, status, plan, searched ? &*searched : nullptr);
    return status;
  }

  if (!plan.pathCall) {
    // The common case: one segment, no copies beyond the I/O area.
    ToArea(found.segment, found.data, io);
    Retrieved(function, found.hkey, plan);
    if (hold) {
      m_hold.segments.assign(1, found);
      m_hold.active = true;
    }
    Feedback(found.hkey);
    return status;
  }
  // A path call: each level with D, and the segment found, one after the other.
  std::vector<db::StoredSegment> retrieved;
  {
    std::vector<db::KeyLevel> levels;
    db::SplitKey(dbd, found.hkey, &levels);
    for (std::size_t l = 0; l < levels.size(); ++l) {
      if (l + 1 < levels.size() && !plan.into[l]) continue;
      db::StoredSegment s;
      if (l + 1 == levels.size()) s = found;
      else if (!m_reader->Get(found.hkey.substr(0, levels[l].end), &s, &error)) return Failed(error);
      retrieved.push_back(std::move(s));
    }
  }
  std::size_t at = 0;
  for (const db::StoredSegment& s : retrieved) at += ToArea(s.segment, s.data, io + at);
  Retrieved(function, found.hkey, plan);
  if (hold) {
    m_hold.segments = std::move(retrieved);
    m_hold.active = true;
  }
  Feedback(found.hkey);
  return status;
}

std::size_t DatabasePcb::FirstToInsert(const SearchPlan& plan) {
  for (std::size_t i = 0; i < plan.ssas.size(); ++i)
    if (plan.ssas[i].Has('D')) return i;
  return plan.ssas.size() - 1;
}

std::string DatabasePcb::SegmentsToInsert(const unsigned char* io, const SearchPlan& plan, std::size_t first,
                                          const char* gap, std::vector<std::string>* data) const {
  const std::vector<Ssa>& ssas = plan.ssas;
  const db::DatabaseDescription& dbd = m_dbd;
  // Each segment to insert is named, not looked for, and is a child of the one before it.
  std::size_t at = 0;
  for (std::size_t i = first; i < ssas.size(); ++i) {
    const Ssa& s = ssas[i];
    if (s.Qualified()) return "AJ";
    if (i > first && dbd.Segment(s.segment).parent != ssas[i - 1].segment) return gap;
    if (!Allows(s.segment, 'I')) return "AM";
    if (const FieldView* view = m_views[static_cast<std::size_t>(s.segment)].get()) {
      view->FromView(io + at, nullptr, &data->emplace_back());
      at += view->Length();
      continue;
    }
    const std::size_t length = SegmentLength(s.segment, io + at);
    if (length == 0) return "V1";
    data->emplace_back(reinterpret_cast<const char*>(io + at), length);
    at += length;
  }
  return {};
}

std::vector<std::string> DatabasePcb::PathKeys(const std::string& parentKey, const SearchPlan& plan, std::size_t first,
                                               const std::vector<std::string>& data) const {
  std::vector<std::string> keys;
  for (std::size_t i = first; i < plan.ssas.size(); ++i) {
    const db::SegmentDef& seg = m_dbd.Segment(plan.ssas[i].segment);
    const std::string& under = keys.empty() ? parentKey : keys.back();
    keys.push_back(under + db::KeyPart(seg, data[i - first], seg.UniqueKey() ? 0 : m_shared->db->NextTwin()));
  }
  return keys;
}

std::string DatabasePcb::WritePath(const std::vector<std::string>& keys, const SearchPlan& plan, std::size_t first,
                                   const std::vector<std::string>& data) {
  if (std::string status = BeginUpdate(); !status.empty()) return status;
  std::string error;
  std::vector<std::string> stored(keys.size());
  IndexChanges changes(*m_shared);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Through a view the segments go under the stored root the index entry points to.
    if (!m_reader->ToStored(keys[i], &stored[i], &error)) return Failed(error);
    changes.Inserted(m_reader->StoredType(plan.ssas[first + i].segment), stored[i], data[i]);
  }
  if (std::string status = CheckIndexes(changes); !status.empty()) return status;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!m_shared->db->Insert(stored[i], m_reader->StoredType(plan.ssas[first + i].segment), data[i], &error))
      return Failed(error);
  if (!changes.Write(&error)) return Failed(error);
  ++m_shared->writes;
  m_position.Set(keys.back());
  m_cursorAtPosition = false;
  Feedback(keys.back());
  return "  ";
}

// IBM, "Status codes for load programs" and "Loading a HIDAM, HDAM, HISAM database": a load
// ISRT puts each segment under the last one loaded of its parent's type, in hierarchic
// sequence. LB a keyed segment that exists; LC a key out of sequence (the roots of HIDAM and
// HISAM come in ascending key order, HDAM roots in any order); LD no parent on the path loaded
// so far, or a segment type after a later one under the same parent; LE SSAs out of
// hierarchic order; V1 a bad length. A path of segments (D) loads as ISRT inserts it. A logical
// child loads under its physical parent alone (IBM: its logical parent is not looked for in load
// mode), so LF does not arise.
std::string DatabasePcb::Load(unsigned char* io, const SearchPlan& plan) {
  const db::DatabaseDescription& dbd = m_dbd;
  const std::vector<Ssa>& ssas = plan.ssas;
  if (ssas.empty()) return "AH";
  if (m_shared->view) return "AM";  // IBM: a database is loaded through its physical DBD
  const std::size_t first = FirstToInsert(plan);
  std::vector<std::string> data;
  if (std::string status = SegmentsToInsert(io, plan, first, "LE", &data); !status.empty()) return status;
  std::string error;
  SegmentReader& database = *m_reader;
  // The SSAs above the first to insert name segments of the path loaded so far.
  for (std::size_t i = 0; i < first; ++i) {
    const std::size_t level = static_cast<std::size_t>(dbd.Segment(ssas[i].segment).level - 1);
    const std::string_view key = m_position.At(level, ssas[i].segment);
    if (key.empty()) return "LD";
    db::StoredSegment parent;
    if (ssas[i].Qualified() && !(database.Get(key, &parent, &error) && ssas[i].Matches(parent.data)))
      return error.empty() ? "LD" : Failed(error);
  }
  const db::SegmentDef& top = dbd.Segment(ssas[first].segment);
  std::string parentKey;
  if (top.parent >= 0) {
    parentKey = m_position.At(static_cast<std::size_t>(top.level - 2), top.parent);
    if (parentKey.empty()) return "LD";
  }
  // The lock first: the twin numbers of the keys come from the latest data.
  if (std::string status = BeginUpdate(); !status.empty()) return status;
  const std::vector<std::string> keys = PathKeys(parentKey, plan, first, data);
  db::StoredSegment existing;
  if (top.Keyed() && top.UniqueKey() && database.Get(keys.front(), &existing, &error)) return "LB";
  if (!error.empty()) return Failed(error);
  const std::string& last = m_position.Current();
  if (!last.empty() && keys.front() < last) {
    if (top.parent < 0) {
      const bool anyOrder = dbd.Access() == "HDAM" || dbd.Access() == "PHDAM";
      if (!anyOrder) return "LC";
    } else {
      // Where the new key leaves the path loaded last: the same type there is a key out of
      // sequence, another type a segment type out of order.
      std::vector<db::KeyLevel> was, now;
      db::SplitKey(dbd, last, &was);
      db::SplitKey(dbd, keys.front(), &now);
      std::size_t l = 0;
      while (l < was.size() && l < now.size() && was[l].end == now[l].end &&
             last.compare(0, was[l].end, keys.front(), 0, now[l].end) == 0)
        ++l;
      if (l < was.size() && l < now.size()) return was[l].segment == now[l].segment ? "LC" : "LD";
    }
  }
  return WritePath(keys, plan, first, data);
}

// IBM, ISRT call and D command code: without D the last SSA names the one segment to insert;
// with D on an SSA that segment and every one the SSAs after it name are inserted, a path
// top down, their data one after the other in the I/O area, and position ends on the lowest.
// The SSAs above the first to insert find the parent (levels above them stay where the PCB
// is); without them the parent is the PCB's position. IBM, AM: a path insert needs PROCOPT P
// outside a batch region; a batch program inserts paths without it.
std::string DatabasePcb::Insert(unsigned char* io, const SearchPlan& plan) {
  const db::DatabaseDescription& dbd = m_dbd;
  const std::vector<Ssa>& ssas = plan.ssas;
  if (ssas.empty()) return "AH";
  const std::size_t first = FirstToInsert(plan);
  if (first + 1 < ssas.size() && !m_batch && !m_pathOption) return "AM";
  std::vector<std::string> data;
  if (std::string status = SegmentsToInsert(io, plan, first, "AJ", &data); !status.empty()) return status;

  const int top = ssas[first].segment;
  const db::SegmentDef& topSeg = dbd.Segment(top);
  std::string parentKey;
  if (topSeg.parent >= 0) {
    const std::size_t depth = static_cast<std::size_t>(topSeg.level - 1);
    if (first > 0) {
      Search search(plan, depth);
      StayAtPosition(search, static_cast<std::size_t>(dbd.Segment(ssas.front().segment).level - 1));
      db::StoredSegment parent;
      if (!Find(search, 0, "", nullptr, &parent)) return search.failed ? Failed(search.error) : (NoFeedback(), "GE");
      parentKey = parent.hkey;
    } else {
      parentKey = m_position.At(depth - 1, topSeg.parent);
      if (parentKey.empty()) return NoFeedback(), "GE";
    }
  }
  std::string error;
  if (m_shared->view) {
    // Through a logical DBD: each segment of the path into the databases it comes from, the
    // next one under the one just inserted.
    std::string key = parentKey;
    for (std::size_t i = first; i < ssas.size(); ++i) {
      const std::string status = m_shared->view->Insert(key, ssas[i].segment, data[i - first], &error);
      if (!status.empty()) return status == "AO" ? Failed(error) : status;
      key = m_shared->view->KeyOf(key, ssas[i].segment, data[i - first]);
    }
    m_position.Set(key);
    m_cursorAtPosition = false;
    Feedback(key);
    return "  ";
  }
  SegmentReader& database = *m_reader;
  // The lock first: the twin numbers of the keys come from the latest data.
  if (std::string status = BeginUpdate(); !status.empty()) return status;
  std::vector<std::string> keys = PathKeys(parentKey, plan, first, data);
  // Twins no unique key orders go where their segment's insert rule says (through a
  // secondary index, in the order they were inserted).
  TwinPlace place;
  if (!m_view && !topSeg.UniqueKey()) {
    const Ssa& s = ssas[first];
    if (!PlaceTwin(*m_shared->db, dbd, parentKey, top, data.front(), TwinRule(topSeg, s.Has('F'), s.Has('L')),
                   m_position.Current(), &place, &error))
      return Failed(error);
    if (!place.key.empty()) {
      const std::size_t usual = keys.front().size();
      for (std::string& k : keys) k = place.key + k.substr(usual);
    }
  }
  // Only the top segment can exist already: the ones below it go under a new segment.
  db::StoredSegment existing;
  if (topSeg.UniqueKey() && database.Get(keys.front(), &existing, &error)) return "II";
  if (!error.empty()) return Failed(error);
  // Every check across the logical relationships before anything is written.
  std::vector<RelatedWrite> related;
  if (m_related)
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (std::string status = m_related->Insert(*m_shared, keys[i], ssas[first + i].segment, data[i], &related, &error);
          !status.empty())
        return status == "AO" ? Failed(error) : status;
  if (!place.moving.empty())
    if (std::string status = MoveBehind(place.moving); !status.empty()) return status;
  std::string status = WritePath(keys, plan, first, data);
  if (status == "  " && !related.empty() && !m_related->Apply(related, &error).empty()) return Failed(error);
  return status;
}

std::string DatabasePcb::MoveBehind(const std::vector<std::string>& twins) {
  std::string error;
  std::vector<MovedSegment> moved;
  if (!MoveTwins(*m_shared->db, twins, &moved, &error)) return Failed(error);
  // The secondary indexes point at the segments' keys: their entries move with them.
  IndexChanges changes(*m_shared);
  for (const std::string& twin : twins)
    if (!changes.Deleted(twin, &error)) return Failed(error);
  for (const MovedSegment& m : moved) changes.Inserted(m.stored.segment, m.key, m.stored.data);
  if (std::string status = CheckIndexes(changes); !status.empty()) return status;
  for (const std::string& twin : twins)
    if (m_shared->db->DeleteTree(twin, &error) < 0) return Failed(error);
  for (const MovedSegment& m : moved)
    if (!m_shared->db->Insert(m.key, m.stored.segment, m.stored.data, &error)) return Failed(error);
  if (!changes.Write(&error)) return Failed(error);
  return {};
}

// IBM, REPL call: replaces what the last get hold call retrieved; a path REPL replaces every
// segment it returned but those whose SSA has N. IBM, AM: a segment the PCB may not replace
// answers AM only when its data in the I/O area differs from what was retrieved. IBM, DJ: a
// second REPL needs another get hold; a DLET may follow the REPL on the same hold.
std::string DatabasePcb::Replace(unsigned char* io, const SearchPlan& plan) {
  const std::vector<Ssa>& ssas = plan.ssas;
  if (!m_hold.active || m_hold.replaced) return "DJ";
  for (const Ssa& s : ssas)
    if (s.Qualified()) return "AJ";
  auto excluded = [&](int segment) {
    for (const Ssa& s : ssas)
      if (s.segment == segment && s.Has('N')) return true;
    return false;
  };
  std::vector<db::StoredSegment>& held = m_hold.segments;
  if (!held.empty() && KeyOnly(held.back().segment)) return "AM";
  // Check every segment of the held path first: all are replaced, or none.
  std::vector<std::string> replacement(held.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < held.size(); ++i) {
    const db::StoredSegment& h = held[i];
    std::string data;
    if (KeyOnly(h.segment)) continue;  // not in the I/O area, not replaced
    if (const FieldView* view = m_views[static_cast<std::size_t>(h.segment)].get()) {
      // The fields the PCB omits keep their bytes; a REPL=NO field may not change.
      if (!view->FromView(io + at, &h.data, &data)) return "DA";
      at += view->Length();
    } else {
      const std::size_t length = SegmentLength(h.segment, io + at);
      if (length == 0) return "V1";
      data.assign(reinterpret_cast<const char*>(io + at), length);
      at += length;
    }
    const std::string_view before = StoredData(h.segment, h.data);
    if (data.size() > before.size() && m_reader->Added(h.segment)) data.resize(before.size());
    if (excluded(h.segment)) continue;
    if (!Allows(h.segment, 'R')) {
      if (data != before) return "AM";
      continue;  // unchanged: nothing to replace
    }
    // The key as stored (through an index the view's root key is the index's).
    const db::SegmentDef& seg = m_shared->dbd.Segment(m_reader->StoredType(h.segment));
    if (seg.Keyed() && db::SequenceField(seg, data) != db::SequenceField(seg, before)) return "DA";
    replacement[i] = std::move(data);
  }
  std::string error;
  if (m_shared->view) {
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (replacement[i].empty()) continue;
      const std::string status = m_shared->view->Replace(held[i].hkey, held[i].data, replacement[i], &error);
      if (!status.empty()) return status == "AO" ? Failed(error) : status;
      held[i].data = replacement[i];
    }
    m_hold.replaced = true;
    return "  ";
  }
  std::vector<RelatedWrite> related;
  if (m_related)
    for (std::size_t i = 0; i < held.size(); ++i)
      if (!replacement[i].empty())
        if (std::string status = m_related->Replace(*m_shared, held[i].hkey, held[i].segment, held[i].data,
                                                    replacement[i], &related, &error);
            !status.empty())
          return status == "AO" ? Failed(error) : status;
  if (std::string status = BeginUpdate(); !status.empty()) return status;
  std::vector<std::string> stored(held.size());
  IndexChanges changes(*m_shared);
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (excluded(held[i].segment) || !Allows(held[i].segment, 'R')) continue;
    if (!m_reader->ToStored(held[i].hkey, &stored[i], &error)) return Failed(error);
    changes.Replaced(m_reader->StoredType(held[i].segment), stored[i], std::string(StoredData(held[i].segment, held[i].data)), replacement[i]);
  }
  if (std::string status = CheckIndexes(changes); !status.empty()) return status;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (excluded(held[i].segment) || !Allows(held[i].segment, 'R')) continue;
    if (!m_shared->db->Replace(stored[i], replacement[i], &error)) return Failed(error);
    held[i].data = replacement[i] + std::string(held[i].data, StoredData(held[i].segment, held[i].data).size());
  }
  if (!changes.Write(&error)) return Failed(error);
  ++m_shared->writes;
  if (!related.empty() && !m_related->Apply(related, &error).empty()) return Failed(error);
  m_hold.replaced = true;
  // IBM, "SSAs with secondary indexes": a REPL of the indexed field of the index the PCB reads
  // through loses the parentage; the key feedback no longer holds.
  if (m_view && changes.Changes(m_view->Index())) m_position.CancelParentage();
  return "  ";
}

std::string DatabasePcb::Delete(unsigned char* io, const SearchPlan& plan) {
  const std::vector<Ssa>& ssas = plan.ssas;
  if (!m_hold.active) return "DJ";
  for (const Ssa& s : ssas)
    if (s.Qualified()) return "AJ";
  // The highest segment of the held path that no N command code keeps, with its dependents.
  std::size_t at = 0;
  for (const db::StoredSegment& h : m_hold.segments) {
    bool keep = false;
    for (const Ssa& s : ssas) keep = keep || (s.segment == h.segment && s.Has('N'));
    const FieldView* view = m_views[static_cast<std::size_t>(h.segment)].get();
    if (keep) {
      at += KeyOnly(h.segment) ? 0 : view ? view->Length() : StoredData(h.segment, h.data).size();
      continue;
    }
    if (!Allows(h.segment, 'D')) return "AM";
    const db::SegmentDef& seg = m_shared->dbd.Segment(m_reader->StoredType(h.segment));
    const std::size_t length = SegmentLength(h.segment, io + at);
    std::string data;
    if (view) view->FromView(io + at, &h.data, &data);
    else data.assign(reinterpret_cast<const char*>(io + at), length ? length : h.data.size());
    if (seg.Keyed() && (data.size() < static_cast<std::size_t>(seg.KeyStart() + seg.KeyLength() - 1) ||
                        db::SequenceField(seg, data) != db::SequenceField(seg, h.data)))
      return "DA";
    std::string error;
    if (m_shared->view) {
      const std::string status = m_shared->view->Delete(h.hkey, &error);
      return status.empty() ? "  " : status == "AO" ? Failed(error) : status;
    }
    std::vector<RelatedWrite> related;
    if (m_related)
      if (std::string status = m_related->Delete(*m_shared, h.hkey, &related, &error); !status.empty())
        return status == "AO" ? Failed(error) : status;
    if (std::string status = BeginUpdate(); !status.empty()) return status;
    std::string stored;
    IndexChanges changes(*m_shared);
    if (!m_reader->ToStored(h.hkey, &stored, &error) || !changes.Deleted(stored, &error)) return Failed(error);
    if (std::string status = CheckIndexes(changes); !status.empty()) return status;
    if (m_shared->db->DeleteTree(stored, &error) < 0 || !changes.Write(&error)) return Failed(error);
    ++m_shared->writes;
    if (!related.empty() && !m_related->Apply(related, &error).empty()) return Failed(error);
    return "  ";
  }
  return "AJ";  // every segment of the path was excluded
}

}  // namespace imsrt::dli
