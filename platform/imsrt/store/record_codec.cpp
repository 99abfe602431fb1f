// record_codec.cpp - catalog records read back as typed values.
// SPDX-License-Identifier: Apache-2.0
#include "record_codec.h"

namespace imsrt::store::codec {
namespace {

using layout::Letter;
using layout::Text;
int Int(const Record& record, layout::Field field) { return static_cast<int>(layout::Number(record, field)); }
bool Yes(const Record& record, layout::Field field) { return Letter(record, field) == 'Y'; }

}  // namespace

DbdMember ParseDbdMember(const Record& r) {
  namespace f = layout::dbd_member;
  DbdMember m;
  m.name = Text(r, f::kName);
  m.access = Text(r, f::kAccess);
  m.organisation = Text(r, f::kOrganisation);
  m.segmentCount = Int(r, f::kSegmentCount);
  m.maxLevel = Int(r, f::kMaxLevel);
  m.date = Text(r, f::kGenDate);
  m.time = Text(r, f::kGenTime);
  return m;
}

Segment ParseSegment(const Record& r) {
  namespace f = layout::dbd_segment;
  Segment s;
  s.dbd = Text(r, f::kName);
  s.name = Text(r, f::kSegmentName);
  s.number = Int(r, f::kNumber);
  s.level = Int(r, f::kLevel);
  s.parent = Text(r, f::kParent);
  s.minLength = Int(r, f::kMinLength);
  s.length = Int(r, f::kLength);
  s.keyName = Text(r, f::kKeyName);
  s.keyLength = Int(r, f::kKeyLength);
  s.keyStart = Int(r, f::kKeyStart);
  s.fieldCount = Int(r, f::kFieldCount);
  return s;
}

DbdField ParseField(const Record& r) {
  namespace f = layout::dbd_field;
  DbdField field;
  field.dbd = Text(r, f::kName);
  field.segment = Text(r, f::kSegmentName);
  field.segmentNumber = Int(r, f::kSegmentNumber);
  field.number = Int(r, f::kFieldNumber);
  field.name = Text(r, f::kFieldName);
  field.start = Int(r, f::kStart);
  field.length = Int(r, f::kLength);
  field.type = Letter(r, f::kType);
  if (field.type == ' ') field.type = 'C';
  field.sequence = Letter(r, f::kSequence);
  field.externalName = Text(r, f::kExternalName);
  return field;
}

char ObjectKind(const Record& record) { return Letter(record, layout::dbd_object::kKind); }
bool IsFieldRecord(const Record& record) { return ObjectKind(record) == layout::dbd_object::kField; }
bool IsSegmentRecord(const Record& record) { return ObjectKind(record) == layout::dbd_object::kSegment; }

std::vector<Segment> SegmentsOf(const std::vector<Record>& objects) {
  std::vector<Segment> segments;
  for (const Record& record : objects)
    if (IsSegmentRecord(record)) segments.push_back(ParseSegment(record));
  return segments;
}

Lchild ParseLchild(const Record& r) {
  namespace f = layout::dbd_lchild;
  Lchild l;
  l.dbd = Text(r, f::kName);
  l.segment = Text(r, f::kSegmentName);
  l.segmentNumber = Int(r, f::kSegmentNumber);
  l.child = Text(r, f::kChild);
  l.childDbd = Text(r, f::kChildDbd);
  l.pointer = Text(r, f::kPointer);
  l.pair = Text(r, f::kPair);
  l.index = Text(r, f::kIndex);
  l.rules = Text(r, f::kRules);
  return l;
}

Xdfld ParseXdfld(const Record& r) {
  namespace f = layout::dbd_xdfld;
  Xdfld x;
  x.dbd = Text(r, f::kName);
  x.segment = Text(r, f::kSegmentName);
  x.segmentNumber = Int(r, f::kSegmentNumber);
  x.name = Text(r, f::kFieldName);
  x.source = Text(r, f::kSource);
  x.indexDbd = Text(r, f::kIndexDbd);
  x.search = Text(r, f::kSearch);
  x.subseq = Text(r, f::kSubseq);
  x.ddata = Text(r, f::kDdata);
  x.nullval = Text(r, f::kNullval);
  x.keyLength = Int(r, f::kKeyLength);
  return x;
}

Relation ParseRelation(const Record& r) {
  namespace f = layout::dbd_relation;
  Relation x;
  x.dbd = Text(r, f::kName);
  x.segment = Text(r, f::kSegmentName);
  x.segmentNumber = Int(r, f::kSegmentNumber);
  x.parentPointer = Text(r, f::kParentPointer);
  x.logicalParent = Text(r, f::kLogicalParent);
  x.logicalKey = Letter(r, f::kLogicalKey);
  x.logicalParentDbd = Text(r, f::kLogicalParentDbd);
  x.rules = Text(r, f::kRules);
  x.twinRule = Text(r, f::kTwinRule);
  x.sources[0] = {Text(r, f::kSource1), Text(r, f::kSource1Dbd), Letter(r, f::kSource1Data)};
  x.sources[1] = {Text(r, f::kSource2), Text(r, f::kSource2Dbd), Letter(r, f::kSource2Data)};
  return x;
}

PsbMember ParsePsbMember(const Record& r) {
  namespace f = layout::psb_member;
  PsbMember m;
  m.name = Text(r, f::kName);
  m.language = Text(r, f::kLanguage);
  m.cmpat = Yes(r, f::kCmpat);
  m.pcbCount = Int(r, f::kPcbCount);
  m.date = Text(r, f::kGenDate);
  m.time = Text(r, f::kGenTime);
  return m;
}

Pcb ParsePcb(const Record& r) {
  namespace f = layout::psb_pcb;
  Pcb p;
  p.psb = Text(r, f::kName);
  p.kind = Letter(r, f::kKind);
  p.number = Int(r, f::kNumber);
  p.pcbName = Text(r, f::kPcbName);
  p.senseg = Text(r, f::kSenseg);
  p.parent = Text(r, f::kParent);
  p.procopt = Text(r, f::kProcopt);
  p.procseq = Text(r, f::kProcseq);
  p.keyLength = Int(r, f::kKeyLength);
  p.target = Text(r, f::kTarget);
  p.modify = Yes(r, f::kModify);
  p.express = Yes(r, f::kExpress);
  p.pos = Letter(r, f::kPos);
  p.pcbProcopt = Text(r, f::kPcbProcopt);
  p.procseqd = Text(r, f::kProcseqd);
  return p;
}

bool IsPcbRecord(const Record& record) { return ObjectKind(record) != layout::dbd_object::kSenfld; }

Senfld ParseSenfld(const Record& r) {
  namespace f = layout::psb_senfld;
  Senfld x;
  x.psb = Text(r, f::kName);
  x.number = Int(r, f::kNumber);
  x.senseg = Text(r, f::kSenseg);
  x.name = Text(r, f::kFieldName);
  x.start = Int(r, f::kStart);
  x.replace = Letter(r, f::kReplace) != 'N';
  return x;
}

MfsMember ParseMfsMember(const Record& r) {
  namespace f = layout::mfs_member;
  MfsMember m;
  m.modName = Text(r, f::kModName);
  m.midLength = layout::Number(r, f::kMidLength);
  m.modLength = layout::Number(r, f::kModLength);
  m.date = Text(r, f::kGenDate);
  m.time = Text(r, f::kGenTime);
  m.midName = Text(r, f::kMidName);
  return m;
}

MfsDeviceField ParseMfsDeviceField(const Record& r) {
  namespace f = layout::mfs_dfld;
  MfsDeviceField d;
  d.mod = Text(r, f::kName);
  d.format = Text(r, f::kFormat);
  d.device = Text(r, f::kDevice);
  d.lines = Int(r, f::kLines);
  d.columns = Int(r, f::kColumns);
  d.page = Int(r, f::kPage);
  d.name = Text(r, f::kFieldName);
  d.line = Int(r, f::kLine);
  d.column = Int(r, f::kColumn);
  d.length = Int(r, f::kLength);
  d.attributes = Text(r, f::kAttributes);
  d.literal = Text(r, f::kLiteral);
  return d;
}

MfsMessageField ParseMfsMessageField(const Record& r) {
  namespace f = layout::mfs_mfld;
  MfsMessageField m;
  m.mod = Text(r, f::kName);
  m.message = Text(r, f::kMessage);
  m.output = Letter(r, f::kDirection) == 'O';
  m.segment = Int(r, f::kSegment);
  m.number = Int(r, f::kNumber);
  m.dfld = Text(r, f::kFieldName);
  m.length = Int(r, f::kLength);
  m.systemLiteral = Text(r, f::kSystemLiteral);
  m.attr = Yes(r, f::kAttr);
  m.literal = Text(r, f::kLiteral);
  return m;
}

MfsBlock ParseMfsBlock(const Record& r) {
  namespace f = layout::mfs_block;
  MfsBlock b;
  b.mod = Text(r, f::kName);
  b.block = Text(r, f::kBlock);
  b.name = Text(r, f::kBlockName);
  b.device = Text(r, f::kDevice);
  b.size = Int(r, f::kSize);
  b.buffer = Int(r, f::kBuffer);
  return b;
}

Transaction ParseTransaction(const Record& r) {
  namespace f = layout::transaction;
  Transaction t;
  t.programType = Text(r, f::kProgramType);
  t.name = Text(r, f::kName);
  t.psb = Text(r, f::kPsb);
  t.program = Text(r, f::kProgram);
  t.processingLimit = Int(r, f::kProcessingLimit);
  t.spaSize = Int(r, f::kSpaSize);
  t.maxSegments = Int(r, f::kMaxSegments);
  return t;
}

Printer ParsePrinter(const Record& r) {
  return Printer{Text(r, layout::printer::kName), Text(r, layout::printer::kType)};
}

Database ParseDatabase(const Record& r) {
  namespace f = layout::database;
  Database d;
  d.name = Text(r, f::kName);
  d.type = Letter(r, f::kType);
  d.keyCompression = Yes(r, f::kKeyCompression);
  d.dataCompression = Text(r, f::kDataCompression);
  d.largeFormat = Letter(r, f::kFormat) == '8';
  return d;
}

SystemSettings ParseSystem(const Record& r) {
  namespace f = layout::system_record;
  SystemSettings s;
  s.traceFile = Text(r, f::kTraceFile);
  s.traceFile = s.traceFile.substr(0, s.traceFile.find(' '));
  s.defaultDbType = Letter(r, f::kDefaultDbType);
  s.defaultKeyCompression = Yes(r, f::kDefaultKeyCompression);
  s.defaultDataCompression = Text(r, f::kDefaultDataCompression);
  s.defaultLargeFormat = Letter(r, f::kDefaultFormat) == '8';
  return s;
}

std::string StampText(const Record& r, layout::Field date) {
  const std::string_view d = layout::Bytes(r, layout::Stamp(date));
  for (std::size_t i = 0; i < 14; ++i)
    if (d[i] < '0' || d[i] > '9') return "";
  return std::string(d.substr(0, 4)) + "-" + std::string(d.substr(4, 2)) + "-" + std::string(d.substr(6, 2)) + " " +
         std::string(d.substr(8, 2)) + ":" + std::string(d.substr(10, 2)) + ":" + std::string(d.substr(12, 2));
}

}  // namespace imsrt::store::codec
