// secondary_index.cpp - secondary indexes: read from the catalog, their pointer segments, and
// the upkeep, rebuild and comparison of an index database.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/secondary_index.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "catalog_key.h"
#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/store/record_codec.h"
#include "platform/imsrt/store/record_layout.h"

namespace imsrt::db {

namespace codec = store::codec;

namespace {

// The type a /CK field of an index is given: its bytes come from the concatenated key.
constexpr char kConcatenatedKeyField = '/';

std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= list.size()) {
    const std::size_t comma = list.find(',', at);
    std::string name = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (!name.empty()) out.push_back(name);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

// IBM, "Specifying a sparse index": NULLVAL= is BLANK (a blank), ZERO (X'00'), or any one-byte
// value: C'c', X'hh', B'bbbbbbbb' or a decimal number. Blank is this platform's blank.
std::optional<char> NullValue(const std::string& text, bool* ok) {
  *ok = true;
  if (text.empty()) return std::nullopt;
  if (text == "BLANK") return ' ';
  if (text == "ZERO") return '\0';
  auto quoted = [&](char kind) -> std::optional<std::string> {
    if (text.size() >= 3 && text[0] == kind && text[1] == '\'' && text.back() == '\'') return text.substr(2, text.size() - 3);
    return std::nullopt;
  };
  if (auto c = quoted('C'); c && c->size() == 1) return (*c)[0];
  char* end = nullptr;
  if (auto x = quoted('X'); x && !x->empty() && x->size() <= 2) {
    const long v = std::strtol(x->c_str(), &end, 16);
    if (*end == 0) return static_cast<char>(v);
  }
  if (auto b = quoted('B'); b && !b->empty() && b->size() <= 8) {
    const long v = std::strtol(b->c_str(), &end, 2);
    if (*end == 0) return static_cast<char>(v);
  }
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end == 0 && v >= 0 && v <= 255) return static_cast<char>(v);
  *ok = false;
  return std::nullopt;
}


}  // namespace

bool SecondaryIndex::Entry(std::string_view data, std::string_view sourceKey, std::string* key,
                           std::string* stored) const {
  std::string concatenated;  // the source's concatenated key, for /CK fields
  auto bytesOf = [&](const std::vector<FieldDef>& fields, std::string* out) {
    for (const FieldDef& f : fields) {
      std::string_view from = data;
      if (f.type == kConcatenatedKeyField) {
        if (concatenated.empty() && sourceDescription) concatenated = ConcatenatedKey(*sourceDescription, sourceKey);
        from = concatenated;
      }
      const std::size_t start = static_cast<std::size_t>(f.start - 1);
      std::string bytes = start < from.size() ? std::string(from.substr(start, static_cast<std::size_t>(f.length))) : std::string();
      bytes.resize(static_cast<std::size_t>(f.length), ' ');
      *out += bytes;
    }
  };
  key->clear();
  bytesOf(search, key);
  if (nullValue && key->find_first_not_of(*nullValue) == std::string::npos) return false;
  bytesOf(subseq, key);
  stored->assign(*key);
  bytesOf(ddata, stored);
  if (stored->size() < static_cast<std::size_t>(userLength)) stored->resize(static_cast<std::size_t>(userLength), ' ');
  stored->append(sourceKey);
  return true;
}

std::string_view SecondaryIndex::SourceKeyOf(std::string_view stored) const {
  const std::size_t user = std::max<std::size_t>(static_cast<std::size_t>(userLength),
                                                 static_cast<std::size_t>(keyLength));
  return stored.size() > user ? stored.substr(user) : std::string_view();
}

std::string SecondaryIndex::TargetKeyOf(const DatabaseDescription& dbd, std::string_view sourceKey) const {
  std::vector<KeyLevel> levels;
  if (!SplitKey(dbd, sourceKey, &levels)) return {};
  for (const KeyLevel& l : levels)
    if (l.segment == target) return std::string(sourceKey.substr(0, l.end));
  return {};
}

