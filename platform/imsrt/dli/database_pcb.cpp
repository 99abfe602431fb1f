// database_pcb.cpp - DL/I database calls over the local database run-time.
#include "platform/imsrt/dli/database_pcb.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/dli/pcb_layout.h"

namespace imsrt::dli {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// What a qualified retrieval looks for: the segment types from the root down to the target,
// and per level the SSA to satisfy, the one segment allowed there (command codes U and V, the
// parents of a GNP), and the first- and last-occurrence command codes.
struct DatabasePcb::Search {
  std::vector<int> path;
  std::vector<const Ssa*> requirement;
  std::vector<std::string> fixed;
  std::vector<bool> first, last;
  int deepest = -1;  // the deepest level satisfied on the way, for the feedback of a failed call
  std::string deepestKey;
  bool failed = false;

  explicit Search(std::vector<int> types)
      : path(std::move(types)), requirement(path.size(), nullptr), fixed(path.size()), first(path.size(), false),
        last(path.size(), false) {}
};

DatabasePcb::DatabasePcb(const PcbDefinition& definition, SharedDatabase* database, unsigned char* mask)
    : m_definition(definition), m_shared(database), m_mask(mask) {
  const db::DatabaseDescription& dbd = m_shared->dbd;
  m_sensitive.assign(dbd.Segments().size(), false);
  m_procopt.assign(dbd.Segments().size(), std::string());
  for (const SensitiveSegment& s : definition.sensegs) {
    int index = dbd.Find(s.name);
    if (index < 0) continue;
    m_sensitive[static_cast<std::size_t>(index)] = true;
    m_procopt[static_cast<std::size_t>(index)] = s.procopt.empty() ? definition.procopt : s.procopt;
  }
  m_pathOption = definition.procopt.find('P') != std::string::npos;
  std::memset(m_mask, ' ', MaskSize());
  pcb::PutText(m_mask, pcb::database::kDbdName, 8, definition.target);
  pcb::PutText(m_mask, pcb::database::kLevel, 2, "00");
  pcb::PutText(m_mask, pcb::database::kProcopt, 4, definition.procopt);
  pcb::PutFullword(m_mask, pcb::database::kReserved, 0);
  pcb::PutFullword(m_mask, pcb::database::kKeyLength, 0);
  pcb::PutFullword(m_mask, pcb::database::kSensitive, static_cast<std::uint32_t>(definition.sensegs.size()));
}

void DatabasePcb::Reset() {
  m_position.clear();
  m_cursorAtPosition = false;
  m_haveParentage = false;
  m_parentage.clear();
  m_held.clear();
  m_holding = false;
  CloseReads();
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

bool DatabasePcb::Allows(int segment, char option) const {
  const std::string& p = m_procopt[static_cast<std::size_t>(segment)];
  auto has = [&](char c) { return p.find(c) != std::string::npos; };
  if (option == 'G') return has('G') || has('A') || has('R') || has('D') || has('K') || has('O');
  if (option == 'I') return has('I') || has('A') || has('L');
  return has(option) || has('A');
}

std::size_t DatabasePcb::SegmentLength(int segment, const unsigned char* data) const {
  const db::SegmentDef& s = m_shared->dbd.Segment(segment);
  if (!s.Variable()) return static_cast<std::size_t>(s.maxLength);
  const std::size_t ll = pcb::Halfword(data);
  return ll >= static_cast<std::size_t>(s.minLength) && ll <= static_cast<std::size_t>(s.maxLength) && ll >= 2 ? ll : 0;
}

void DatabasePcb::Feedback(const std::string& hkey) {
  const db::DatabaseDescription& dbd = m_shared->dbd;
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
    const std::size_t length = static_cast<std::size_t>(s.KeyLength());
    if (written < room) std::memcpy(area + written, hkey.data() + at + 1, std::min(length, room - written));
    written += length;
    at += static_cast<std::size_t>(db::KeyPartLength(s));
    ++level;
  }
  if (written < room) std::memset(area + written, ' ', room - written);
  char digits[3] = {static_cast<char>('0' + level / 10 % 10), static_cast<char>('0' + level % 10), 0};
  pcb::PutText(m_mask, pcb::database::kLevel, 2, digits);
  pcb::PutText(m_mask, pcb::database::kSegmentName, 8, segment >= 0 ? dbd.Segment(segment).name : std::string());
  pcb::PutFullword(m_mask, pcb::database::kKeyLength, static_cast<std::uint32_t>(written));
}

void DatabasePcb::NoFeedback() {
  pcb::PutText(m_mask, pcb::database::kLevel, 2, "00");
  pcb::PutText(m_mask, pcb::database::kSegmentName, 8, "");
  pcb::PutFullword(m_mask, pcb::database::kKeyLength, 0);
  std::memset(m_mask + pcb::database::kKeyFeedback, ' ', static_cast<std::size_t>(m_definition.keyLength));
}

std::string DatabasePcb::Finish(const std::string& status) {
  pcb::PutStatus(m_mask, status);
  return status;
}

std::string DatabasePcb::Call(const std::string& function, unsigned char* ioArea,
                              const std::vector<const unsigned char*>& ssaAddresses, std::size_t ssaLimit) {
  const bool wasHolding = m_holding;
  m_holding = false;
  m_ssaLengths.clear();
  // The function code as four bytes, compared at once.
  auto code = [](const char* c) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) << 24 | static_cast<unsigned char>(c[1]) << 16 |
           static_cast<unsigned char>(c[2]) << 8 | static_cast<unsigned char>(c[3]);
  };
  const std::uint32_t f = function.size() == 4 ? code(function.data()) : 0;
  char kind = 0;
  bool hold = false;
  if (f == code("GU  ")) kind = 'U';
  else if (f == code("GN  ")) kind = 'N';
  else if (f == code("GNP ")) kind = 'P';
  else if (f == code("GHU ")) kind = 'U', hold = true;
  else if (f == code("GHN ")) kind = 'N', hold = true;
  else if (f == code("GHNP")) kind = 'P', hold = true;
  const bool get = kind != 0;
  if (!get && f != code("ISRT") && f != code("REPL") && f != code("DLET")) return Finish("AD");
  if (!m_shared->db) return Finish("AI");  // the database was never zero-loaded
  if (!ioArea) return Finish("AB");
  std::vector<Ssa> ssas(ssaAddresses.size());
  m_ssaLengths.assign(ssaAddresses.size(), 0);
  for (std::size_t i = 0; i < ssaAddresses.size(); ++i) {
    std::string status = ParseSsa(ssaAddresses[i], ssaLimit, m_shared->dbd, m_sensitive, &ssas[i]);
    m_ssaLengths[i] = ssas[i].length;
    if (!status.empty()) {
      char digits[3] = {static_cast<char>('0' + (i + 1) / 10 % 10), static_cast<char>('0' + (i + 1) % 10), 0};
      pcb::PutText(m_mask, pcb::database::kLevel, 2, digits);  // the SSA in error
      return Finish(status);
    }
    // Each SSA names a dependent of the one before it.
    if (i > 0 && (ssas[i].segment == ssas[i - 1].segment || !m_shared->dbd.OnPath(ssas[i - 1].segment, ssas[i].segment)))
      return Finish("AC");
  }
  if (get) return Finish(Get(kind, hold, ioArea, ssas));
  if (function == "ISRT") return Finish(Insert(ioArea, ssas));
  m_holding = wasHolding;
  const std::string status = function == "REPL" ? Replace(ioArea, ssas) : Delete(ioArea, ssas);
  m_holding = false;
  return Finish(status);
}

