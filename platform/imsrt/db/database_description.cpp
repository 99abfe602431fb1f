// database_description.cpp - a DBD's segment types from its catalog records.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/database_description.h"

#include "catalog_key.h"
#include "platform/imsrt/store/record_codec.h"
#include "platform/imsrt/store/record_layout.h"

namespace imsrt::db {

namespace L = store::layout;

const FieldDef* SegmentDef::FindField(const std::string& fieldName) const {
  for (const FieldDef& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

bool StoredAccess(const std::string& access) {
  for (const char* a : {"HDAM", "HIDAM", "HISAM", "SHISAM", "HSAM", "SHSAM", "PHDAM", "PHIDAM", "DEDB", "MSDB", "DB", ""})
    if (access == a) return true;
  return false;
}

bool ReadGeneration(store::Location& location, store::File file, const char* what, const std::string& name,
                    store::Record* member, std::vector<store::Record>* objects, std::string* error) {
  std::string key = imskey::CatalogKey(name);
  store::Error storeError;
  auto found = location.Get(file, key, &storeError);
  if (!found) {
    *error = std::string(what) + " " + name + " is not generated in " + location.Directory() +
             (storeError.message.empty() ? std::string() : ": " + storeError.message);
    return false;
  }
  *objects = location.Objects(file, key, &storeError);
  if (!storeError.message.empty()) {
    *error = std::string(what) + " " + name + " cannot be read from " + location.Directory() + ": " + storeError.message;
    return false;
  }
  *member = *found;
  return true;
}

std::optional<DatabaseDescription> DatabaseDescription::FromCatalog(store::Location& location,
                                                                    const std::string& dbdName, std::string* error) {
  store::Record member;
  std::vector<store::Record> objects;
  if (!ReadGeneration(location, store::File::DbdGens, "DBD", dbdName, &member, &objects, error)) return std::nullopt;
  return FromRecords(member, objects, error);
}

std::optional<DatabaseDescription> DatabaseDescription::Structure(store::Location& location,
                                                                  const std::string& dbdName, std::string* error) {
  store::Record member;
  std::vector<store::Record> objects;
  if (!ReadGeneration(location, store::File::DbdGens, "DBD", dbdName, &member, &objects, error)) return std::nullopt;
  return FromRecords(member, objects, error, true);
}

std::optional<DatabaseDescription> DatabaseDescription::FromRecords(const store::Record& member,
                                                                    const std::vector<store::Record>& objects,
                                                                    std::string* error, bool anyAccess) {
  DatabaseDescription d;
  const store::codec::DbdMember dbd = store::codec::ParseDbdMember(member);
  d.m_name = dbd.name;
  d.m_access = dbd.access;
  if (!anyAccess && !StoredAccess(d.m_access)) {
    *error = "DBD " + d.m_name + " has ACCESS=" + d.m_access + "; only hierarchical databases (HDAM, HIDAM, HISAM, "
             "HSAM, DEDB, ...) have data of their own here";
    return std::nullopt;
  }
  // Catalogs written before field records existed name the key in the segment record only;
  // such keys are taken as unique.
  std::vector<bool> haveFieldRecords;
  for (const store::Record& r : objects) {
    if (store::codec::IsFieldRecord(r)) {
      const store::codec::DbdField field = store::codec::ParseField(r);
      int index = d.Find(field.segment);
      if (index < 0) continue;
      FieldDef f;
      f.name = field.name;
      f.start = field.start;
      f.length = field.length;
      f.type = field.type;
      f.sequence = field.sequence;
      SegmentDef& s = d.m_segments[static_cast<std::size_t>(index)];
      if (!haveFieldRecords[static_cast<std::size_t>(index)]) {
        haveFieldRecords[static_cast<std::size_t>(index)] = true;
        s.fields.clear();
        s.keyField = -1;
      }
      if (f.sequence == L::dbd_field::kUnique || f.sequence == L::dbd_field::kMultiple)
        s.keyField = static_cast<int>(s.fields.size());
      s.fields.push_back(std::move(f));
      continue;
    }
    if (store::codec::ObjectKind(r) == L::dbd_object::kRelation) {
      // IBM, DBDGEN SEGM statement: PARENT= names the logical parent, SOURCE= the real logical
      // child a virtual one stands for, RULES= the insert, delete and replace rules.
      const store::codec::Relation relation = store::codec::ParseRelation(r);
      const int index = d.Find(relation.segment);
      if (index < 0) continue;
      SegmentDef& s = d.m_segments[static_cast<std::size_t>(index)];
      s.logicalParent = relation.logicalParent;
      s.logicalParentDbd = relation.logicalParentDbd;
      if (s.logicalParent.empty() && !relation.sources[0].segment.empty()) {
        s.sourceSegment = relation.sources[0].segment;
        s.sourceDbd = relation.sources[0].dbd;
        s.sourceKeyOnly = relation.sources[0].data == 'K';
        s.destinationSegment = relation.sources[1].segment;
        s.destinationDbd = relation.sources[1].dbd;
        s.destinationKeyOnly = relation.sources[1].data == 'K';
      }
      for (std::size_t i = 0; i < relation.rules.size() && i < 3; ++i) s.rules[i] = relation.rules[i];
      if (relation.twinRule == "FIRST" || relation.twinRule == "HERE") s.twinRule = relation.twinRule[0];
      continue;
    }
    if (store::codec::ObjectKind(r) == L::dbd_object::kLchild) {
      const store::codec::Lchild lchild = store::codec::ParseLchild(r);
      const int index = d.Find(lchild.segment);
      // IBM, DBDGEN LCHILD statement: POINTER=INDX (or INDEX=) makes it a secondary index.
      if (index < 0 || lchild.pointer == "INDX" || !lchild.index.empty()) continue;
      d.m_segments[static_cast<std::size_t>(index)].logicalChildren.push_back({lchild.child, lchild.childDbd, lchild.pair});
      continue;
    }
    if (!store::codec::IsSegmentRecord(r)) continue;  // secondary indexes
    const store::codec::Segment segment = store::codec::ParseSegment(r);
    SegmentDef s;
    s.name = segment.name;
    s.code = static_cast<int>(d.m_segments.size()) + 1;
    s.level = segment.level;
    s.minLength = segment.minLength;
    s.maxLength = segment.length;
    if (s.minLength <= 0 || s.minLength > s.maxLength) s.minLength = s.maxLength;
    if (!segment.parent.empty()) {
      s.parent = d.Find(segment.parent);
      if (s.parent < 0) {
        *error = "DBD " + d.m_name + ": segment " + s.name + " names the unknown parent " + segment.parent;
        return std::nullopt;
      }
    }
    if (!segment.keyName.empty()) {
      FieldDef key;
      key.name = segment.keyName;
      key.start = segment.keyStart;
      key.length = segment.keyLength;
      key.sequence = L::dbd_field::kUnique;
      s.fields.push_back(key);
      s.keyField = 0;
    }
    // A segment made from others (SOURCE=) has no length of its own: a virtual logical child
    // gets the length of what it shows when the run opens its partner.
    const bool sourced = s.maxLength <= 0 && segment.length == 0;
    if (sourced) s.minLength = s.maxLength = 0;
    if ((s.maxLength <= 0 && !sourced) || s.code > 255) {
      *error = "DBD " + d.m_name + ": segment " + s.name + " has no usable length or number";
      return std::nullopt;
    }
    d.m_segments.push_back(std::move(s));
    haveFieldRecords.push_back(false);
  }
  if (d.m_segments.empty()) {
    *error = "DBD " + d.m_name + " has no segments";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < d.m_segments.size(); ++i) {
    SegmentDef& s = d.m_segments[i];
    if (s.parent >= 0) d.m_segments[static_cast<std::size_t>(s.parent)].children.push_back(static_cast<int>(i));
    if (s.Keyed() && s.maxLength > 0 && (s.KeyStart() < 1 || s.KeyLength() < 1 || s.KeyStart() + s.KeyLength() - 1 > s.maxLength)) {
      *error = "DBD " + d.m_name + ": the key of segment " + s.name + " lies outside the segment";
      return std::nullopt;
    }
  }
  return d;
}

DatabaseDescription DatabaseDescription::Made(std::string name, std::string access, std::vector<SegmentDef> segments) {
  DatabaseDescription d;
  d.m_name = std::move(name);
  d.m_access = std::move(access);
  d.m_segments = std::move(segments);
  bool haveChildren = false;
  for (const SegmentDef& s : d.m_segments) haveChildren = haveChildren || !s.children.empty();
  for (std::size_t i = 0; !haveChildren && i < d.m_segments.size(); ++i)
    if (d.m_segments[i].parent >= 0)
      d.m_segments[static_cast<std::size_t>(d.m_segments[i].parent)].children.push_back(static_cast<int>(i));
  return d;
}

int DatabaseDescription::Find(const std::string& segmentName) const {
  for (std::size_t i = 0; i < m_segments.size(); ++i)
    if (m_segments[i].name == segmentName) return static_cast<int>(i);
  return -1;
}

bool DatabaseDescription::OnPath(int ancestor, int index) const {
  for (int i = index; i >= 0; i = m_segments[static_cast<std::size_t>(i)].parent)
    if (i == ancestor) return true;
  return false;
}

std::string DatabaseDescription::Layout() const {
  std::string text;
  for (const SegmentDef& s : m_segments) {
    if (s.VirtualSegment()) {  // not stored: its length comes from its partner
      text += s.name + " " + std::to_string(s.code) + " virtual\n";
      continue;
    }
    text += s.name + " " + std::to_string(s.code) + " " + std::to_string(s.level) + " " +
            (s.parent < 0 ? std::string("-") : Segment(s.parent).name) + " " + std::to_string(s.minLength) + " " +
            std::to_string(s.maxLength);
    if (s.Keyed())
      text += " " + std::string(1, s.fields[static_cast<std::size_t>(s.keyField)].sequence) + " " +
              std::to_string(s.KeyStart()) + " " + std::to_string(s.KeyLength());
    text += "\n";
  }
  return text;
}

}  // namespace imsrt::db