bool IndexDbdSource(store::Location& location, const std::string& indexDbd, std::string* source, bool* primary,
                    std::string* error) {
  source->clear();
  *primary = false;
  store::Record member;
  std::vector<store::Record> objects;
  if (!ReadGeneration(location, store::File::DbdGens, "DBD", indexDbd, &member, &objects, error)) return false;
  const std::string access = codec::ParseDbdMember(member).access;
  if (access != "INDEX" && access != "PSINDEX") return true;
  for (const store::Record& r : objects) {
    if (codec::ObjectKind(r) != store::layout::dbd_object::kLchild) continue;
    const codec::Lchild l = codec::ParseLchild(r);
    if (l.index.empty() || l.childDbd.empty()) continue;
    *source = l.childDbd;
    // The source DBD's XDFLD of that name makes it a secondary index; else it indexes the key.
    store::Record sourceMember;
    std::vector<store::Record> sourceObjects;
    std::string ignored;
    *primary = true;
    if (ReadGeneration(location, store::File::DbdGens, "DBD", l.childDbd, &sourceMember, &sourceObjects, &ignored))
      for (const store::Record& o : sourceObjects)
        if (codec::ObjectKind(o) == store::layout::dbd_object::kXdfld && codec::ParseXdfld(o).indexDbd == indexDbd)
          *primary = false;
    return true;
  }
  return true;
}

bool ReadSecondaryIndexes(store::Location& location, const DatabaseDescription& dbd, std::vector<SecondaryIndex>* out,
                          std::string* error, std::vector<std::string>* notKept) {
  out->clear();
  store::Record member;
  std::vector<store::Record> objects;
  if (!ReadGeneration(location, store::File::DbdGens, "DBD", dbd.Name(), &member, &objects, error)) return false;
  for (const store::Record& r : objects) {
    if (codec::ObjectKind(r) != store::layout::dbd_object::kXdfld) continue;
    const codec::Xdfld x = codec::ParseXdfld(r);
    SecondaryIndex ix;
    ix.field = x.name;
    ix.sourceDbd = dbd.Name();
    ix.sourceDescription = std::make_shared<const DatabaseDescription>(dbd);
    const std::string what = "DBD " + dbd.Name() + ", XDFLD " + x.name + " (index DBD " + x.indexDbd + ")";
    // IBM, XDFLD statement overview: shared secondary indexes (several in one index DBD, told
    // apart by CONST=) are not supported with HALDB; they are not kept here at all.
    for (const SecondaryIndex& other : *out)
      if (other.IndexDbd() == x.indexDbd) {
        *error = what + ": index DBD " + x.indexDbd + " holds the index of XDFLD " + other.field +
                 " already; shared secondary indexes are not kept by this run-time";
        return false;
      }
    ix.target = dbd.Find(x.segment);
    ix.source = x.source.empty() ? ix.target : dbd.Find(x.source);
    if (ix.target < 0 || ix.source < 0) {
      *error = what + ": its target or source segment is not in the DBD";
      return false;
    }
    const SegmentDef& src = dbd.Segment(ix.source);
    bool ok = true;
    for (auto [list, into] : {std::pair{&x.search, &ix.search}, std::pair{&x.subseq, &ix.subseq}, std::pair{&x.ddata, &ix.ddata}})
      for (const std::string& name : Names(*list)) {
        const FieldDef* f = src.FindField(name);
        // IBM, DBDGEN FIELD statement: /CK is bytes of the source segment's concatenated key
        // (START= counts in it); /SX, the segment's RBA, has no like here.
        const bool key = name.rfind("/CK", 0) == 0;
        if (!f || (name[0] == '/' && !key)) {
          *error = what + ": " + name + (f ? " (a system field) is not kept by this run-time" : " is not a field of segment " + src.name);
          return false;
        }
        into->push_back(*f);
        if (key) into->back().type = kConcatenatedKeyField;
      }
    for (const FieldDef& f : ix.search) ix.searchLength += f.length;
    ix.keyLength = ix.searchLength;
    for (const FieldDef& f : ix.subseq) ix.keyLength += f.length;
    ix.nullValue = NullValue(x.nullval, &ok);
    if (!ok) {
      *error = what + ": NULLVAL=" + x.nullval + " is not BLANK, ZERO or a one-byte value";
      return false;
    }

    // The index DBD: one segment, keyed by the index key.
    store::Record indexMember;
    std::vector<store::Record> indexObjects;
    store::Error missing;
    if (!location.Get(store::File::DbdGens, imskey::CatalogKey(x.indexDbd), &missing) && missing.message.empty()) {
      if (notKept)
        notKept->push_back("DBD " + dbd.Name() + ": secondary index " + x.indexDbd + " (XDFLD " + x.name +
                           ") is not generated in " + location.Directory() + ", so it is not kept");
      continue;
    }
    if (!ReadGeneration(location, store::File::DbdGens, "DBD", x.indexDbd, &indexMember, &indexObjects, error)) {
      *error = what + ": " + *error;
      return false;
    }
    auto description = DatabaseDescription::FromRecords(indexMember, indexObjects, error, true);
    if (!description) {
      *error = what + ": " + *error;
      return false;
    }
    const std::vector<SegmentDef>& segments = description->Segments();
    // IBM, DFS0932I: an index DBD has a sequence field, and (DBDGEN) one segment.
    if (segments.size() != 1 || !segments[0].Keyed()) {
      *error = what + ": the index DBD must have one segment with a sequence field";
      return false;
    }
    const SegmentDef& pointer = segments[0];
    if (pointer.KeyStart() != 1 || pointer.KeyLength() != ix.keyLength) {
      *error = what + ": the sequence field of " + pointer.name + " is " + std::to_string(pointer.KeyLength()) +
               " bytes from " + std::to_string(pointer.KeyStart()) + "; the XDFLD's SRCH and SUBSEQ fields make " +
               std::to_string(ix.keyLength) + " from 1";
      return false;
    }
    int ddataLength = 0;
    for (const FieldDef& f : ix.ddata) ddataLength += f.length;
    if (pointer.maxLength < ix.keyLength + ddataLength) {
      *error = what + ": segment " + pointer.name + " is " + std::to_string(pointer.maxLength) +
               " bytes; its key and DDATA need " + std::to_string(ix.keyLength + ddataLength);
      return false;
    }
    ix.userLength = pointer.maxLength;
    ix.unique = pointer.UniqueKey();
    ix.index = std::move(*description);
    out->push_back(std::move(ix));
  }
  return true;
}

