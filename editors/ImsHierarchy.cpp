// ImsHierarchy.cpp - the typed hierarchy interface: the segments of a generated DBD and the
// PCBs of a generated PSB, read from the catalog of the open location, and which of them a
// Gen Details dialog shows.
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DBDDetailsDlg.h"
#include "GenObjectRecords.h"
#include "PSBDetailsDlg.h"
#include "QvImsFrg.h"

namespace {

namespace schema = catalog_schema;

// A field's text without the blanks after it, as a terminated name of at most `size` - 1.
void CopyName(char* out, std::size_t size, const char* record, schema::Field field) {
  std::size_t n = std::min(field.width, size - 1);
  while (n > 0 && record[field.offset + n - 1] == ' ') --n;
  std::memcpy(out, record + field.offset, n);
  out[n] = '\0';
}
template <std::size_t N>
void CopyName(char (&out)[N], const char* record, schema::Field field) {
  CopyName(out, N, record, field);
}

int Number(const char* record, schema::Field field) {
  return ParseFixedInt(record + field.offset, static_cast<int>(field.width));
}

// The locations to look in: `first` (when it is one), then the others in order.
std::vector<WORD> LookupOrder(std::int32_t first) {
  const int count = ImsFrg().OpenLocation().Count();
  std::vector<WORD> order;
  if (first >= 1 && first <= count) order.push_back(static_cast<WORD>(first));
  for (int n = 1; n <= count; ++n)
    if (n != first) order.push_back(static_cast<WORD>(n));
  return order;
}

// The object records of `name` in the first location (of LookupOrder) that has the object.
std::vector<std::vector<char>> ObjectRecords(UINT category, const char* name, std::int32_t first, std::int32_t* foundIn) {
  std::vector<std::vector<char>> records;
  if (!name || !*name) return records;
  for (WORD location : LookupOrder(first)) {
    ForEachObjectRecord(category, CString(name), location, [&](const char* r) {
      records.emplace_back(r, r + schema::kRecordSize);
    });
    if (!records.empty()) {
      if (foundIn) *foundIn = location;
      break;
    }
  }
  return records;
}

// Every catalog call of the interface runs with the plug-in's module current, and nothing
// escapes to the caller.
template <class Call>
std::int32_t Guarded(Call call) {
  try {
    CModuleSwitch module(ImsModule());
    return call();
  } catch (...) {
    return -1;
  }
}

int PcbType(char kind) {
  switch (kind) {
    case schema::psb_pcb::kDatabase: return IMS_PCB_DATABASE;
    case schema::psb_pcb::kGsam: return IMS_PCB_GSAM;
    default: return IMS_PCB_TERMINAL;
  }
}

}  // namespace

std::int32_t CQvImsFrg::HierarchyPart::ObjectOfWindow(CWnd* window, char* name, std::int32_t* location) {
  auto answer = [&](const CString& object, WORD number, std::int32_t kind) {
    if (name) {
      std::strncpy(name, object.c_str(), kImsNameSize - 1);
      name[kImsNameSize - 1] = '\0';
    }
    if (location) *location = number;
    return kind;
  };
  if (auto* dbd = dynamic_cast<CDBDDetailsDlg*>(window)) return answer(dbd->m_strDbdName, dbd->m_nLocation, IMS_OBJECT_DBD);
  if (auto* psb = dynamic_cast<CPSBDetailsDlg*>(window)) return answer(psb->m_strPsbName, psb->m_nLocation, IMS_OBJECT_PSB);
  return IMS_OBJECT_NONE;
}

