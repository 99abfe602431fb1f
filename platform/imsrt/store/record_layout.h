// record_layout.h - the byte layout of every catalog record kind, field by field.
//
// A catalog record is 256 bytes of single-byte text. Every field is named here by its offset
// (from the start of the record) and its width; nothing else in the run-time writes a record
// offset as a number. Bytes no field names are left as they are (blanks in a new record).
//
// Field forms:
//   text    left-aligned, blank padded, not terminated; names are upper case
//   digits  a decimal number with leading zeros over the whole width
//   letter  one character code
//   date    yyyymmdd, always directly followed by its time hhmmsshh: together the 16
//           characters of a generation stamp (last generation of an entry or object)
//
// The plug-in reads the same records through IMSCATIO with its own copy of the offsets
// (catalog/CatalogRecords.h); tests/contract checks, field by field, that the two agree.
//
// Records of each catalog file (selector digit in brackets):
//
//   DBD gens [4]   a member per generated DBD (dbd_member), then its object records in
//                  generated order: a segment record (dbd_segment) per segment in
//                  hierarchical order, each followed by a field record (dbd_field) per FIELD
//                  statement of that segment in source order. Byte 8 of an object record
//                  tells the two apart: blank for a segment (catalogs written before field
//                  records existed hold only these), 'F' for a field. IMSCATIO hands out
//                  segment records only (the plug-in's DBD details list segments); the local
//                  database run-time reads the field records through the store to learn each
//                  segment's key (the sequence field) and its search fields.
//   PSB gens [5]   a member per PSB (psb_member), then a PCB record per PCB, a database PCB
//                  one per sensitive segment (psb_pcb).
//   MFS gens [6]   a member per MOD (mfs_member); no object records.
//   transactions [1], printers/LTERMs [2], databases [7]: one entry record each
//                  (transaction, printer, database).
//   IMS system [3] one record with a blank key (system_record).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalog_store.h"

