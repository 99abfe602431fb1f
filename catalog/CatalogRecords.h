// CatalogRecords.h - the catalog record layouts carried in a request's RecordArea, and the
// conversions that turn record fields into the values the plug-in shows.
//
// The offsets come from the catalog's record schema, which the run-time's records are made
// from too. Text fields are blank padded and not terminated; numbers are decimal digits; a
// generation date (yyyymmdd) always stands directly before its time (hhmmsshh).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ImsFileTime.h"
#include "afx_string.h"
#include "record_schema.h"

namespace catalog_schema = imsrt::schema;
// The offset of a schema field, as the plug-in's field helpers take it.
constexpr int At(catalog_schema::Field field) { return static_cast<int>(field.offset); }

// Member records of the generated-object files ("GMBF"/"GMBR").
struct DbdGenMemberRecord {
  static constexpr int Name = At(catalog_schema::dbd_member::kName);
  static constexpr int GenDate = At(catalog_schema::dbd_member::kGenDate);
  static constexpr int GenTime = At(catalog_schema::dbd_member::kGenTime);
};
struct PsbGenMemberRecord {
  static constexpr int Name = At(catalog_schema::psb_member::kName);
  static constexpr int GenDate = At(catalog_schema::psb_member::kGenDate);
  static constexpr int GenTime = At(catalog_schema::psb_member::kGenTime);
};
struct MfsGenMemberRecord {
  static constexpr int Name = At(catalog_schema::mfs_member::kModName);
  static constexpr int MidLength = At(catalog_schema::mfs_member::kMidLength);
  static constexpr int ModLength = At(catalog_schema::mfs_member::kModLength);
  static constexpr int GenDate = At(catalog_schema::mfs_member::kGenDate);
  static constexpr int GenTime = At(catalog_schema::mfs_member::kGenTime);
};

// Object records of a generated DBD ("GU  " with its name, then "GN  "): one per segment.
struct DbdSegmentRecord {
  static constexpr int Name = At(catalog_schema::dbd_segment::kName);
  static constexpr int SegmentName = At(catalog_schema::dbd_segment::kSegmentName);
  static constexpr int SegmentNumber = At(catalog_schema::dbd_segment::kNumber);
  static constexpr int SegmentLevel = At(catalog_schema::dbd_segment::kLevel);
  static constexpr int Parent = At(catalog_schema::dbd_segment::kParent);
  static constexpr int SegmentLength = At(catalog_schema::dbd_segment::kLength);
  static constexpr int KeyName = At(catalog_schema::dbd_segment::kKeyName);
  static constexpr int KeyLength = At(catalog_schema::dbd_segment::kKeyLength);
  static constexpr int KeyStart = At(catalog_schema::dbd_segment::kKeyStart);
};
// Object records of a generated PSB: one per PCB, one per sensitive segment of a database PCB.
struct PsbPcbRecord {
  static constexpr int Name = At(catalog_schema::psb_pcb::kName);
  static constexpr int Kind = At(catalog_schema::psb_pcb::kKind);  // 'D' database PCB
  static constexpr int PcbNumber = At(catalog_schema::psb_pcb::kNumber);
  static constexpr int PcbName = At(catalog_schema::psb_pcb::kPcbName);
  static constexpr int SensitiveSegment = At(catalog_schema::psb_pcb::kSenseg);
  static constexpr int SensitiveParent = At(catalog_schema::psb_pcb::kParent);
  static constexpr int ProcessingOptions = At(catalog_schema::psb_pcb::kProcopt);
  static constexpr int ProcessingSequence = At(catalog_schema::psb_pcb::kProcseq);
  static constexpr int KeyLength = At(catalog_schema::psb_pcb::kKeyLength);
  static constexpr int Target = At(catalog_schema::psb_pcb::kTarget);  // DBD or LTERM
};

// Entry records.
struct TransactionRecord {
  static constexpr int ProgramType = At(catalog_schema::transaction::kProgramType);  // "BMP", "DLI", ...
  static constexpr int TransactionName = At(catalog_schema::transaction::kName);
  static constexpr int PsbName = At(catalog_schema::transaction::kPsb);
  static constexpr int ProgramName = At(catalog_schema::transaction::kProgram);
  static constexpr int ProcessingLimit = At(catalog_schema::transaction::kProcessingLimit);
  static constexpr int SpaSize = At(catalog_schema::transaction::kSpaSize);
  static constexpr int MaxSegmentNumber = At(catalog_schema::transaction::kMaxSegments);
  static constexpr int GenDate = At(catalog_schema::transaction::kGenDate);
  static constexpr int GenTime = At(catalog_schema::transaction::kGenTime);
};
struct PrinterRecord {
  static constexpr int Name = At(catalog_schema::printer::kName);
  static constexpr int Type = At(catalog_schema::printer::kType);  // "P2" printer, "M2".."M5" 3270 model
  static constexpr int GenDate = At(catalog_schema::printer::kGenDate);
  static constexpr int GenTime = At(catalog_schema::printer::kGenTime);
  static constexpr int Length = static_cast<int>(catalog_schema::printer::kGenTime.End());  // what the page sends
};
struct DatabaseRecord {
  static constexpr int Name = At(catalog_schema::database::kName);
  static constexpr int Type = At(catalog_schema::database::kType);  // letter: D, N, H, F, U, R
  static constexpr int Blanks = At(catalog_schema::database::kBlanks);
  static constexpr int KeyCompression = At(catalog_schema::database::kKeyCompression);  // 'Y' on
  static constexpr int DataCompression = At(catalog_schema::database::kDataCompression);  // "000" off
  static constexpr int Format = At(catalog_schema::database::kFormat);  // '8' large format
  static constexpr int GenDate = At(catalog_schema::database::kGenDate);
  static constexpr int GenTime = At(catalog_schema::database::kGenTime);
  static constexpr int Length = static_cast<int>(catalog_schema::database::kGenTime.End());  // what the page sends
};
// The IMS system file's one record ("GU  " with a blank key).
struct SystemRecord {
  static constexpr int TraceInputFile = At(catalog_schema::system_record::kTraceFile);  // up to its first blank
  static constexpr int DefaultDatabaseType = At(catalog_schema::system_record::kDefaultDbType);
  static constexpr int DefaultKeyCompression = At(catalog_schema::system_record::kDefaultKeyCompression);
  static constexpr int DefaultDataCompression = At(catalog_schema::system_record::kDefaultDataCompression);
  static constexpr int DefaultFormat = At(catalog_schema::system_record::kDefaultFormat);
};

// The `width` characters of a field less the blanks at their end (only the blank is removed;
// zero bytes are kept as characters).
CString TrimmedField(const char* field, int width);
// A signed number from a field of `width` characters: leading white space, an optional sign,
// then digits up to the first non-digit or the end of the field. Blanks give 0.
int ParseFixedInt(const char* field, int width);
// Fills a calendar time from 16 characters yyyymmddhhmmsshh (day of the week 0). The values
// are not checked.
void ParseCatalogDateTime(const char* dateTime, SYSTEMTIME* target);
// The local-time file time of a record's date and time fields; zero when they do not form a
// valid date and time (a blank date, for instance).
void CatalogTimeToFileTime(const char* date, const char* time, FILETIME* target);
// "Yes" for 'Y', "No" for any other character.
CString YesNoText(char flag);
// "Large database format" for '8', "Standard format" for any other character.
CString DbFormatText(char format);