std::int32_t CQvImsFrg::HierarchyPart::GetDbdSegments(const char* dbd, std::int32_t location, ImsSegmentInfo* segments,
                                                      std::int32_t capacity, std::int32_t* foundIn) {
  return Guarded([&]() -> std::int32_t {
    namespace seg = schema::dbd_segment;
    const auto records = ObjectRecords(IMS_CAT_DBD_GENS, dbd, location, foundIn);
    if (records.empty()) return -1;
    // The relationships, after the segments: a logical child's logical parent, and the index
    // an LCHILD with PTR=INDX points from (a secondary or a HIDAM primary index).
    struct Related {
      std::int32_t kind = IMS_RELATION_NONE;
      char dbd[kImsNameSize] = {}, segment[kImsNameSize] = {};
    };
    std::vector<std::pair<std::string, Related>> related;
    auto relatedOf = [&](const char* r, schema::Field segmentField) -> Related& {
      char name[kImsNameSize];
      CopyName(name, r, segmentField);
      for (auto& [segment, x] : related)
        if (segment == name) return x;
      return related.emplace_back(name, Related{}).second;
    };
    for (const std::vector<char>& record : records) {
      const char* r = record.data();
      const char kind = r[schema::dbd_object::kKind.offset];
      if (kind == schema::dbd_object::kRelation && r[schema::dbd_relation::kLogicalParent.offset] != ' ') {
        Related& x = relatedOf(r, schema::dbd_relation::kSegmentName);
        x.kind = IMS_RELATION_LOGICAL_CHILD;
        CopyName(x.dbd, r, schema::dbd_relation::kLogicalParentDbd);
        CopyName(x.segment, r, schema::dbd_relation::kLogicalParent);
      } else if (kind == schema::dbd_object::kLchild &&
                 std::memcmp(r + schema::dbd_lchild::kPointer.offset, "INDX", 4) == 0) {
        Related& x = relatedOf(r, schema::dbd_lchild::kSegmentName);
        if (x.kind != IMS_RELATION_NONE) continue;  // a logical child says that first
        x.kind = IMS_RELATION_INDEX_TARGET;
        CopyName(x.dbd, r, schema::dbd_lchild::kChildDbd);
        CopyName(x.segment, r, schema::dbd_lchild::kChild);
      }
    }
    std::int32_t count = 0;
    for (const std::vector<char>& record : records) {
      const char* r = record.data();
      if (r[schema::dbd_object::kKind.offset] != schema::dbd_object::kSegment) continue;
      if (segments && count < capacity) {
        ImsSegmentInfo& s = segments[count];
        s = ImsSegmentInfo{};
        CopyName(s.name, r, seg::kSegmentName);
        CopyName(s.parent, r, seg::kParent);
        s.level = Number(r, seg::kLevel);
        s.maxLength = Number(r, seg::kLength);
        s.minLength = Number(r, seg::kMinLength);
        CopyName(s.keyName, r, seg::kKeyName);
        s.keyStart = Number(r, seg::kKeyStart);
        s.keyLength = Number(r, seg::kKeyLength);
        // The routine hands the plug-in the segment records only; they say whether the sequence
        // field is unique (a catalog generated before they did says nothing).
        const char sequence = r[seg::kKeySequence.offset];
        s.keyKind = !s.keyName[0]                                  ? IMS_KEY_NONE
                    : sequence == catalog_schema::dbd_field::kUnique   ? IMS_KEY_UNIQUE
                    : sequence == catalog_schema::dbd_field::kMultiple ? IMS_KEY_MULTIPLE
                                                                       : IMS_KEY_SEQUENCE;
        s.relationKind = IMS_RELATION_NONE;
        for (const auto& [segment, x] : related)
          if (segment == s.name) {
            s.relationKind = x.kind;
            std::memcpy(s.relatedDbd, x.dbd, sizeof s.relatedDbd);
            std::memcpy(s.relatedSegment, x.segment, sizeof s.relatedSegment);
          }
      }
      ++count;
    }
    return count;
  });
}

