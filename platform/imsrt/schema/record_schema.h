// record_schema.h - the layout of every catalog record kind, made from record_schema.def:
// a namespace of fields per record kind, and the tables of all of them that the SQL views,
// imscat and the contract test walk. Depends on nothing, so that the plug-in (which reads
// records through IMSCATIO) takes its offsets from here too.
//
// Field forms:
//   text    left-aligned, blank padded, not terminated; names are upper case
//   digits  a decimal number with leading zeros over the whole width
//   letter  one character code
//   stamp   yyyymmdd, directly followed by its time hhmmsshh: together the 16 characters of
//           the last generation of an entry or object
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>

namespace imsrt::schema {

enum class Form { Text, Digits, Letter, YesWhenY, YesWhen8, Stamp, Part };
// Where a record kind is kept: one per key, or among a member's object records.
enum class Table { Entries, Objects };
// The catalog files by selector digit (store::File has the same values).
enum class FileId { Transactions = 1, Printers = 2, System = 3, DbdGens = 4, PsbGens = 5, MfsGens = 6, Databases = 7 };

struct Field {
  std::size_t offset;
  std::size_t width;
  Form form = Form::Part;
  const char* column = "";  // its name in the views and in imscat's output
  constexpr std::size_t End() const { return offset + width; }
};

inline constexpr std::size_t kRecordSize = 256;
// A generation stamp: the date field and the time field after it.
inline constexpr std::size_t kStampWidth = 16;
constexpr Field Stamp(Field date) { return Field{date.offset, kStampWidth}; }

// The fields of each record kind: dbd_segment::kLevel, ...
#define IMS_RECORD(kind, file, table, letters, view)
#define IMS_FIELD(kind, constant, offset, width, form, column) \
  namespace kind {                                             \
  inline constexpr Field constant{offset, width, Form::form, column}; \
  }
#include "record_schema.def"
#undef IMS_RECORD
#undef IMS_FIELD

struct RecordKind {
  const char* name;     // the namespace of its fields
  FileId file;
  Table table;
  const char* letters;  // the letters at dbd_object::kKind of its object records
  const char* view;
};
inline constexpr RecordKind kRecordKinds[] = {
#define IMS_RECORD(kind, file, table, letters, view) {#kind, FileId::file, Table::table, letters, view},
#define IMS_FIELD(kind, constant, offset, width, form, column)
#include "record_schema.def"
#undef IMS_RECORD
#undef IMS_FIELD
};

struct SchemaField {
  const char* kind;      // RecordKind::name
  const char* constant;  // kLevel, ...
  Field field;
};
inline constexpr SchemaField kFields[] = {
#define IMS_RECORD(kind, file, table, letters, view)
#define IMS_FIELD(kind, constant, offset, width, form, column) {#kind, #constant, kind::constant},
#include "record_schema.def"
#undef IMS_RECORD
#undef IMS_FIELD
};

// What every object record starts with: its member's name and a letter for its kind (a PCB
// record's letter is the PCB's kind).
namespace dbd_object {
inline constexpr Field kName = dbd_segment::kName;
inline constexpr Field kKind{8, 1};
inline constexpr char kSegment = ' ';
inline constexpr char kField = 'F';
inline constexpr char kLchild = 'L';
inline constexpr char kXdfld = 'X';
inline constexpr char kRelation = 'R';
inline constexpr char kSenfld = 'S';  // of a PSB
inline constexpr char kDfld = 'D';    // of an MFS member
inline constexpr char kMfld = 'M';    // of an MFS member
inline constexpr char kMfsBlock = 'B';  // of an MFS member
}  // namespace dbd_object

namespace dbd_field {
inline constexpr char kUnique = 'U';    // the sequence field, its values unique (NAME=(X,SEQ,U))
inline constexpr char kMultiple = 'M';  // the sequence field, duplicates allowed (SEQ,M)
inline constexpr char kSearch = ' ';    // a search field only
}  // namespace dbd_field

namespace psb_pcb {
inline constexpr char kDatabase = 'D';
inline constexpr char kTerminal = 'T';
inline constexpr char kGsam = 'G';
}  // namespace psb_pcb

// The 448-byte parameter block of the catalog routine IMSCATIO, which carries one record.
namespace request_block {
inline constexpr std::size_t kSize = 448;
inline constexpr Field kHeader{0, 2};         // 0x00 0x01
inline constexpr Field kFunctionCode{2, 4};   // "OPEN", "GU  ", ... blank padded
inline constexpr Field kFileSelector{6, 1};   // '1'..'7': FileId
inline constexpr Field kKey{7, 8};            // upper case, blank padded
inline constexpr Field kStatus{15, 2};        // the answer
inline constexpr Field kReserved{17, 1};      // not used
inline constexpr Field kNumber{18, 2};        // location number, high byte first; 0 with OINP
inline constexpr Field kMessageText{20, 80};  // the answer's message, blank padded
inline constexpr Field kRoutineArea{100, 92}; // the routine's own: the conversation's handle
inline constexpr Field kRecordArea{192, kRecordSize};
static_assert(kRecordArea.End() == kSize);
}  // namespace request_block

}  // namespace imsrt::schema
