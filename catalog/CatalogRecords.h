// CatalogRecords.h - the catalog record layouts carried in a request's RecordArea, and the
// conversions that turn record fields into the values the plug-in shows.
//
// Offsets count from the start of the record area. Text fields are blank padded and not
// terminated; numbers are decimal digits; a generation date (yyyymmdd) always stands
// directly before its time (hhmmsshh).
#pragma once

#include "ImsFileTime.h"
#include "afx_string.h"

// Member records of the generated-object files ("GMBF"/"GMBR").
struct DbdGenMemberRecord {
  static constexpr int Name = 0;        // text 8
  static constexpr int GenDate = 98;
  static constexpr int GenTime = 106;
};
struct PsbGenMemberRecord {
  static constexpr int Name = 0;        // text 8
  static constexpr int GenDate = 72;
  static constexpr int GenTime = 80;
};
struct MfsGenMemberRecord {
  static constexpr int Name = 0;        // MOD name, text 8
  static constexpr int MidLength = 8;   // digits 8
  static constexpr int ModLength = 16;  // digits 8
  static constexpr int GenDate = 24;
  static constexpr int GenTime = 32;
};

// Object records of a generated DBD ("GU  " with its name, then "GN  "): one per segment.
struct DbdSegmentRecord {
  static constexpr int Name = 0;             // DBD name, text 8
  static constexpr int SegmentName = 9;      // text 8
  static constexpr int SegmentNumber = 17;   // digits 3
  static constexpr int SegmentLevel = 20;    // digits 2
  static constexpr int Parent = 22;          // text 8
  static constexpr int SegmentLength = 35;   // digits 5
  static constexpr int KeyName = 45;         // text 8
  static constexpr int KeyLength = 53;       // digits 5
  static constexpr int KeyStart = 58;        // digits 5
};
// Object records of a generated PSB: one per PCB, one per sensitive segment of a database PCB.
struct PsbPcbRecord {
  static constexpr int Name = 0;                 // PSB name, text 8
  static constexpr int Kind = 8;                 // 'D' database PCB
  static constexpr int PcbNumber = 9;            // digits 5
  static constexpr int PcbName = 14;             // text 8
  static constexpr int SensitiveSegment = 22;    // text 8
  static constexpr int SensitiveParent = 30;     // text 8
  static constexpr int ProcessingOptions = 38;   // text 4
  static constexpr int ProcessingSequence = 42;  // text 8
  static constexpr int KeyLength = 50;           // digits 5
};

// Entry records.
struct TransactionRecord {
  static constexpr int ProgramType = 0;         // text 4: "BMP", "DLI", ...
  static constexpr int TransactionName = 4;     // text 8
  static constexpr int PsbName = 12;            // text 8
  static constexpr int ProgramName = 20;        // text 8
  static constexpr int ProcessingLimit = 28;    // digits 4
  static constexpr int SpaSize = 32;            // digits 5
  static constexpr int MaxSegmentNumber = 37;   // digits 5
  static constexpr int GenDate = 42;
  static constexpr int GenTime = 50;
};
struct PrinterRecord {
  static constexpr int Name = 0;      // logical terminal name, text 8
  static constexpr int Type = 8;      // text 2: "P2" printer, "M2".."M5" 3270 model
  static constexpr int GenDate = 10;
  static constexpr int GenTime = 18;
  static constexpr int Length = 26;   // what the printer page sends
};
struct DatabaseRecord {
  static constexpr int Name = 0;             // DBD name, text 8
  static constexpr int Type = 8;             // letter: D, N, H, F, U, R
  static constexpr int Blanks = 9;           // text 8, written as blanks
  static constexpr int KeyCompression = 17;  // 'Y' on, 'N' off
  static constexpr int DataCompression = 18; // digits 3, "000" off
  static constexpr int Format = 21;          // '8' large database format, 'N' standard
  static constexpr int GenDate = 22;
  static constexpr int GenTime = 30;
  static constexpr int Length = 38;          // what the database page sends
};
// The IMS system file's one record ("GU  " with a blank key).
struct SystemRecord {
  static constexpr int TraceInputFile = 5;           // text 44, up to its first blank
  static constexpr int DefaultDatabaseType = 122;    // letter
  static constexpr int DefaultKeyCompression = 150;  // 'Y' on
  static constexpr int DefaultDataCompression = 151; // digits 3
  static constexpr int DefaultFormat = 154;          // '8' large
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
