// record_layout.h - the catalog record kinds and the access to their fields.
//
// A catalog record is 256 bytes of single-byte text. Every field is named, with its offset,
// width, form and column name, in the record schema (schema/record_schema.def); nothing else
// writes a record offset as a number. Bytes no field names are left as they are (blanks in a
// new record). The plug-in takes its offsets from the same schema (catalog/CatalogRecords.h);
// the typed records the run-time's readers use are in record_codec.h.
//
// Records of each catalog file (selector digit in brackets):
//
//   DBD gens [4]   a member per generated DBD (dbd_member), then its object records in
//                  generated order: a segment record (dbd_segment) per segment in
//                  hierarchical order, each followed by a field record (dbd_field) per FIELD
//                  statement of that segment in source order; then, segment by segment, its
//                  logical relationship (dbd_relation) and its LCHILD and XDFLD statements
//                  (dbd_lchild, dbd_xdfld). Byte 8 of an object record tells them apart:
//                  blank for a segment (catalogs written before field records existed hold
//                  only these), 'F' field, 'R', 'L', 'X'. IMSCATIO hands out all but the
//                  field records, which the local database run-time reads through the store
//                  (record_codec.h).
//   PSB gens [5]   a member per PSB (psb_member), then a PCB record per PCB, a database PCB
//                  one per sensitive segment (psb_pcb, byte 8 the PCB's kind), each PCB's
//                  records followed by its SENFLD records (psb_senfld, byte 8 'S').
//   MFS gens [6]   a member per MOD (mfs_member); no object records.
//   transactions [1], printers/LTERMs [2], databases [7]: one entry record each
//                  (transaction, printer, database).
//   IMS system [3] one record with a blank key (system_record).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalog_store.h"
#include "record_schema.h"

namespace imsrt::store::layout {

// The fields of every record kind (dbd_segment::kLevel, ...), Field and Stamp, as the schema
// writes them.
using namespace imsrt::schema;
static_assert(schema::kRecordSize == kRecordSize);
static_assert(static_cast<int>(schema::FileId::Transactions) == static_cast<int>(File::Transactions) &&
              static_cast<int>(schema::FileId::Printers) == static_cast<int>(File::Printers) &&
              static_cast<int>(schema::FileId::System) == static_cast<int>(File::System) &&
              static_cast<int>(schema::FileId::DbdGens) == static_cast<int>(File::DbdGens) &&
              static_cast<int>(schema::FileId::PsbGens) == static_cast<int>(File::PsbGens) &&
              static_cast<int>(schema::FileId::MfsGens) == static_cast<int>(File::MfsGens) &&
              static_cast<int>(schema::FileId::Databases) == static_cast<int>(File::Databases));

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
