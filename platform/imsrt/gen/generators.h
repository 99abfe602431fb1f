// generators.h - DBD, PSB and MFS generation from macro statements into catalog records.
//
// The generators turn the statements of one source (read by imsrt::macro) into the member
// record and object records of the catalog's gens files. They check the source and report
// every finding with its line and severity; an error generates nothing (return code 8),
// warnings give return code 4. Writing the records into a location is catalog_writer.h.
//
// The records written are those of record_layout.h: a DBD gens member with a segment record
// per segment, each followed by a field record per FIELD; a PSB gens member with a PCB
// record per PCB (a database PCB one per sensitive segment); an MFS gens member per output
// MSG (its input MSG is the one NXT= names, or the only input MSG of the source; an input
// MSG no output MSG takes stands alone with MOD length 0). An MFS length is the sum of the
// MFLD lengths (LTH=, or a literal's length; ATTR=YES adds 2).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/macro/macro_source.h"
#include "platform/imsrt/store/catalog_store.h"
#include "platform/imsrt/store/record_layout.h"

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

// Record field access (the fields of record_layout.h).
using store::layout::Field;
void PutText(Record& record, Field field, std::string_view text);
void PutNumber(Record& record, Field field, long value);
std::string GetText(const Record& record, Field field);  // trimmed
long GetNumber(const Record& record, Field field);  // blanks: 0
Record Blank();
// Writes the local date and time as yyyymmddhhmmsshh over the date field and its time.
void Stamp(Record& record, Field date);

// A segment record read back.
struct Segment {
  std::string dbd, name, parent, keyName;
  int number = 0, level = 0, length = 0, minLength = 0, keyLength = 0, keyStart = 0;
  int fieldCount = 0;
};
Segment ParseSegment(const Record& record);

// A field record read back.
struct DbdField {
  std::string dbd, segment, name;
  int segmentNumber = 0, number = 0, start = 0, length = 0;
  char type = 'C';
  char sequence = store::layout::dbd_field::kSearch;  // kUnique, kMultiple or kSearch
};
DbdField ParseField(const Record& record);
// True for a field record among a DBD's object records (the others are segment records).
bool IsFieldRecord(const Record& record);
// The segment records among a DBD's object records, read back.
std::vector<Segment> SegmentsOf(const std::vector<Record>& objects);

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
// "FILE:12: error: ..." as compilers print it (the IDE's Problems list reads this form).
std::string FormatDiagnostic(const Diagnostic& diagnostic, const std::string& file);

}  // namespace imsrt::gen
