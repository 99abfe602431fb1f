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
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/macro/macro_source.h"
#include "platform/imsrt/store/catalog_store.h"
#include "platform/imsrt/store/record_codec.h"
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

// 3270-An screen sizes by n: (lines, columns), as the system definition gives them.
using MfsDeviceSizes = std::map<int, std::pair<int, int>>;
// The 3270-An sizes a stage 1 deck defines: TYPE or TERMINAL macros with TYPE=3270-An and
// SIZE=(lines,columns).
MfsDeviceSizes MfsDeviceSizesFromStage1(const std::vector<Statement>& statements);
// The 3270-An sizes of a setting (imscat gen and imsterm --device-sizes, the profile's [MFS]
// DeviceSizes), for a location whose stage 1 decks give none: "3270-A2=43x80,3270-A3=27x132"
// (also "A2=43x80" or "2=43x80"; commas or blanks between). False with the reason when an
// entry is not of that form.
bool ParseMfsDeviceSizes(std::string_view text, MfsDeviceSizes* sizes, std::string* error);

GenResult GenerateDbd(const std::vector<Statement>& statements);
GenResult GeneratePsb(const std::vector<Statement>& statements);
// A 3270-An device's fields are checked against its size in `devices`; without one, unchecked.
GenResult GenerateMfs(const std::vector<Statement>& statements, const MfsDeviceSizes& devices = {});
// The length MFS gives an MFLD system literal (DATE2 8, LTSEQ 5, ...); 0 for no such literal.
long MfsSystemLiteralLength(std::string_view name);

// A DO group of DFLDs (in a format) or of MFLDs (in a message): the statements up to ENDDO
// repeated `count` times, each pass's labels (DFLD) or DFLD names (MFLD) given its suffix,
// each pass of DFLDs placed further down or across. The generator and the screen model both
// lay them out by these rules.
struct MfsDoGroup {
  long count = 1, lineIncrement = 1, columnIncrement = 0, suffix = 1;  // columnIncrement -1: MAX
};
// A DO statement's group (a message's DO takes only the count); each operand not taken adds
// its message to `problems` and the default stands in.
MfsDoGroup ReadMfsDo(const Statement& statement, bool message, std::vector<std::string>* problems);
// The suffix of pass `pass` (0 for the first): two digits, counting from SUF=.
std::string MfsDoSuffix(const MfsDoGroup& group, long pass);
// How far pass `pass` lies (lines down, columns across) from the first, for a group whose
// fields fill columns `first` to `last` of their line on a device `deviceColumns` wide (0:
// not known).
std::pair<long, long> MfsDoPassOffset(const MfsDoGroup& group, long pass, long first, long last, long deviceColumns);
// Recognises the kind and runs its generator; an unrecognised source is an error.
GenResult Generate(const std::vector<Statement>& statements, const MfsDeviceSizes& devices = {});

// Reads the source text and generates it. Reader errors count as generation errors.
GenResult GenerateText(std::string_view source, const macro::ReadOptions& options, const MfsDeviceSizes& devices = {});
// The same for a file; an unreadable file is an error diagnostic at line 0.
GenResult GenerateFile(const std::string& path, const macro::ReadOptions& options, const MfsDeviceSizes& devices = {});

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

// Records read back (the store's record codec).
using store::codec::DbdField;
using store::codec::DbdMember;
using store::codec::IsFieldRecord;
using store::codec::MfsMember;
using store::codec::ParseDbdMember;
using store::codec::ParseField;
using store::codec::ParseMfsMember;
using store::codec::ParsePcb;
using store::codec::ParsePsbMember;
using store::codec::ParseSegment;
using store::codec::Pcb;
using store::codec::PsbMember;
using store::codec::Segment;
using store::codec::SegmentsOf;

// "line 12: error: ..." as printed by the tools.
std::string FormatDiagnostic(const Diagnostic& diagnostic);
// "FILE:12: error: ..." as compilers print it (the IDE's Problems list reads this form).
std::string FormatDiagnostic(const Diagnostic& diagnostic, const std::string& file);

}  // namespace imsrt::gen