std::int32_t CQvImsFrg::HierarchyPart::GetPsbPcbs(const char* psb, std::int32_t location, ImsPcbInfo* pcbs,
                                                  std::int32_t capacity, std::int32_t* foundIn) {
  return Guarded([&]() -> std::int32_t {
    namespace pcb = schema::psb_pcb;
    const auto records = ObjectRecords(IMS_CAT_PSB_GENS, psb, location, foundIn);
    if (records.empty()) return -1;
    // A database PCB has one record per sensitive segment; its first carries the PCB.
    std::int32_t count = 0;
    int last = 0;
    for (const std::vector<char>& record : records) {
      const char* r = record.data();
      if (r[pcb::kKind.offset] == schema::dbd_object::kSenfld) continue;
      const int number = Number(r, pcb::kNumber);
      const bool sensitive = r[pcb::kKind.offset] != pcb::kTerminal && r[pcb::kSenseg.offset] != ' ';
      if (number == last && count > 0) {
        if (sensitive && pcbs && count <= capacity) ++pcbs[count - 1].sensitiveCount;
        continue;
      }
      last = number;
      if (pcbs && count < capacity) {
        ImsPcbInfo& p = pcbs[count];
        p = ImsPcbInfo{};
        p.number = number;
        p.type = PcbType(r[pcb::kKind.offset]);
        CopyName(p.pcbName, r, pcb::kPcbName);
        CopyName(p.target, r, pcb::kTarget);
        CopyName(p.procopt, r, pcb::kPcbProcopt);
        CopyName(p.procseq, r, pcb::kProcseq);
        p.keyLength = Number(r, pcb::kKeyLength);
        p.sensitiveCount = sensitive ? 1 : 0;
      }
      ++count;
    }
    return count;
  });
}

std::int32_t CQvImsFrg::HierarchyPart::GetSensitiveSegments(const char* psb, std::int32_t location, std::int32_t number,
                                                            ImsSensitiveSegmentInfo* segments, std::int32_t capacity) {
  return Guarded([&]() -> std::int32_t {
    namespace pcb = schema::psb_pcb;
    const auto records = ObjectRecords(IMS_CAT_PSB_GENS, psb, location, nullptr);
    if (records.empty()) return -1;
    std::int32_t count = 0;
    for (const std::vector<char>& record : records) {
      const char* r = record.data();
      if (Number(r, pcb::kNumber) != number || r[pcb::kKind.offset] == pcb::kTerminal ||
          r[pcb::kKind.offset] == schema::dbd_object::kSenfld || r[pcb::kSenseg.offset] == ' ')
        continue;
      if (segments && count < capacity) {
        ImsSensitiveSegmentInfo& s = segments[count];
        s = ImsSensitiveSegmentInfo{};
        CopyName(s.name, r, pcb::kSenseg);
        CopyName(s.parent, r, pcb::kParent);
        CopyName(s.procopt, r, pcb::kProcopt);
      }
      ++count;
    }
    return count;
  });
}

std::int32_t CQvImsFrg::HierarchyPart::GetDbdAccess(const char* dbd, std::int32_t location, char* access,
                                                   std::int32_t size) {
  return Guarded([&]() -> std::int32_t {
    namespace member = schema::dbd_member;
    if (!dbd || !*dbd) return -1;
    // The access method is on the DBD's member record, which the list of DBD gens reads.
    for (WORD number : LookupOrder(location)) {
      CatalogLock lock(ImsFrg().OpenLocation());
      CatalogRequest request;
      std::memset(&request, ' ', sizeof request);
      if (!lock.OpenForRead(&request, IMS_CAT_DBD_GENS, number)) continue;
      std::string found;
      bool have = false;
      if (lock.GetFirstMember(&request, IMS_CAT_DBD_GENS, dbd) &&
          TrimmedField(request.RecordArea, 8).CompareNoCase(CString(dbd).Left(8)) == 0) {
        char method[kImsNameSize], organisation[kImsNameSize];
        CopyName(method, request.RecordArea, member::kAccess);
        CopyName(organisation, request.RecordArea, member::kOrganisation);
        found = std::string(method) + (organisation[0] ? "," + std::string(organisation) : std::string());
        have = true;
      }
      lock.CloseFile(&request, IMS_CAT_DBD_GENS);
      if (!have) continue;
      if (access && size > 0) {
        const std::size_t n = std::min(found.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(access, found.data(), n);
        access[n] = '\0';
      }
      return static_cast<std::int32_t>(found.size());
    }
    return -1;
  });
}