bool IndexUpkeep::FindEntry(std::string_view key, std::string_view sourceKey, std::string* hkey, std::string* error) {
  hkey->clear();
  const std::string start = std::string(1, '\x01') + std::string(key);
  std::unique_ptr<SegmentCursor> cursor = m_index.Scan(start, false, error);
  if (!cursor) return false;
  std::string_view at, data;
  int segment = -1;
  while (cursor->Step(&at, &segment, &data, error)) {
    if (at.compare(0, start.size(), start) != 0) break;
    if (sourceKey.empty() || m_ix.SourceKeyOf(data) == sourceKey) {
      hkey->assign(at);
      return true;
    }
  }
  return error->empty();
}

bool IndexUpkeep::MayAdd(std::string_view key, std::string_view sourceKey, std::string* error) {
  error->clear();
  if (!m_ix.unique) return true;
  std::string hkey;
  if (!FindEntry(key, {}, &hkey, error)) return false;
  if (hkey.empty()) return true;
  StoredSegment existing;
  if (!m_index.Get(hkey, &existing, error)) return false;
  return m_ix.SourceKeyOf(existing.data) == sourceKey;
}

bool IndexUpkeep::Add(const std::string& key, const std::string& stored, std::string* error) {
  const SegmentDef& pointer = m_ix.index.Segment(0);
  const std::string hkey = KeyPart(pointer, stored, m_ix.unique ? 0 : m_index.NextTwin());
  (void)key;
  return m_index.Insert(hkey, 0, stored, error);
}

bool IndexUpkeep::Remove(std::string_view key, std::string_view sourceKey, std::string* error) {
  std::string hkey;
  if (!FindEntry(key, sourceKey, &hkey, error)) return false;
  return hkey.empty() || m_index.DeleteTree(hkey, error) >= 0;
}