namespace imsrt::store::layout {

struct Field {
  std::size_t offset;
  std::size_t width;
  constexpr std::size_t End() const { return offset + width; }
};

// A generation stamp: the date field and the time field after it.
inline constexpr std::size_t kStampWidth = 16;
constexpr Field Stamp(Field date) { return Field{date.offset, kStampWidth}; }

// ---- DBD gens file ------------------------------------------------------------------------

namespace dbd_member {
inline constexpr Field kName{0, 8};           // text: DBD name
inline constexpr Field kAccess{9, 8};         // text: access method (HDAM, HIDAM, ...)
inline constexpr Field kOrganisation{17, 8};  // text: data set organisation (OSAM, VSAM)
inline constexpr Field kSegmentCount{25, 3};  // digits
inline constexpr Field kMaxLevel{28, 2};      // digits: the deepest segment level
inline constexpr Field kGenDate{98, 8};       // date
inline constexpr Field kGenTime{106, 8};      // time
}  // namespace dbd_member

// What every object record of a DBD starts with.
namespace dbd_object {
inline constexpr Field kName{0, 8};  // text: DBD name (the member's)
inline constexpr Field kKind{8, 1};  // letter: kSegment or kField
inline constexpr char kSegment = ' ';
inline constexpr char kField = 'F';
}  // namespace dbd_object

namespace dbd_segment {
inline constexpr Field kName{0, 8};          // text: DBD name
inline constexpr Field kKind{8, 1};          // letter: blank
inline constexpr Field kSegmentName{9, 8};   // text
inline constexpr Field kNumber{17, 3};       // digits: 1, 2, ... in hierarchical order
inline constexpr Field kLevel{20, 2};        // digits: 1 for the root
inline constexpr Field kParent{22, 8};       // text: blank for the root
inline constexpr Field kMinLength{30, 5};    // digits: shortest length of a variable segment
inline constexpr Field kLength{35, 5};       // digits: (longest) length
inline constexpr Field kKeyName{45, 8};      // text: the sequence field's name, blank if none
inline constexpr Field kKeyLength{53, 5};    // digits
inline constexpr Field kKeyStart{58, 5};     // digits: 1-based position in the segment
inline constexpr Field kFieldCount{63, 3};   // digits: FIELD statements of the segment
}  // namespace dbd_segment

namespace dbd_field {
inline constexpr Field kName{0, 8};            // text: DBD name
inline constexpr Field kKind{8, 1};            // letter: 'F'
inline constexpr Field kSegmentName{9, 8};     // text: the segment the field belongs to
inline constexpr Field kSegmentNumber{17, 3};  // digits: that segment's number
inline constexpr Field kFieldNumber{20, 3};    // digits: 1, 2, ... in the segment, source order
inline constexpr Field kFieldName{23, 8};      // text: NAME= (a system field /CK, /SX too)
inline constexpr Field kStart{31, 5};          // digits: START=, 1-based
inline constexpr Field kLength{36, 5};         // digits: BYTES=
inline constexpr Field kType{41, 1};           // letter: TYPE= (C when not given)
inline constexpr Field kSequence{42, 1};       // letter: kUnique, kMultiple or kSearch
inline constexpr char kUnique = 'U';    // the sequence field, its values unique (NAME=(X,SEQ,U))
inline constexpr char kMultiple = 'M';  // the sequence field, duplicates allowed (SEQ,M)
inline constexpr char kSearch = ' ';    // a search field only
}  // namespace dbd_field

// ---- PSB gens file ------------------------------------------------------------------------

namespace psb_member {
inline constexpr Field kName{0, 8};       // text: PSB name
inline constexpr Field kLanguage{9, 8};   // text: LANG=
inline constexpr Field kCmpat{17, 1};     // letter: Y or N
inline constexpr Field kPcbCount{18, 5};  // digits
inline constexpr Field kGenDate{72, 8};   // date
inline constexpr Field kGenTime{80, 8};   // time
}  // namespace psb_member

namespace psb_pcb {
inline constexpr Field kName{0, 8};       // text: PSB name
inline constexpr Field kKind{8, 1};       // letter: kDatabase, kTerminal or kGsam
inline constexpr Field kNumber{9, 5};     // digits: 1, 2, ... in source order
inline constexpr Field kPcbName{14, 8};   // text: PCBNAME= or the label
inline constexpr Field kSenseg{22, 8};    // text: sensitive segment (database PCBs)
inline constexpr Field kParent{30, 8};    // text: its parent, blank for the first
inline constexpr Field kProcopt{38, 4};   // text: the SENSEG's processing options, else the PCB's
inline constexpr Field kProcseq{42, 8};   // text: PROCSEQ=
inline constexpr Field kKeyLength{50, 5}; // digits: KEYLEN=
inline constexpr Field kTarget{56, 8};    // text: the DBD (database, GSAM) or LTERM (terminal)
inline constexpr Field kModify{64, 1};    // letter: Y or N
inline constexpr Field kExpress{65, 1};   // letter: Y or N
inline constexpr Field kPos{66, 1};       // letter: S, M or blank
inline constexpr Field kPcbProcopt{67, 4};// text: the PCB's own PROCOPT= (database and GSAM PCBs;
                                          // blank in catalogs written before it was recorded)
inline constexpr char kDatabase = 'D';
inline constexpr char kTerminal = 'T';
inline constexpr char kGsam = 'G';
}  // namespace psb_pcb

// ---- MFS gens file ------------------------------------------------------------------------

namespace mfs_member {
inline constexpr Field kModName{0, 8};     // text
inline constexpr Field kMidLength{8, 8};   // digits
inline constexpr Field kModLength{16, 8};  // digits
inline constexpr Field kGenDate{24, 8};    // date
inline constexpr Field kGenTime{32, 8};    // time
inline constexpr Field kMidName{41, 8};    // text
}  // namespace mfs_member

// ---- Entry files ----------------------------------------------------------------------------

// A transaction is keyed by its program name when its program type is BMP or DLI, else by
// its transaction name. The fields up to kGenDate are also the columns of a line of the
// transaction file (kFileLine).
namespace transaction {
inline constexpr Field kProgramType{0, 4};      // text: MPP, BMP, DLI, ...
inline constexpr Field kName{4, 8};             // text: transaction name
inline constexpr Field kPsb{12, 8};             // text
inline constexpr Field kProgram{20, 8};         // text
inline constexpr Field kProcessingLimit{28, 4}; // digits: PROCLIM count
inline constexpr Field kSpaSize{32, 5};         // digits
inline constexpr Field kMaxSegments{37, 5};     // digits: SEGNO
inline constexpr Field kGenDate{42, 8};         // date
inline constexpr Field kGenTime{50, 8};         // time
inline constexpr Field kFileLine{0, 42};
}  // namespace transaction

namespace printer {
inline constexpr Field kName{0, 8};     // text: logical terminal name
inline constexpr Field kType{8, 2};     // text: P2 printer, M2..M5 3270 display model
inline constexpr Field kGenDate{10, 8}; // date
inline constexpr Field kGenTime{18, 8}; // time
}  // namespace printer

namespace database {
inline constexpr Field kName{0, 8};             // text: DBD name
inline constexpr Field kType{8, 1};             // letter: D, N, H, F, U, R
inline constexpr Field kBlanks{9, 8};           // written as blanks
inline constexpr Field kKeyCompression{17, 1};  // letter: Y on, N off
inline constexpr Field kDataCompression{18, 3}; // digits: routine number, 000 off
inline constexpr Field kFormat{21, 1};          // letter: 8 large database format, N standard
inline constexpr Field kGenDate{22, 8};         // date
inline constexpr Field kGenTime{30, 8};         // time
}  // namespace database

namespace system_record {
inline constexpr Field kTraceFile{5, 44};               // text, up to its first blank
inline constexpr Field kDefaultDbType{122, 1};          // letter, as database::kType
inline constexpr Field kDefaultKeyCompression{150, 1};  // letter: Y on
inline constexpr Field kDefaultDataCompression{151, 3}; // digits: 000 off
inline constexpr Field kDefaultFormat{154, 1};          // letter: 8 large
}  // namespace system_record

// ---- Field access ---------------------------------------------------------------------------

// The field's bytes as they stand.
std::string_view Bytes(const Record& record, Field field);
// The field less the blanks at its end.
std::string Text(const Record& record, Field field);
// Leading blanks, an optional sign, then digits up to the first other character; blanks: 0.
long Number(const Record& record, Field field);
char Letter(const Record& record, Field field);
// Left-aligned, blank padded; longer text is cut to the field.
void SetText(Record& record, Field field, std::string_view text);
// Leading zeros over the width (a negative value is written as 0).
void SetNumber(Record& record, Field field, long value);
void SetLetter(Record& record, Field field, char letter);

}  // namespace imsrt::store::layout
