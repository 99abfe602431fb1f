// generators.h - DBD, PSB and MFS generation from macro statements into catalog records.
//
// The generators turn the statements of one source (read by imsrt::macro) into the member
// record and object records of the catalog's gens files. They check the source and report
// every finding with its line and severity; an error generates nothing (return code 8),
// warnings give return code 4. Writing the records into a location is catalog_writer.h.
//
// Records written (byte numbers from the start of the 256-byte record; all text blank
// padded, numbers with leading zeros):
//
// DBD gens member:   0-7 DBD name, 9-16 access method, 17-24 data set organisation,
//                    25-27 segment count, 28-29 deepest level, 98-113 generation stamp.
// DBD segment:       0-7 DBD name, 9-16 segment name, 17-19 segment number, 20-21 level,
//                    22-29 parent (blank for a root), 30-34 minimum length, 35-39 length,
//                    45-52 key field name, 53-57 key length, 58-62 key start,
//                    63-65 field count.
// PSB gens member:   0-7 PSB name, 9-16 language, 17 CMPAT (Y/N), 18-22 PCB count,
//                    72-87 generation stamp.
// PSB PCB:           0-7 PSB name, 8 kind (D database, T terminal (TP), G GSAM),
//                    9-13 PCB number, 14-21 PCB name (PCBNAME= or the label), then for D:
//                    22-29 sensitive segment, 30-37 its parent, 38-41 processing options
//                    (the SENSEG's own, else the PCB's), 42-49 processing sequence, 50-54 key
//                    length; for G 38-41 processing options; for every kind 56-63 DBD name
//                    (D, G) or LTERM name (T), 64 MODIFY (Y/N), 65 EXPRESS (Y/N), 66 POS
//                    (S/M/blank). A database PCB has one record per sensitive segment.
// MFS gens member:   0-7 MOD name, 8-15 MID length, 16-23 MOD length, 24-39 generation
//                    stamp, 41-48 MID name. One member per output MSG (its input MSG is the
//                    one NXT= names, or the only input MSG of the source); an input MSG no
//                    output MSG takes stands alone with MOD length 0. A length is the sum of
//                    the MFLD lengths (LTH=, or a literal's length; ATTR=YES adds 2).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/macro/macro_source.h"
#include "platform/imsrt/store/catalog_store.h"

namespace imsrt::gen {

using macro::Diagnostic;
using macro::Severity;
using macro::Statement;
using store::Record;

enum class SourceKind { Unknown, Dbd, Psb, Mfs };

const char* SourceKindName(SourceKind kind);  // "DBD", "PSB", "MFS", "unknown"

// What a source is, recognised by its statements: DBD (DBD, SEGM), PSB (PCB, PSBGEN) or MFS
// (MSG, FMT).
SourceKind DetectKind(const std::vector<Statement>& statements);

// One generated object: the member record and its object records, for one gens file.
struct GeneratedObject {
  store::File file = store::File::DbdGens;
  std::string name;
  Record member{};
  std::vector<Record> objects;
};

struct GenResult {
  SourceKind kind = SourceKind::Unknown;
  int returnCode = 0;  // 0 clean, 4 warnings, 8 errors (then `objects` is empty)
  std::vector<Diagnostic> diagnostics;
  std::vector<GeneratedObject> objects;
};

GenResult GenerateDbd(const std::vector<Statement>& statements);
GenResult GeneratePsb(const std::vector<Statement>& statements);
GenResult GenerateMfs(const std::vector<Statement>& statements);
// Recognises the kind and runs its generator; an unrecognised source is an error.
GenResult Generate(const std::vector<Statement>& statements);

// Reads the source text and generates it. Reader errors count as generation errors.
GenResult GenerateText(std::string_view source, const macro::ReadOptions& options);
// The same for a file; an unreadable file is an error diagnostic at line 0.
GenResult GenerateFile(const std::string& path, const macro::ReadOptions& options);

// ---- Helpers shared by the generators, the tools and the tests ----

// A name of 1 to 8 characters from A-Z, 0-9, $, # and @, not starting with a digit.
bool IsValidName(std::string_view name);
// True when `letters` (1-4 characters) are processing options the PSB generator accepts.
bool IsValidProcopt(std::string_view letters);

// Record field access.
void PutText(Record& record, std::size_t offset, std::size_t width, std::string_view text);
void PutNumber(Record& record, std::size_t offset, std::size_t width, long value);
std::string GetText(const Record& record, std::size_t offset, std::size_t width);  // trimmed
long GetNumber(const Record& record, std::size_t offset, std::size_t width);  // blanks: 0
Record Blank();
// Writes the local date and time as yyyymmddhhmmsshh at `offset`.
void Stamp(Record& record, std::size_t offset);

// A segment record read back.
struct Segment {
  std::string dbd, name, parent, keyName;
  int number = 0, level = 0, length = 0, minLength = 0, keyLength = 0, keyStart = 0;
  int fieldCount = 0;
};
Segment ParseSegment(const Record& record);

// A PCB record read back.
struct Pcb {
  std::string psb;
  char kind = ' ';
  int number = 0;
  std::string pcbName, senseg, parent, procopt, procseq, target;  // target: DBD or LTERM
  int keyLength = 0;
  bool modify = false, express = false;
  char pos = ' ';
};
Pcb ParsePcb(const Record& record);

// Member records read back.
struct DbdMember {
  std::string name, access, organisation, date, time;
  int segmentCount = 0, maxLevel = 0;
};
DbdMember ParseDbdMember(const Record& record);
struct PsbMember {
  std::string name, language, date, time;
  bool cmpat = false;
  int pcbCount = 0;
};
PsbMember ParsePsbMember(const Record& record);
struct MfsMember {
  std::string modName, midName, date, time;
  long midLength = 0, modLength = 0;
};
MfsMember ParseMfsMember(const Record& record);

// "line 12: error: ..." as printed by the tools.
std::string FormatDiagnostic(const Diagnostic& diagnostic);

}  // namespace imsrt::gen