namespace {

// A key before every other (a null view would be read as no key at all).
constexpr std::string_view kFromTheStart("");

// The entries the source database gives for an index, in source order.
bool ExpectedEntries(Database& source, const SecondaryIndex& ix, std::vector<std::pair<std::string, std::string>>* out,
                     std::string* error) {
  std::unique_ptr<SegmentCursor> cursor = source.Scan(kFromTheStart, false, error);
  if (!cursor) return false;
  std::string_view hkey, data;
  int segment = -1;
  std::string key, stored;
  while (cursor->Step(&hkey, &segment, &data, error))
    if (segment == ix.source && ix.Entry(data, hkey, &key, &stored)) out->emplace_back(key, stored);
  return error->empty();
}

}  // namespace

long long RebuildIndex(Database& source, const SecondaryIndex& ix, Database& index, std::string* error) {
  std::vector<std::pair<std::string, std::string>> entries;
  if (!source.BeginRead(error)) return -1;
  const bool read = ExpectedEntries(source, ix, &entries, error);
  std::string ignored;
  source.Commit(&ignored);
  if (!read) return -1;
  if (!index.Begin(error)) return -1;
  IndexUpkeep upkeep(ix, index);
  bool ok = index.Clear(error);
  for (std::size_t i = 0; ok && i < entries.size(); ++i) {
    const std::string sourceKey(ix.SourceKeyOf(entries[i].second));
    if (!upkeep.MayAdd(entries[i].first, sourceKey, error)) {
      if (error->empty())
        *error = "database " + ix.sourceDbd + " has two " + source.Description().Segment(ix.source).name +
                 " segments with the key \"" + entries[i].first + "\" of the unique secondary index " + ix.IndexDbd();
      ok = false;
      break;
    }
    ok = upkeep.Add(entries[i].first, entries[i].second, error);
  }
  if (!ok || !index.Commit(error)) {
    index.Rollback();
    if (error->find(ix.IndexDbd()) == std::string::npos) *error = "index database " + ix.IndexDbd() + ": " + *error;
    return -1;
  }
  return static_cast<long long>(entries.size());
}

bool CompareIndex(Database& source, const SecondaryIndex& ix, Database& index, std::vector<std::string>* differences,
                  std::string* error) {
  std::vector<std::pair<std::string, std::string>> expected;
  if (!ExpectedEntries(source, ix, &expected, error)) return false;
  // Each entry by its source segment: what the source gives against what the index holds.
  std::map<std::string, std::string> want, have;
  for (auto& [key, stored] : expected) want[std::string(ix.SourceKeyOf(stored))] = stored;
  std::unique_ptr<SegmentCursor> cursor = index.Scan(kFromTheStart, false, error);
  if (!cursor) return false;
  std::string_view hkey, data;
  int segment = -1;
  const std::string& sourceName = source.Description().Segment(ix.source).name;
  auto describe = [&](const std::string& sourceKey) {
    return sourceName + " with concatenated key \"" + ConcatenatedKey(source.Description(), sourceKey) + "\"";
  };
  while (cursor->Step(&hkey, &segment, &data, error)) {
    const std::string sourceKey(ix.SourceKeyOf(data));
    if (hkey.substr(1, static_cast<std::size_t>(ix.keyLength)) != ix.KeyOf(data)) {
      differences->push_back("index " + ix.IndexDbd() + ": an entry is filed under another key than it holds");
      continue;
    }
    if (!have.emplace(sourceKey, std::string(data)).second)
      differences->push_back("index " + ix.IndexDbd() + ": two entries point to " + describe(sourceKey));
  }
  if (!error->empty()) return false;
  for (const auto& [sourceKey, stored] : have) {
    auto it = want.find(sourceKey);
    if (it == want.end())
      differences->push_back("index " + ix.IndexDbd() + ": an entry for key \"" + std::string(ix.KeyOf(stored)) +
                             "\" points to no " + sourceName + " of database " + ix.sourceDbd + " that has it");
    else if (it->second != stored)
      differences->push_back("index " + ix.IndexDbd() + ": the entry of " + describe(sourceKey) + " holds \"" +
                             std::string(ix.KeyOf(stored)) + "\"; the segment gives \"" + std::string(ix.KeyOf(it->second)) + "\"");
  }
  for (const auto& [sourceKey, stored] : want)
    if (!have.count(sourceKey))
      differences->push_back("index " + ix.IndexDbd() + ": no entry for " + describe(sourceKey) + " (key \"" +
                             std::string(ix.KeyOf(stored)) + "\")");
  return true;
}

}  // namespace imsrt::db
