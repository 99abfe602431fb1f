// record_codec.h - catalog records read back as typed values: the one reader of record fields
// that the generators' tools, the database run-time, the DL/I session, PSBVERIFY and imscat
// share. The fields are those of the record schema (record_layout.h).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "catalog_store.h"
#include "record_layout.h"

namespace imsrt::store::codec {

// A DBD's member record.
struct DbdMember {
  std::string name, access, organisation, date, time;
  int segmentCount = 0, maxLevel = 0;
};
DbdMember ParseDbdMember(const Record& record);

// A segment record.
struct Segment {
  std::string dbd, name, parent, keyName;
  int number = 0, level = 0, length = 0, minLength = 0, keyLength = 0, keyStart = 0;
  int fieldCount = 0;
};
Segment ParseSegment(const Record& record);

// A field record.
struct DbdField {
  std::string dbd, segment, name;
  std::string externalName;  // EXTERNALNAME=; a field with only this has no DL/I name
  int segmentNumber = 0, number = 0, start = 0, length = 0;
  char type = 'C';  // C when the record leaves it blank
  char sequence = layout::dbd_field::kSearch;  // kUnique, kMultiple or kSearch
};
DbdField ParseField(const Record& record);
// The letter at byte 8 that tells an object record's kind (dbd_object::kSegment, kField, ...;
// a PCB record's is the PCB's kind).
char ObjectKind(const Record& record);
// True for a field record among a DBD's object records.
bool IsFieldRecord(const Record& record);
// True for a segment record among a DBD's object records.
bool IsSegmentRecord(const Record& record);
// The segment records among a DBD's object records, read back.
std::vector<Segment> SegmentsOf(const std::vector<Record>& objects);

// An LCHILD record.
struct Lchild {
  std::string dbd, segment, child, childDbd, pointer, pair, index, rules;
  int segmentNumber = 0;
};
Lchild ParseLchild(const Record& record);

// An XDFLD record.
struct Xdfld {
  std::string dbd, segment, name, source, indexDbd, search, subseq, ddata, nullval;
  int segmentNumber = 0, keyLength = 0;
};
Xdfld ParseXdfld(const Record& record);

// A segment's logical relationship record.
struct Relation {
  std::string dbd, segment, parentPointer, logicalParent, logicalParentDbd, rules;
  std::string twinRule;  // where twins without a unique key go: FIRST, LAST, HERE ("": LAST)
  char logicalKey = ' ';  // P physical (stored in the child), V virtual, blank: none given
  struct Source {
    std::string segment, dbd;
    char data = ' ';  // D DATA, K KEY
  };
  Source sources[2];
  int segmentNumber = 0;
};
Relation ParseRelation(const Record& record);

// A PSB's member record.
struct PsbMember {
  std::string name, language, date, time;
  bool cmpat = false;
  int pcbCount = 0;
};
PsbMember ParsePsbMember(const Record& record);

// A PCB record (one per PCB, a database PCB one per sensitive segment).
struct Pcb {
  std::string psb;
  char kind = ' ';
  int number = 0;
  std::string pcbName, senseg, parent, procopt, procseq, target;  // target: DBD or LTERM
  std::string pcbProcopt;  // the PCB's own PROCOPT=; blank in catalogs written before it was kept
  std::string procseqd;    // PROCSEQD=
  int keyLength = 0;
  bool modify = false, express = false;
  char pos = ' ';
};
Pcb ParsePcb(const Record& record);
// True for a PCB record among a PSB's object records (the others are SENFLD records).
bool IsPcbRecord(const Record& record);

// A SENFLD record.
struct Senfld {
  std::string psb, senseg, name;
  int number = 0, start = 0;  // number: the PCB's
  bool replace = true;
};
Senfld ParseSenfld(const Record& record);

// An MFS gens member (one per MOD).
struct MfsMember {
  std::string modName, midName, date, time;
  long midLength = 0, modLength = 0;
};
MfsMember ParseMfsMember(const Record& record);

// A device field of an MFS member's format.
struct MfsDeviceField {
  std::string mod, format, device, name, attributes, literal;
  int lines = 0, columns = 0, page = 0, line = 0, column = 0, length = 0;  // lines 0: not known
};
MfsDeviceField ParseMfsDeviceField(const Record& record);

// A message field of an MFS member's MOD or MID.
struct MfsMessageField {
  std::string mod, message, dfld, systemLiteral, literal;
  bool output = false, attr = false;
  int segment = 0, number = 0, length = 0;
};
MfsMessageField ParseMfsMessageField(const Record& record);
// A control block an MFS member generates: MOD, MID, DOF or DIF, its size and buffer size.
struct MfsBlock {
  std::string mod, block, name, device;
  int size = 0, buffer = 0;
};
MfsBlock ParseMfsBlock(const Record& record);

// Entry records.
struct Transaction {
  std::string programType, name, psb, program;
  int processingLimit = 0, spaSize = 0, maxSegments = 0;
};
Transaction ParseTransaction(const Record& record);
struct Printer {
  std::string name, type;  // type: P2 printer, M2..M5 3270 display model
};
Printer ParsePrinter(const Record& record);
struct Database {
  std::string name;
  char type = ' ';
  bool keyCompression = false, largeFormat = false;
  std::string dataCompression;  // the three digits as stored, 000 off
};
Database ParseDatabase(const Record& record);
struct SystemSettings {
  std::string traceFile;  // up to its first blank
  char defaultDbType = ' ';
  bool defaultKeyCompression = false, defaultLargeFormat = false;
  std::string defaultDataCompression;  // the three digits as stored
};
SystemSettings ParseSystem(const Record& record);

// 'yyyy-mm-dd hh:mm:ss' of the stamp that starts at `date`; "" unless it holds 14 digits.
std::string StampText(const Record& record, layout::Field date);

}  // namespace imsrt::store::codec