bool DatabasePcb::NextSensitive(const std::string& after, std::string_view scope, std::string_view* hkey,
                                int* segment, std::string_view* data, std::string* error) {
  db::Database& database = *m_shared->db;
  // The open read goes on from where it stopped when that is where the PCB stands.
  const bool goesOn = m_cursor && m_cursorWrites == m_shared->writes &&
                      (m_cursorAtPosition ? &after == &m_position : m_cursorAt == after);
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
  db::Database& database = *m_shared->db;
  const db::DatabaseDescription& dbd = m_shared->dbd;
  const int type = search.path[level];
  const db::SegmentDef& seg = dbd.Segment(type);
  const Ssa* requirement = search.requirement[level];
  const bool target = level + 1 == search.path.size();
  if (search.first[level]) bound = nullptr;  // command code F: from the first twin again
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
      return false;
    }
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
    if (satisfies(c)) {
      note(c);
      if (search.last[level]) {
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

void DatabasePcb::Retrieved(char kind, const std::string& hkey, const std::vector<Ssa>& ssas) {
  m_position = hkey;
  m_cursorAtPosition = false;
  if (kind == 'P') return;  // GNP keeps the parentage it works under
  m_haveParentage = true;
  m_parentage = hkey;
  for (const Ssa& s : ssas)
    if (s.Has('P')) {
      std::vector<db::KeyLevel> levels;
      db::SplitKey(m_shared->dbd, hkey, &levels);
      m_parentage = hkey.substr(0, levels[static_cast<std::size_t>(m_shared->dbd.Segment(s.segment).level - 1)].end);
    }
}

std::string DatabasePcb::Get(char kind, bool hold, unsigned char* io, const std::vector<Ssa>& ssas) {
  const db::DatabaseDescription& dbd = m_shared->dbd;
  if (m_definition.procopt.find('L') != std::string::npos) return "AM";  // a load PCB only inserts
  bool pathCall = false;
  for (const Ssa& s : ssas) pathCall = pathCall || s.Has('D');
  if (pathCall && !m_pathOption) return "AM";
  if (kind == 'P' && !m_haveParentage) return "GP";
  for (const Ssa& s : ssas)
    if (!Allows(s.segment, 'G')) return "AM";

  db::StoredSegment& found = m_found;  // kept between calls, so that its buffers are reused
  bool ok = false;
  std::string error;
  // The type the position was on, for GA and GK: from the key's last part.
  const int before = m_position.empty() ? -1 : db::KeySegment(dbd, m_position);
  // A GN held under a parent by U or V ends at that parent's last dependent, not the database's.
  bool held = false;
  for (const Ssa& s : ssas) held = held || s.Has('U') || s.Has('V');
  std::optional<Search> searched;  // a qualified retrieval's search, for the feedback of a failure
  if (ssas.empty()) {
    std::string_view hkey, data;
    int segment = -1;
    if (kind == 'U') {
      ok = NextSensitive(std::string(), {}, &hkey, &segment, &data, &error);
    } else if (kind == 'N') {
      ok = NextSensitive(m_position, {}, &hkey, &segment, &data, &error);
    } else {
      const std::string& after = StartsWith(m_position, m_parentage) ? m_position : m_parentage;
      ok = NextSensitive(after, m_parentage, &hkey, &segment, &data, &error);
    }
    if (ok && !hold) {
      // The sequential read: straight from the row into the I/O area and the position.
      const int level = dbd.Segment(segment).level;
      std::string status = "  ";
      if (kind != 'U' && before >= 0) {
        const int previousLevel = dbd.Segment(before).level;
        if (level < previousLevel) status = "GA";
        else if (level == previousLevel && before != segment) status = "GK";
      }
      std::memcpy(io, data.data(), data.size());
      m_position.assign(hkey);
      m_cursorAt.clear();
      m_cursorAtPosition = true;
      if (kind != 'P') {
        m_haveParentage = true;
        m_parentage.assign(hkey);
      }
      Feedback(m_position);
      return status;
    }
    if (ok) {
      found.hkey.assign(hkey);
      found.segment = segment;
      found.data.assign(data);
      m_cursorAt = found.hkey;
    }
  } else {
    std::vector<int> path;
    for (int i = ssas.back().segment; i >= 0; i = dbd.Segment(i).parent) path.insert(path.begin(), i);
    Search& search = searched.emplace(std::move(path));
    std::vector<db::KeyLevel> positionLevels;
    db::SplitKey(dbd, m_position, &positionLevels);
    auto positionAt = [&](std::size_t level) -> std::string {
      if (level < positionLevels.size() && positionLevels[level].segment == search.path[level])
        return m_position.substr(0, positionLevels[level].end);
      return {};
    };
    for (const Ssa& s : ssas) {
      const std::size_t level = static_cast<std::size_t>(dbd.Segment(s.segment).level - 1);
      search.requirement[level] = &s;
      search.first[level] = s.Has('F');
      search.last[level] = s.Has('L');
      if (s.Has('U') || s.Has('V'))
        for (std::size_t l = s.Has('V') ? 0 : level; l <= level; ++l)
          if (search.fixed[l].empty()) search.fixed[l] = positionAt(l);
    }
    const std::string* bound = nullptr;
    if (kind == 'P') {
      // Under the parentage segment only: its path is fixed, the search goes on below it.
      std::vector<db::KeyLevel> parentLevels;
      db::SplitKey(dbd, m_parentage, &parentLevels);
      if (search.path.size() <= parentLevels.size()) return NoFeedback(), "GE";
      for (std::size_t l = 0; l < parentLevels.size(); ++l) {
        if (parentLevels[l].segment != search.path[l]) return NoFeedback(), "GE";
        search.fixed[l] = m_parentage.substr(0, parentLevels[l].end);
      }
      bound = StartsWith(m_position, m_parentage) ? &m_position : &m_parentage;
    } else if (kind == 'N' && !m_position.empty()) {
      bound = &m_position;
    }
    ok = Find(search, 0, "", bound, &found);
    if (search.failed) error = "read failed";
  }
  if (!error.empty()) return "AO";
  if (!ok) {
    if (kind == 'N' && !held) {
      m_position.clear();  // after the end of the database a GN starts at its beginning
      m_cursorAtPosition = false;
      NoFeedback();
      return "GB";
    }
    if (searched && searched->deepest >= 0) Feedback(searched->deepestKey);
    else NoFeedback();
    return "GE";
  }

  std::string status = "  ";
  const int level = dbd.Segment(found.segment).level;
  if (ssas.empty() && kind != 'U') {
    if (before >= 0) {
      const int previousLevel = dbd.Segment(before).level;
      if (level < previousLevel) status = "GA";
      else if (level == previousLevel && before != found.segment) status = "GK";
    }
  }
  if (!pathCall) {
    // The common case: one segment, no copies beyond the I/O area.
    std::memcpy(io, found.data.data(), found.data.size());
    Retrieved(kind, found.hkey, ssas);
    if (hold) {
      m_held.assign(1, found);
      m_holding = true;
    }
    Feedback(found.hkey);
    return status;
  }
  std::vector<db::StoredSegment> retrieved;
  {
    std::vector<db::KeyLevel> levels;
    db::SplitKey(dbd, found.hkey, &levels);
    std::vector<bool> wanted(levels.size(), false);
    for (const Ssa& s : ssas)
      if (s.Has('D')) wanted[static_cast<std::size_t>(dbd.Segment(s.segment).level - 1)] = true;
    wanted.back() = true;
    for (std::size_t l = 0; l < levels.size(); ++l) {
      if (!wanted[l]) continue;
      db::StoredSegment s;
      if (l + 1 == levels.size()) s = found;
      else if (!m_shared->db->Get(found.hkey.substr(0, levels[l].end), &s, &error)) return "AO";
      retrieved.push_back(std::move(s));
    }
  }
  std::size_t at = 0;
  for (const db::StoredSegment& s : retrieved) {
    std::memcpy(io + at, s.data.data(), s.data.size());
    at += s.data.size();
  }
  Retrieved(kind, found.hkey, ssas);
  if (hold) {
    m_held = std::move(retrieved);
    m_holding = true;
  }
  Feedback(found.hkey);
  return status;
}

std::string DatabasePcb::Insert(unsigned char* io, const std::vector<Ssa>& ssas) {
  const db::DatabaseDescription& dbd = m_shared->dbd;
  if (ssas.empty()) return "AH";
  const Ssa& last = ssas.back();
  if (last.Qualified()) return "AJ";  // the segment to insert is named, not looked for
  if (!Allows(last.segment, 'I')) return "AM";
  const db::SegmentDef& seg = dbd.Segment(last.segment);
  const std::size_t length = SegmentLength(last.segment, io);
  if (length == 0) return "V1";
  const std::string data(reinterpret_cast<const char*>(io), length);

  std::string parentKey;
  if (seg.parent >= 0) {
    std::vector<db::KeyLevel> positionLevels;
    db::SplitKey(dbd, m_position, &positionLevels);
    if (ssas.size() > 1) {
      std::vector<int> path;
      for (int i = seg.parent; i >= 0; i = dbd.Segment(i).parent) path.insert(path.begin(), i);
      Search search(std::move(path));
      const std::size_t highest = static_cast<std::size_t>(dbd.Segment(ssas.front().segment).level - 1);
      // Levels above the SSAs given stay where the PCB is positioned.
      for (std::size_t l = 0; l < highest; ++l)
        if (l < positionLevels.size() && positionLevels[l].segment == search.path[l])
          search.fixed[l] = m_position.substr(0, positionLevels[l].end);
      for (std::size_t i = 0; i + 1 < ssas.size(); ++i)
        search.requirement[static_cast<std::size_t>(dbd.Segment(ssas[i].segment).level - 1)] = &ssas[i];
      db::StoredSegment parent;
      if (!Find(search, 0, "", nullptr, &parent)) return search.failed ? "AO" : (NoFeedback(), "GE");
      parentKey = parent.hkey;
    } else {
      const std::size_t parentLevel = static_cast<std::size_t>(dbd.Segment(seg.parent).level - 1);
      if (parentLevel >= positionLevels.size() || positionLevels[parentLevel].segment != seg.parent) return NoFeedback(), "GE";
      parentKey = m_position.substr(0, positionLevels[parentLevel].end);
    }
  }
  std::string error;
  db::Database& database = *m_shared->db;
  const std::string hkey = parentKey + db::KeyPart(seg, data, seg.UniqueKey() ? 0 : database.NextTwin());
  db::StoredSegment existing;
  if (seg.UniqueKey() && database.Get(hkey, &existing, &error)) return "II";
  if (!error.empty()) return "AO";
  if (!database.Insert(hkey, last.segment, data, &error)) return "AO";
  ++m_shared->writes;
  m_position = hkey;
  m_cursorAtPosition = false;
  Feedback(hkey);
  return "  ";
}

std::string DatabasePcb::Replace(unsigned char* io, const std::vector<Ssa>& ssas) {
  if (!m_holding) return "DJ";
  for (const Ssa& s : ssas)
    if (s.Qualified()) return "AJ";
  auto excluded = [&](int segment) {
    for (const Ssa& s : ssas)
      if (s.segment == segment && s.Has('N')) return true;
    return false;
  };
  // Check every segment of the held path first: all are replaced, or none.
  std::vector<std::string> replacement(m_held.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < m_held.size(); ++i) {
    const db::StoredSegment& h = m_held[i];
    const std::size_t length = SegmentLength(h.segment, io + at);
    if (length == 0) return "V1";
    std::string data(reinterpret_cast<const char*>(io + at), length);
    at += length;
    if (excluded(h.segment)) continue;
    if (!Allows(h.segment, 'R')) return "AM";
    const db::SegmentDef& seg = m_shared->dbd.Segment(h.segment);
    if (seg.Keyed() && db::SequenceField(seg, data) != db::SequenceField(seg, h.data)) return "DA";
    replacement[i] = std::move(data);
  }
  std::string error;
  for (std::size_t i = 0; i < m_held.size(); ++i) {
    if (excluded(m_held[i].segment)) continue;
    if (!m_shared->db->Replace(m_held[i].hkey, replacement[i], &error)) return "AO";
    m_held[i].data = replacement[i];
  }
  ++m_shared->writes;
  return "  ";
}

std::string DatabasePcb::Delete(unsigned char* io, const std::vector<Ssa>& ssas) {
  if (!m_holding) return "DJ";
  for (const Ssa& s : ssas)
    if (s.Qualified()) return "AJ";
  // The highest segment of the held path that no N command code keeps, with its dependents.
  std::size_t at = 0;
  for (const db::StoredSegment& h : m_held) {
    bool keep = false;
    for (const Ssa& s : ssas) keep = keep || (s.segment == h.segment && s.Has('N'));
    if (keep) {
      at += h.data.size();
      continue;
    }
    if (!Allows(h.segment, 'D')) return "AM";
    const db::SegmentDef& seg = m_shared->dbd.Segment(h.segment);
    const std::size_t length = SegmentLength(h.segment, io + at);
    std::string data(reinterpret_cast<const char*>(io + at), length ? length : h.data.size());
    if (seg.Keyed() && (data.size() < static_cast<std::size_t>(seg.KeyStart() + seg.KeyLength() - 1) ||
                        db::SequenceField(seg, data) != db::SequenceField(seg, h.data)))
      return "DA";
    std::string error;
    if (m_shared->db->DeleteTree(h.hkey, &error) < 0) return "AO";
    ++m_shared->writes;
    return "  ";
  }
  return "AJ";  // every segment of the path was excluded
}

}  // namespace imsrt::dli
