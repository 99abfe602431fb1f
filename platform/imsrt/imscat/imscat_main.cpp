// imscat_main.cpp - imscat: the IMS generation catalog of a location from the command line.
// SPDX-License-Identifier: Apache-2.0
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/gen/tool_support.h"
#include "platform/imsrt/imscat/table_output.h"
#include "platform/imsrt/stage1/stage1.h"
#include "command_line.h"
#include "ims_location.h"
#include "location_directories.h"
#include "server_location.h"

using namespace imsrt;
using store::File;
namespace layout = store::layout;

namespace {

const char* const kHelp =
    "usage: imscat COMMAND [--location DIR | --imsl FILE] ARGUMENTS...\n"
    "The IMS generation catalog of one location directory (default: location 1, the first\n"
    "directory of $IMSDAT, else $IMSLIB), or of every location of an IMS Location file\n"
    "(--imsl FILE.imsl): list shows the entries of every location with its number, show the\n"
    "first location that has the object, reorg reorganizes every location, and the commands\n"
    "that write use the file's first location. JSON numbers are numbers; a message about a\n"
    "location of the file starts with FILE:LINE:.\n"
    "\n"
    "commands:\n"
    "  init  make the catalog of the location with its seven files (a directory's imscat.db, or\n"
    "        the schema of a postgresql:// URI); a catalog there already is kept\n"
    "  copy --from LOCATION --to LOCATION\n"
    "        copy the whole catalog, generation dates and all, into an empty catalog (a directory\n"
    "        or a postgresql:// URI), in one transaction\n"
    "  gen [--encoding auto|ascii|ibm1047|CODEPAGE] FILE...\n"
    "        generate DBD, PSB or MFS source (recognised by its statements) into the catalog;\n"
    "        exit 0, 4 with warnings, 8 with errors (a source with errors writes nothing)\n"
    "  list dbdgens|psbgens|mfsgens|transactions|printers|databases [--format text|csv|json]\n"
    "  show dbd NAME | psb NAME | system [--format text|json]\n"
    "        a generated DBD with its segments, a PSB with its PCBs, or the IMS system record\n"
    "  put printer NAME TYPE\n"
    "        add or replace a printer/LTERM; TYPE is P2 (printer) or M2..M5 (3270 model 2-5)\n"
    "  put database NAME [--type D|N|H|F|U|R] [--key-compression Y|N]\n"
    "               [--data-compression NNN] [--large-format Y|N]\n"
    "        add or replace a database entry (defaults: the system record's defaults, else\n"
    "        type D, no key compression, routine 000 = no data compression, standard format)\n"
    "  put system [--trace-file NAME] [--db-type D|N|H|F|U|R] [--key-compression Y|N]\n"
    "             [--data-compression NNN] [--large-format Y|N]\n"
    "        set the IMS system record (values not given stay as they were)\n"
    "  delete printer|database|transaction|dbd|psb|mfs NAME\n"
    "  extract-transactions [--encoding auto|ascii|CODEPAGE] STAGE1-FILE FILE\n"
    "        write the transactions of a stage 1 source (APPLCTN, TRANSACT) to a transaction file\n"
    "  import-transactions [--replace] [--delete-existing] FILE\n"
    "        load a transaction file into the transaction catalog\n"
    "  export-transactions FILE\n"
    "        write the transaction catalog to a transaction file\n"
    "  reorg [dbdgens|psbgens|mfsgens|transactions|printers|databases|system...]\n"
    "        rebuild and compact the named catalog files (default: every file present)\n"
    "\n"
    "'imscat COMMAND --help' describes one command, 'imscat --version' gives the version.\n"
    "Wrong usage exits with 2.\n";

struct UsageError {
  std::string message;
};

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "imscat: %s\nTry 'imscat --help'.\n", message.c_str());
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "imscat: %s\n", message.c_str());
  return 8;
}

// A file operand to read: '-' is standard input.
std::string InputPath(const std::string& path) { return imside::IsStandardStream(path) ? "/dev/stdin" : path; }

// Command line after the command word: options with values and positional words.
struct Args {
  std::vector<std::string> words;
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;
  bool help = false;

  bool Flag(const std::string& name) const {
    for (const auto& f : flags)
      if (f == name) return true;
    return false;
  }
  std::string Option(const std::string& name, const std::string& fallback = {}) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
  bool Has(const std::string& name) const { return options.count(name) > 0; }
};

// Parses the words after the command word with the shared parser; `valued` lists the options
// that take a value, `switches` those that do not. -1 when the command goes on, else the exit
// status (0 after --version, 2 after a wrong command line, which is reported).
int ParseArgs(int argc, char** argv, const std::vector<std::string>& valued, const std::vector<std::string>& switches,
              Args* args) {
  std::vector<imside::CommandOption> table{{"help", 'h', false}};
  for (const auto& list : {&valued, &switches})
    for (const std::string& name : *list) table.push_back({name.c_str() + 2, 0, list == &valued});
  imside::CommandLine line("imscat", "", table);
  line.SetErrorHint("Try 'imscat " + std::string(argv[1]) + " --help'.\n");
  if (int rc = line.Parse(argc, argv, 2); rc >= 0) return rc;
  args->help = line.Has("help");
  args->words = line.Operands();
  for (const auto& [name, value] : line.Given()) {
    if (name == "help") continue;
    bool takesValue = false;
    for (const std::string& v : valued) takesValue = takesValue || v == "--" + name;
    if (takesValue) args->options["--" + name] = value;
    else args->flags.push_back("--" + name);
  }
  return -1;
}

// A location a command acts on (a directory or a server), with where it was named
// ("FILE:LINE" of an --imsl file).
struct Place {
  imsloc::LocationEntry entry;
  std::string origin;
  // What a message or a report names it by: a server without its password.
  std::string Shown() const { return imsloc::ShownText(entry.text); }
};

// The directories of an IMS Location file, read as the IDE reads it.
bool ReadLocationFile(const std::string& path, std::vector<Place>* places, std::string* error) {
  imsloc::Location location;
  if (!imsloc::Location::ReadFile(path, &location)) {
    if (errno == EFBIG)
      *error = "cannot read the IMS Location " + path + ": it is larger than " +
               std::to_string(imsloc::kLargestLocationFile) + " bytes, the most an IMS Location file may have";
    else
      *error = "cannot read the IMS Location " + path + ": " + std::strerror(errno);
    return false;
  }
  for (const imsloc::LocationEntry& entry : location.Entries())
    places->push_back({entry, path + ":" + std::to_string(entry.line)});
  if (places->empty()) {
    *error = path + ": the IMS Location names no location directory";
    return false;
  }
  return true;
}

// Where a command acts: the directory of --location, the directories of --imsl FILE, or
// location 1 of the environment ($IMSLIB, $IMSDAT). 0 with `places` filled, otherwise the
// exit status, the message printed.
int PlacesOf(const Args& args, std::vector<Place>* places) {
  if (args.Has("--location") && args.Has("--imsl")) return Usage("give --location or --imsl, not both");
  if (args.Has("--location")) {
    places->push_back({imsloc::EntryOf(args.Option("--location")), ""});
    return 0;
  }
  if (args.Has("--imsl")) {
    std::string error;
    return ReadLocationFile(args.Option("--imsl"), places, &error) ? 0 : Fail(error);
  }
  std::optional<imsloc::LocationEntry> first = imsrt::LocationCatalog(1);
  if (!first) return Usage("no location: give --location DIR or --imsl FILE, or set IMSLIB");
  places->push_back({*first, ""});
  return 0;
}

// The one location a writing command acts on: with --imsl, the file's first location, the
// one the IDE writes to.
int FirstLocation(const Args& args, std::string* directory) {
  std::vector<Place> places;
  if (int rc = PlacesOf(args, &places)) return rc;
  *directory = places.front().entry.text;
  return 0;
}

// "FILE:LINE: " before a message about a location named in an --imsl file.
std::string From(const Place& place) { return place.origin.empty() ? "" : place.origin + ": "; }

std::unique_ptr<store::Location> OpenLocation(const std::string& directory, bool write, std::string* error) {
  store::Error e;
  auto location = store::Location::Open(directory, write ? store::Location::Mode::Write : store::Location::Mode::Read,
                                        write, &e);
  if (!location)
    *error = "cannot open the catalog of " + store::ShownLocation(directory) + ": " + e.message + " (status " + e.status + ")";
  return location;
}

std::string Reason(const store::Error& e) { return e.message + " (status " + e.status + ")"; }

// The record `key` of `file`, or nullopt when the file or the record is not there. A failure
// to read it (a damaged catalog, a busy location) is an error, never absence.
bool ReadRecord(store::Location& location, File file, const std::string& key,
                std::optional<store::Record>* record, std::string* error) {
  store::Error e;
  *record = location.Get(file, key, &e);
  if (*record || e.status.empty() || e.status == store::status::kNoFile) return true;
  *error = std::string("cannot read the ") + store::FileName(file) + " file of " + location.Directory() + ": " +
           Reason(e);
  return false;
}

std::optional<File> FileFromWord(const std::string& word) {
  static const std::map<std::string, File> kFiles = {
      {"transactions", File::Transactions}, {"printers", File::Printers}, {"system", File::System},
      {"dbdgens", File::DbdGens},           {"psbgens", File::PsbGens},   {"mfsgens", File::MfsGens},
      {"databases", File::Databases}};
  auto it = kFiles.find(word);
  if (it == kFiles.end()) return std::nullopt;
  return it->second;
}

// ---- gen ----

const char* const kGenHelp =
    "usage: imscat gen [--location DIR | --imsl FILE] [--encoding auto|ascii|CODEPAGE]\n"
    "                  [--device-sizes 3270-An=LINESxCOLUMNS,...] FILE...\n"
    "Generates each DBD, PSB or MFS source into the location's catalog, replacing an object\n"
    "of the same name ('-': the source on standard input). Diagnostics go to standard error\n"
    "as FILE:LINE: severity: message.\n"
    "--encoding: auto recognises ASCII lines, ASCII card images and IBM-1047 EBCDIC records or\n"
    "lines (NL 0x15 or LF 0x25 line ends); CODEPAGE reads EBCDIC of that code page: ibm1047\n"
    "(built in) or any single-byte EBCDIC page iconv knows (IBM037, IBM273, IBM277, IBM285,\n"
    "IBM297, IBM500, IBM1140, IBM1141, ...; see iconv -l). The national characters of names\n"
    "are taken by code point ($ 0x5B, # 0x7B, @ 0x7C), as the assembler takes them.\n"
    "--device-sizes: the screen sizes of 3270-An devices the location's stage 1 decks (.asm,\n"
    "  .s1, .stage1: TYPE/TERMINAL SIZE=) do not give, e.g. 3270-A2=43x80,3270-A3=27x132;\n"
    "  the decks' sizes come first. A 3270-An device without a size is not checked.\n"
    "Exit 0, 4 (warnings) or 8 (errors: that source writes nothing).\n";

// --encoding: by default a source is recognised by itself (lines, card images without line
// ends, EBCDIC records or lines); "ascii"; any other name is an EBCDIC code page, IBM-1047
// built in, the others through iconv. 0, or the exit code of a wrong name.
int EncodingOption(const Args& args, macro::ReadOptions* options) {
  const std::string encoding = args.Option("--encoding", "auto");
  if (encoding == "ascii") {
    options->encoding = macro::Encoding::Ascii;
  } else if (encoding != "auto") {
    std::string problem;
    options->codePage = macro::FindCodePage(encoding, &problem);
    if (!options->codePage) return Usage("--encoding must be auto, ascii or an EBCDIC code page: " + problem);
    options->encoding = macro::Encoding::Ibm1047;
  }
  return 0;
}

// The 3270-An screen sizes the stage 1 decks in `directory` define (the system definition's
// TYPE/TERMINAL SIZE=), for the MFS generator; a deck that cannot be read adds none.
gen::MfsDeviceSizes DeviceSizesOfLocation(const std::string& directory, const macro::ReadOptions& options) {
  gen::MfsDeviceSizes sizes;
  DIR* d = opendir(directory.c_str());
  if (!d) return sizes;
  std::vector<std::string> decks;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    for (const char* tail : {".asm", ".s1", ".stage1"}) {
      const std::size_t n = std::strlen(tail);
      if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, tail) == 0) decks.push_back(directory + "/" + name);
    }
  }
  closedir(d);
  std::sort(decks.begin(), decks.end());
  for (const std::string& deck : decks) {
    std::vector<gen::Statement> statements;
    std::vector<gen::Diagnostic> ignored;
    std::string error;
    if (macro::ReadSourceFile(deck, options, &statements, &ignored, &error))
      sizes.merge(gen::MfsDeviceSizesFromStage1(statements));
  }
  return sizes;
}

int Gen(int argc, char** argv) {
  Args args;
  std::string error;
  if (int rc = ParseArgs(argc, argv, {"--location", "--imsl", "--encoding", "--device-sizes"}, {}, &args); rc >= 0)
    return rc;
  if (args.help) return std::fputs(kGenHelp, stdout), 0;
  if (args.words.empty()) return Usage("gen needs at least one source file");
  macro::ReadOptions options;
  if (int rc = EncodingOption(args, &options)) return rc;
  gen::MfsDeviceSizes setting;
  if (!gen::ParseMfsDeviceSizes(args.Option("--device-sizes", ""), &setting, &error))
    return Usage("--device-sizes: " + error);
  std::string directory;
  if (int rc = FirstLocation(args, &directory)) return rc;
  auto location = OpenLocation(directory, true, &error);
  if (!location) return Fail(error);
  int rc = 0;
  std::optional<gen::MfsDeviceSizes> devices;
  for (const auto& path : args.words) {
    gen::GenResult result = gen::GenerateFile(InputPath(path), options);
    // Only an MFS source needs the decks read; it is generated again with their sizes.
    if (result.kind == gen::SourceKind::Mfs && path != "-") {
      if (!devices) {
        devices = DeviceSizesOfLocation(directory, options);
        gen::MfsDeviceSizes rest = setting;
        devices->merge(rest);  // a size the decks give stays
      }
      if (!devices->empty()) result = gen::GenerateFile(InputPath(path), options, *devices);
    }
    for (const auto& d : result.diagnostics) {
      std::fprintf(stderr, "%s\n", gen::FormatDiagnostic(d, path).c_str());
    }
    int fileRc = result.returnCode;
    if (fileRc < 8) {
      store::Error e;
      if (!gen::StoreObjects(*location, result, &e)) {
        std::fprintf(stderr, "%s: error: cannot write to the catalog of %s: %s (status %s)\n", path.c_str(),
                     directory.c_str(), e.message.c_str(), e.status.c_str());
        fileRc = 8;
      }
    }
    if (fileRc < 8) {
      for (const auto& object : result.objects)
        std::printf("%s: generated %s %s (%zu record(s)), return code %d\n", path.c_str(),
                    gen::SourceKindName(result.kind), object.name.c_str(), object.objects.size(), fileRc);
    } else {
      std::printf("%s: nothing generated, return code 8\n", path.c_str());
    }
    rc = std::max(rc, fileRc);
  }
  return rc;
}

// ---- list ----

const char* const kListHelp =
    "usage: imscat list [--location DIR | --imsl FILE] dbdgens|psbgens|mfsgens|transactions|printers|databases\n"
    "                   [--format text|csv|json]\n"
    "Lists the entries of one catalog file. A file the location does not have lists nothing.\n";

const char* DatabaseType(char c) {
  switch (c) {
    case 'D': return "Exclusive use";
    case 'N': return "Shared read only";
    case 'H': return "Hunt";
    case 'F': return "Fileshare shared update";
    case 'U': return "User database";
    case 'R': return "Remote IMS database";
  }
  return "unknown";
}

using imscat::Table;
using imscat::Report;
using imscat::ParseFormat;

// Columns are named as the record schema names the fields (the names of the SQL views);
// type_text, kind and format are words for a code, imscat's own.
Table ListTable(File file) {
  switch (file) {
    case File::DbdGens: {
      namespace f = layout::dbd_member;
      return Table({f::kName.column, f::kAccess.column, f::kOrganisation.column, f::kSegmentCount.column,
                    f::kMaxLevel.column, f::kGenDate.column},
                   {f::kSegmentCount.column, f::kMaxLevel.column});
    }
    case File::PsbGens: {
      namespace f = layout::psb_member;
      return Table({f::kName.column, f::kLanguage.column, f::kCmpat.column, f::kPcbCount.column, f::kGenDate.column},
                   {f::kPcbCount.column});
    }
    case File::MfsGens: {
      namespace f = layout::mfs_member;
      return Table({f::kModName.column, f::kMidName.column, f::kMidLength.column, f::kModLength.column,
                    f::kGenDate.column},
                   {f::kMidLength.column, f::kModLength.column});
    }
    case File::Transactions: {
      namespace f = layout::transaction;
      return Table({f::kProgramType.column, f::kName.column, f::kPsb.column, f::kProgram.column,
                    f::kProcessingLimit.column, f::kSpaSize.column, f::kMaxSegments.column, f::kGenDate.column},
                   {f::kProcessingLimit.column, f::kSpaSize.column, f::kMaxSegments.column});
    }
    case File::Printers: {
      namespace f = layout::printer;
      return Table({f::kName.column, f::kType.column, "kind", f::kGenDate.column});
    }
    case File::Databases: {
      namespace f = layout::database;
      return Table({f::kName.column, f::kType.column, "type_text", f::kKeyCompression.column,
                    f::kDataCompression.column, "format", f::kGenDate.column},
                   {f::kDataCompression.column});
    }
    case File::System: break;
  }
  return Table({});
}

const char* YesNo(bool yes) { return yes ? "Y" : "N"; }
const char* FormatText(bool large) { return large ? "Large database format" : "Standard format"; }

std::vector<std::string> ListRow(File file, const store::Record& r) {
  namespace codec = store::codec;
  switch (file) {
    case File::DbdGens: {
      auto m = codec::ParseDbdMember(r);
      return {m.name, m.access, m.organisation, std::to_string(m.segmentCount), std::to_string(m.maxLevel),
              codec::StampText(r, layout::dbd_member::kGenDate)};
    }
    case File::PsbGens: {
      auto m = codec::ParsePsbMember(r);
      return {m.name, m.language, YesNo(m.cmpat), std::to_string(m.pcbCount),
              codec::StampText(r, layout::psb_member::kGenDate)};
    }
    case File::MfsGens: {
      auto m = codec::ParseMfsMember(r);
      return {m.modName, m.midName, std::to_string(m.midLength), std::to_string(m.modLength),
              codec::StampText(r, layout::mfs_member::kGenDate)};
    }
    case File::Transactions: {
      auto t = codec::ParseTransaction(r);
      return {t.programType, t.name, t.psb, t.program, std::to_string(t.processingLimit), std::to_string(t.spaSize),
              std::to_string(t.maxSegments), codec::StampText(r, layout::transaction::kGenDate)};
    }
    case File::Printers: {
      auto p = codec::ParsePrinter(r);
      std::string kind = !p.type.empty() && p.type[0] == 'M' ? "3270 model " + p.type.substr(1) : "Printer";
      return {p.name, p.type, kind, codec::StampText(r, layout::printer::kGenDate)};
    }
    case File::Databases: {
      auto d = codec::ParseDatabase(r);
      return {d.name,
              std::string(1, d.type),
              DatabaseType(d.type),
              YesNo(d.keyCompression),
              d.dataCompression,
              FormatText(d.largeFormat),
              codec::StampText(r, layout::database::kGenDate)};
    }
    case File::System: break;
  }
  return {};
}

int List(int argc, char** argv) {
  Args args;
  std::string error;
  if (int rc = ParseArgs(argc, argv, {"--location", "--imsl", "--format"}, {}, &args); rc >= 0) return rc;
  if (args.help) return std::fputs(kListHelp, stdout), 0;
  if (args.words.size() != 1) return Usage("list needs one of dbdgens, psbgens, mfsgens, transactions, printers, databases");
  auto file = FileFromWord(args.words[0]);
  if (!file || *file == File::System) return Usage("unknown catalog file '" + args.words[0] + "'");
  auto format = ParseFormat(args.Option("--format", "text"), true);
  if (!format) return Usage("--format must be text, csv or json");
  std::vector<Place> places;
  if (int rc = PlacesOf(args, &places)) return rc;
  // With --imsl each row says which location (1, 2, ...) it comes from.
  const bool several = args.Has("--imsl");
  Table table = ListTable(*file);
  if (several) table = table.WithLeadingColumn("location", true);
  int rc = 0;
  bool read = false;  // a location whose catalog could not be read is not shown as empty
  for (std::size_t n = 0; n < places.size(); ++n) {
    const std::string directory = places[n].Shown();
    auto location = OpenLocation(places[n].entry.text, false, &error);
    if (!location) {
      rc = std::max(rc, Fail(From(places[n]) + error));
      continue;
    }
    store::Error e;
    const bool present = location->FilePresent(*file, &e);
    if (!e.status.empty()) {
      rc = std::max(rc, Fail(From(places[n]) + "cannot read " + args.words[0] + " of " + directory + ": " + Reason(e)));
      continue;
    }
    if (!present) {
      read = true;
      continue;
    }
    auto cursor = location->Members(*file, "", &e);
    while (cursor) {
      auto record = cursor->Next(&e);
      if (!record) break;
      std::vector<std::string> row = ListRow(*file, *record);
      if (several) row.insert(row.begin(), std::to_string(n + 1));
      table.Add(std::move(row));
    }
    if (!cursor || !e.status.empty())
      rc = std::max(rc, Fail(From(places[n]) + "cannot read " + args.words[0] + " of " + directory + ": " + e.message));
    else
      read = true;
  }
  if (read) std::fputs(table.Render(*format).c_str(), stdout);
  return rc;
}

// ---- show ----

const char* const kShowHelp =
    "usage: imscat show [--location DIR | --imsl FILE] dbd NAME | psb NAME | mfs MOD | system\n"
    "                   [--format text|json]\n"
    "Shows a generated DBD (its member record and every field of its segment records), a\n"
    "generated PSB (its member record and every PCB record), a generated MFS format (its MOD\n"
    "and MID, the device fields of its format and the message fields) or the IMS system record.\n"
    "Exit 8 when it is not in the catalog.\n";

int Show(int argc, char** argv) {
  Args args;
  std::string error;
  if (int rc = ParseArgs(argc, argv, {"--location", "--imsl", "--format"}, {}, &args); rc >= 0) return rc;
  if (args.help) return std::fputs(kShowHelp, stdout), 0;
  auto format = ParseFormat(args.Option("--format", "text"), false);
  if (!format) return Usage("--format must be text or json");
  if (args.words.empty()) return Usage("show needs dbd NAME, psb NAME, mfs MOD or system");
  const std::string what = args.words[0];
  if ((what == "dbd" || what == "psb" || what == "mfs") ? args.words.size() != 2
                                                         : (what != "system" || args.words.size() != 1))
    return Usage("show needs dbd NAME, psb NAME, mfs MOD or system");
  Report report;
  std::vector<Place> places;
  if (int rc = PlacesOf(args, &places)) return rc;
  const bool dbd = what == "dbd";
  const bool mfs = what == "mfs";
  const File file = what == "system" ? File::System : dbd ? File::DbdGens : mfs ? File::MfsGens : File::PsbGens;
  const std::string key = what == "system" ? std::string(8, ' ') : gen::CatalogKey(args.words[1]);
  // With --imsl: the first location that has it, as the IDE looks through its locations.
  std::unique_ptr<store::Location> location;
  std::size_t at = 0;
  for (std::size_t n = 0; n < places.size(); ++n) {
    auto candidate = OpenLocation(places[n].entry.text, false, &error);
    if (!candidate) return Fail(From(places[n]) + error);
    std::optional<store::Record> found;
    if (!ReadRecord(*candidate, file, key, &found, &error)) return Fail(From(places[n]) + error);
    if (found || !location) {
      location = std::move(candidate);
      at = n;
    }
    if (found) break;
  }
  const std::string directory = places.size() == 1 ? places[at].Shown() : "any location of " + args.Option("--imsl");
  if (args.Has("--imsl")) {
    report.Number("location", static_cast<long>(at + 1));
    report.Field("directory", places[at].Shown());
  }
  store::Error e;
  if (what == "system") {
    std::optional<store::Record> record;
    if (!ReadRecord(*location, File::System, key, &record, &error)) return Fail(error);
    if (!record) return Fail((places.size() == 1 ? "the location " : "") + directory + " has no IMS system record");
    namespace f = layout::system_record;
    const store::codec::SystemSettings system = store::codec::ParseSystem(*record);
    report.Field(f::kTraceFile.column, system.traceFile);
    report.Field(f::kDefaultDbType.column, std::string(1, system.defaultDbType));
    report.Field(f::kDefaultKeyCompression.column, YesNo(system.defaultKeyCompression));
    report.Digits(f::kDefaultDataCompression.column, system.defaultDataCompression);
    report.Field("default_format", FormatText(system.defaultLargeFormat));
    std::fputs(report.Render(*format).c_str(), stdout);
    return 0;
  }
  std::optional<store::Record> member;
  if (!ReadRecord(*location, file, key, &member, &error)) return Fail(error);
  if (!member)
    return Fail(std::string(dbd ? "DBD " : mfs ? "MFS format " : "PSB ") + args.words[1] +
                " is not generated in " + directory);
  auto objects = location->Objects(file, key, &e);
  if (!e.status.empty()) return Fail("cannot read the records of " + args.words[1] + ": " + Reason(e));
  namespace codec = store::codec;
  if (mfs) {
    namespace mf = layout::mfs_member;
    namespace df = layout::mfs_dfld;
    namespace ff = layout::mfs_mfld;
    auto m = codec::ParseMfsMember(*member);
    report.Field(mf::kModName.column, m.modName);
    report.Field(mf::kMidName.column, m.midName);
    std::string formatName;  // the format of the device fields
    for (const auto& r : objects)
      if (formatName.empty() && codec::ObjectKind(r) == layout::dbd_object::kDfld)
        formatName = codec::ParseMfsDeviceField(r).format;
    report.Field(df::kFormat.column, formatName);
    report.Number(mf::kModLength.column, m.modLength);
    report.Number(mf::kMidLength.column, m.midLength);
    report.Field(mf::kGenDate.column, codec::StampText(*member, mf::kGenDate));
    Table dflds({df::kDevice.column, df::kLines.column, df::kColumns.column, df::kPage.column, df::kFieldName.column,
                 df::kLine.column, df::kColumn.column, df::kLength.column, df::kAttributes.column, df::kLiteral.column},
                {df::kLines.column, df::kColumns.column, df::kPage.column, df::kLine.column, df::kColumn.column,
                 df::kLength.column});
    Table mflds({ff::kMessage.column, ff::kDirection.column, ff::kSegment.column, ff::kNumber.column,
                 ff::kFieldName.column, ff::kLength.column, ff::kSystemLiteral.column, ff::kAttr.column,
                 ff::kLiteral.column},
                {ff::kSegment.column, ff::kNumber.column, ff::kLength.column});
    namespace bf = layout::mfs_block;
    Table blocks({bf::kBlock.column, bf::kBlockName.column, bf::kDevice.column, bf::kSize.column, bf::kBuffer.column},
                 {bf::kSize.column, bf::kBuffer.column});
    auto shown = [](int n) { return n > 0 ? std::to_string(n) : std::string(); };
    for (const auto& r : objects) {
      if (codec::ObjectKind(r) == layout::dbd_object::kMfsBlock) {
        auto b = codec::ParseMfsBlock(r);
        blocks.Add({b.block, b.name, b.device, std::to_string(b.size), std::to_string(b.buffer)});
      } else if (codec::ObjectKind(r) == layout::dbd_object::kDfld) {
        auto d = codec::ParseMfsDeviceField(r);
        dflds.Add({d.device, shown(d.lines), shown(d.columns), std::to_string(d.page), d.name, shown(d.line),
                   shown(d.column), std::to_string(d.length), d.attributes, d.literal});
      } else if (codec::ObjectKind(r) == layout::dbd_object::kMfld) {
        auto f = codec::ParseMfsMessageField(r);
        mflds.Add({f.message, f.output ? "O" : "I", std::to_string(f.segment), std::to_string(f.number), f.dfld,
                   std::to_string(f.length), f.systemLiteral, YesNo(f.attr), f.literal});
      }
    }
    report.Rows("dfld_records", std::move(dflds));
    report.Rows("mfld_records", std::move(mflds));
    report.Rows("block_records", std::move(blocks));
  } else if (dbd) {
    namespace mf = layout::dbd_member;
    namespace sf = layout::dbd_segment;
    namespace ff = layout::dbd_field;
    auto m = codec::ParseDbdMember(*member);
    report.Field(mf::kName.column, m.name);
    report.Field(mf::kAccess.column, m.access);
    report.Field(mf::kOrganisation.column, m.organisation);
    report.Number(mf::kSegmentCount.column, m.segmentCount);
    report.Number(mf::kMaxLevel.column, m.maxLevel);
    report.Field(mf::kGenDate.column, codec::StampText(*member, mf::kGenDate));
    Table segments({sf::kNumber.column, sf::kSegmentName.column, sf::kLevel.column, sf::kParent.column,
                    sf::kLength.column, sf::kMinLength.column, sf::kKeyName.column, sf::kKeyLength.column,
                    sf::kKeyStart.column, sf::kFieldCount.column},
                   {sf::kNumber.column, sf::kLevel.column, sf::kLength.column, sf::kMinLength.column,
                    sf::kKeyLength.column, sf::kKeyStart.column, sf::kFieldCount.column});
    Table fields({ff::kSegmentName.column, ff::kFieldNumber.column, ff::kFieldName.column, ff::kStart.column,
                  ff::kLength.column, ff::kType.column, ff::kSequence.column, ff::kExternalName.column},
                 {ff::kFieldNumber.column, ff::kStart.column, ff::kLength.column});
    namespace lf = layout::dbd_lchild;
    namespace xf = layout::dbd_xdfld;
    namespace rf = layout::dbd_relation;
    Table lchilds({lf::kSegmentName.column, lf::kChild.column, lf::kChildDbd.column, lf::kPointer.column,
                   lf::kPair.column, lf::kIndex.column, lf::kRules.column});
    Table xdflds({xf::kSegmentName.column, xf::kFieldName.column, xf::kSource.column, xf::kIndexDbd.column,
                  xf::kSearch.column, xf::kSubseq.column, xf::kDdata.column, xf::kNullval.column,
                  xf::kKeyLength.column},
                 {xf::kKeyLength.column});
    Table relations({rf::kSegmentName.column, rf::kParentPointer.column, rf::kLogicalParent.column,
                     rf::kLogicalKey.column, rf::kLogicalParentDbd.column, rf::kRules.column, rf::kSource1.column,
                     rf::kSource1Data.column, rf::kSource1Dbd.column, rf::kSource2.column, rf::kSource2Data.column,
                     rf::kSource2Dbd.column});
    auto letter = [](char c) { return c == ' ' ? std::string() : std::string(1, c); };
    for (const auto& r : objects) {
      const char kind = codec::ObjectKind(r);
      if (kind == layout::dbd_object::kLchild) {
        auto l = codec::ParseLchild(r);
        lchilds.Add({l.segment, l.child, l.childDbd, l.pointer, l.pair, l.index, l.rules});
        continue;
      }
      if (kind == layout::dbd_object::kXdfld) {
        auto x = codec::ParseXdfld(r);
        xdflds.Add({x.segment, x.name, x.source, x.indexDbd, x.search, x.subseq, x.ddata, x.nullval,
                    std::to_string(x.keyLength)});
        continue;
      }
      if (kind == layout::dbd_object::kRelation) {
        auto x = codec::ParseRelation(r);
        relations.Add({x.segment, x.parentPointer, x.logicalParent, letter(x.logicalKey), x.logicalParentDbd,
                       x.rules, x.sources[0].segment, letter(x.sources[0].data), x.sources[0].dbd,
                       x.sources[1].segment, letter(x.sources[1].data), x.sources[1].dbd});
        continue;
      }
      if (codec::IsFieldRecord(r)) {
        auto f = codec::ParseField(r);
        const char* sequence = f.sequence == ff::kUnique ? "unique" : f.sequence == ff::kMultiple ? "multiple" : "";
        fields.Add({f.segment, std::to_string(f.number), f.name, std::to_string(f.start), std::to_string(f.length),
                    std::string(1, f.type), sequence, f.externalName});
        continue;
      }
      auto s = codec::ParseSegment(r);
      segments.Add({std::to_string(s.number), s.name, std::to_string(s.level), s.parent, std::to_string(s.length),
                    std::to_string(s.minLength), s.keyName, std::to_string(s.keyLength), std::to_string(s.keyStart),
                    std::to_string(s.fieldCount)});
    }
    report.Rows("segment_records", std::move(segments));
    report.Rows("field_records", std::move(fields));
    report.Rows("relation_records", std::move(relations));
    report.Rows("lchild_records", std::move(lchilds));
    report.Rows("xdfld_records", std::move(xdflds));
  } else {
    namespace mf = layout::psb_member;
    namespace pf = layout::psb_pcb;
    auto m = codec::ParsePsbMember(*member);
    report.Field(mf::kName.column, m.name);
    report.Field(mf::kLanguage.column, m.language);
    report.Field(mf::kCmpat.column, YesNo(m.cmpat));
    report.Number(mf::kPcbCount.column, m.pcbCount);
    report.Field(mf::kGenDate.column, codec::StampText(*member, mf::kGenDate));
    Table pcbs({pf::kNumber.column, pf::kKind.column, pf::kPcbName.column, pf::kSenseg.column, pf::kParent.column,
                pf::kProcopt.column, pf::kProcseq.column, pf::kKeyLength.column, pf::kTarget.column,
                pf::kModify.column, pf::kExpress.column, pf::kPos.column, pf::kPcbProcopt.column,
                pf::kProcseqd.column},
               {pf::kNumber.column, pf::kKeyLength.column});
    namespace ff = layout::psb_senfld;
    Table senflds({ff::kNumber.column, ff::kSenseg.column, ff::kFieldName.column, ff::kStart.column,
                   ff::kReplace.column},
                  {ff::kNumber.column, ff::kStart.column});
    for (const auto& r : objects) {
      if (!codec::IsPcbRecord(r)) {
        auto f = codec::ParseSenfld(r);
        senflds.Add({std::to_string(f.number), f.senseg, f.name, std::to_string(f.start), YesNo(f.replace)});
        continue;
      }
      auto p = codec::ParsePcb(r);
      std::string kind = p.kind == pf::kDatabase ? "DB"
                         : p.kind == pf::kTerminal ? "TP"
                         : p.kind == pf::kGsam     ? "GSAM"
                                                   : std::string(1, p.kind);
      pcbs.Add({std::to_string(p.number), kind, p.pcbName, p.senseg, p.parent, p.procopt, p.procseq,
                p.kind == pf::kDatabase ? std::to_string(p.keyLength) : "", p.target, YesNo(p.modify),
                YesNo(p.express), p.pos == ' ' ? "" : std::string(1, p.pos), p.pcbProcopt, p.procseqd});
    }
    report.Rows("pcb_records", std::move(pcbs));
    report.Rows("senfld_records", std::move(senflds));
  }
  std::fputs(report.Render(*format).c_str(), stdout);
  return 0;
}

// ---- put / delete ----

const char* const kPutHelp =
    "usage: imscat put [--location DIR | --imsl FILE] printer NAME TYPE\n"
    "       imscat put [--location DIR | --imsl FILE] database NAME [--type D|N|H|F|U|R] [--key-compression Y|N]\n"
    "                  [--data-compression NNN] [--large-format Y|N]\n"
    "       imscat put [--location DIR | --imsl FILE] system [--trace-file NAME] [--db-type D|N|H|F|U|R]\n"
    "                  [--key-compression Y|N] [--data-compression NNN] [--large-format Y|N]\n"
    "Adds an entry, or replaces the entry of the same name. Printer TYPE: P2 printer, M2..M5\n"
    "3270 display model 2..5. Database types: D exclusive use, N shared read only, H hunt,\n"
    "F fileshare shared update, U user database, R remote IMS database. NNN 000 means no data\n"
    "compression. The catalog file is created when the location lacks it.\n";

bool ValidDbType(const std::string& t) { return t.size() == 1 && std::string("DNHFUR").find(t) != std::string::npos; }
bool ValidYesNo(const std::string& t) { return t == "Y" || t == "N"; }
// The data compression routine CBLDCnnn: 1 to 127, or 0 for none (the entry pages' range).
bool ValidRoutine(const std::string& t) { return gen::ParseInt(t, 0, 127) && t.size() <= 3; }

// Adds or replaces the entry inside the transaction that Put began, and commits it.
int Write(store::Location& location, File file, const store::Record& record, const std::string& what) {
  store::Error e;
  if (!location.CreateFile(file, &e)) return Fail("cannot write " + what + ": " + Reason(e));
  const std::string key = store::RecordKey(file, record);
  std::optional<store::Record> existing;
  std::string error;
  if (!ReadRecord(location, file, key, &existing, &error)) return Fail("cannot write " + what + ": " + error);
  bool ok = existing ? location.Replace(file, key, record, &e) : location.Insert(file, record, &e);
  if (ok) ok = location.Commit(&e);
  if (!ok) return Fail("cannot write " + what + ": " + Reason(e));
  std::printf("%s written to %s\n", what.c_str(), location.Directory().c_str());
  return 0;
}

int Put(int argc, char** argv) {
  Args args;
  std::string error;
  if (int rc = ParseArgs(argc, argv,
                         {"--location", "--imsl", "--type", "--key-compression", "--data-compression", "--large-format",
                          "--trace-file", "--db-type"},
                         {}, &args);
      rc >= 0)
    return rc;
  if (args.help) return std::fputs(kPutHelp, stdout), 0;
  if (args.words.empty()) return Usage("put needs printer, database or system");
  const std::string what = args.words[0];
  std::string keyCompression = upper(args.Option("--key-compression")), routine = args.Option("--data-compression"),
              large = upper(args.Option("--large-format")), type = upper(args.Option("--type")),
              dbType = upper(args.Option("--db-type"));
  if (!keyCompression.empty() && !ValidYesNo(keyCompression)) return Usage("--key-compression must be Y or N");
  if (!large.empty() && !ValidYesNo(large)) return Usage("--large-format must be Y or N");
  if (!routine.empty() && !ValidRoutine(routine)) return Usage("--data-compression must be 001 to 127, or 000 for none");
  if (!type.empty() && !ValidDbType(type)) return Usage("--type must be one of D N H F U R");
  if (!dbType.empty() && !ValidDbType(dbType)) return Usage("--db-type must be one of D N H F U R");
  auto paddedRoutine = [](const std::string& r) { return std::string(3 - std::min<std::size_t>(3, r.size()), '0') + r; };

  store::Record record = gen::Blank();
  File file;
  std::string label;
  if (what == "printer") {
    if (args.words.size() != 3) return Usage("put printer needs NAME and TYPE");
    std::string name = upper(args.words[1]), t = upper(args.words[2]);
    if (!gen::IsValidName(name)) return Usage("'" + args.words[1] + "' is not a valid LTERM name");
    if (t != "P2" && t != "M2" && t != "M3" && t != "M4" && t != "M5") return Usage("printer TYPE must be P2, M2, M3, M4 or M5");
    if (args.options.size() > (args.Has("--location") ? 1u : 0u) + (args.Has("--imsl") ? 1u : 0u))
      return Usage("put printer takes no options but --location or --imsl");
    file = File::Printers;
    layout::SetText(record, layout::printer::kName, name);
    layout::SetText(record, layout::printer::kType, t);
    label = "printer/LTERM " + name;
  } else if (what == "database" || what == "system") {
    if (what == "database" && args.words.size() != 2) return Usage("put database needs NAME");
    if (what == "system" && args.words.size() != 1) return Usage("put system takes no name");
  } else {
    return Usage("put needs printer, database or system, not '" + what + "'");
  }
  std::string directory;
  if (int rc = FirstLocation(args, &directory)) return rc;
  auto location = OpenLocation(directory, true, &error);
  if (!location) return Fail(error);
  store::Error e;
  // Reading the system record (the defaults, or the record put system changes), looking for
  // the entry and writing it are one immediate transaction: two programs that put at once
  // both land, neither over the other's change nor failing on the other's new entry.
  if (!location->Begin(&e)) return Fail("cannot write to the catalog of " + directory + ": " + Reason(e));
  std::optional<store::Record> system;
  if (!ReadRecord(*location, File::System, std::string(8, ' '), &system, &error)) return Fail(error);
  if (what == "database") {
    std::string name = upper(args.words[1]);
    if (!gen::IsValidName(name)) return Usage("'" + args.words[1] + "' is not a valid DBD name");
    if (args.Has("--trace-file") || args.Has("--db-type")) return Usage("--trace-file and --db-type are for put system");
    namespace sys = layout::system_record;
    namespace f = layout::database;
    auto fromSystem = [&](layout::Field field, char fallback) {
      const char c = system ? layout::Letter(*system, field) : ' ';
      return c != ' ' ? c : fallback;
    };
    file = File::Databases;
    layout::SetText(record, f::kName, name);
    layout::SetLetter(record, f::kType, type.empty() ? fromSystem(sys::kDefaultDbType, 'D') : type[0]);
    layout::SetLetter(record, f::kKeyCompression,
                      keyCompression.empty() ? (fromSystem(sys::kDefaultKeyCompression, 'N') == 'Y' ? 'Y' : 'N')
                                             : keyCompression[0]);
    std::string r = routine.empty() ? (system ? layout::Text(*system, sys::kDefaultDataCompression) : "")
                                    : paddedRoutine(routine);
    layout::SetText(record, f::kDataCompression, r.size() == 3 ? r : "000");
    layout::SetLetter(record, f::kFormat,
                      large.empty() ? (fromSystem(sys::kDefaultFormat, 'N') == '8' ? '8' : 'N')
                                    : (large == "Y" ? '8' : 'N'));
    label = "database " + name;
  } else if (what == "system") {
    if (args.Has("--type")) return Usage("put system takes --db-type, not --type");
    file = File::System;
    if (system) record = *system;
    namespace f = layout::system_record;
    if (args.Has("--trace-file")) {
      std::string trace = args.Option("--trace-file");
      if (trace.size() > f::kTraceFile.width || trace.find(' ') != std::string::npos)
        return Usage("--trace-file must be at most " + std::to_string(f::kTraceFile.width) +
                     " characters without blanks");
      layout::SetText(record, f::kTraceFile, trace);
    }
    if (!dbType.empty()) layout::SetLetter(record, f::kDefaultDbType, dbType[0]);
    if (!keyCompression.empty()) layout::SetLetter(record, f::kDefaultKeyCompression, keyCompression[0]);
    if (!routine.empty()) layout::SetText(record, f::kDefaultDataCompression, paddedRoutine(routine));
    if (!large.empty()) layout::SetLetter(record, f::kDefaultFormat, large == "Y" ? '8' : 'N');
    label = "IMS system record";
  }
  return Write(*location, file, record, label);
}

const char* const kDeleteHelp =
    "usage: imscat delete [--location DIR | --imsl FILE] printer|database|transaction|dbd|psb|mfs NAME\n"
    "Removes one entry or generated object. Exit 8 when it is not there.\n";

int Delete(int argc, char** argv) {
  Args args;
  std::string error;
  if (int rc = ParseArgs(argc, argv, {"--location", "--imsl"}, {}, &args); rc >= 0) return rc;
  if (args.help) return std::fputs(kDeleteHelp, stdout), 0;
  if (args.words.size() != 2) return Usage("delete needs a kind and a NAME");
  static const std::map<std::string, File> kKinds = {{"printer", File::Printers}, {"database", File::Databases},
                                                      {"transaction", File::Transactions}, {"dbd", File::DbdGens},
                                                      {"psb", File::PsbGens}, {"mfs", File::MfsGens}};
  auto kind = kKinds.find(args.words[0]);
  if (kind == kKinds.end()) return Usage("unknown kind '" + args.words[0] + "'");
  std::string directory;
  if (int rc = FirstLocation(args, &directory)) return rc;
  auto location = OpenLocation(directory, true, &error);
  if (!location) return Fail(error);
  store::Error e;
  if (!location->Delete(kind->second, gen::CatalogKey(args.words[1]), &e))
    return Fail("cannot delete " + args.words[0] + " " + args.words[1] + ": " + e.message + " (status " + e.status + ")");
  std::printf("%s %s deleted from %s\n", args.words[0].c_str(), args.words[1].c_str(), directory.c_str());
  return 0;
}

// ---- init ----

const char* const kInitHelp =
    "usage: imscat init [--location DIR|URI | --imsl FILE]\n"
    "Makes the catalog of the first location with all seven catalog files: imscat.db in a\n"
    "directory, or the schema, its tables and SQL views on a PostgreSQL server for a URI such as\n"
    "postgresql://HOST/DB?options=-csearch_path%3DSCHEMA (no password in it: libpq reads\n"
    "~/.pgpass, PGPASSFILE or a service file). A catalog already there is kept as it is; one of\n"
    "a newer format is refused.\n";

int Init(int argc, char** argv) {
  Args args;
  std::string error;
  if (int rc = ParseArgs(argc, argv, {"--location", "--imsl"}, {}, &args); rc >= 0) return rc;
  if (args.help) return std::fputs(kInitHelp, stdout), 0;
  if (!args.words.empty()) return Usage("init takes no arguments");
  std::string directory;
  if (int rc = FirstLocation(args, &directory)) return rc;
  auto location = OpenLocation(directory, true, &error);
  if (!location) return Fail(error);
  store::Error e;
  for (int f = 1; f <= 7; ++f)
    if (!location->CreateFile(static_cast<File>(f), &e))
      return Fail("cannot make the " + std::string(store::FileName(static_cast<File>(f))) + " file of " +
                  store::ShownLocation(directory) + ": " + Reason(e));
  std::printf("catalog ready in %s\n", store::ShownLocation(directory).c_str());
  return 0;
}

// ---- copy ----

const char* const kCopyHelp =
    "usage: imscat copy --from LOCATION --to LOCATION\n"
    "Copies every catalog file of one location into another, each record exactly as it is\n"
    "(generation dates kept): a directory onto a PostgreSQL server, a server into a directory,\n"
    "or any two. The destination's catalog is made when missing and must hold no records; the\n"
    "copy lands whole or not at all. Then the databases of its DBDs, segment for segment, each\n"
    "whole or not at all.\n";

// The twin number in the last part of a hierarchy key (0 when that part has none).
std::uint64_t TwinOf(const imsrt::db::DatabaseDescription& dbd, const std::string& hkey) {
  std::vector<imsrt::db::KeyLevel> levels;
  if (!imsrt::db::SplitKey(dbd, hkey, &levels) || levels.empty() || dbd.Segment(levels.back().segment).UniqueKey()) return 0;
  std::uint64_t twin = 0;
  for (std::size_t i = levels.back().end - 8; i < levels.back().end; ++i) twin = (twin << 8) | static_cast<unsigned char>(hkey[i]);
  return twin;
}

// Copies the database of `dbd` segment for segment, hierarchy keys and all, into a new one at
// the destination, in one transaction; its twin numbers go on after the highest copied.
bool CopyDatabase(const std::string& from, const std::string& to, const imsrt::db::DatabaseDescription& dbd,
                  long long* segments, std::string* error) {
  namespace db = imsrt::db;
  auto source = db::Database::Open(from, dbd, db::Database::Mode::Read, error);
  if (!source || !source->BeginRead(error) || !db::Database::ZeroLoad(to, dbd, false, error)) return false;
  auto target = db::Database::Open(to, dbd, db::Database::Mode::Write, error);
  if (!target || !target->Begin(error)) return false;
  auto cursor = source->Scan("", false, error);
  db::StoredSegment s;
  std::uint64_t twin = 0;
  while (cursor && cursor->Next(&s, error)) {
    if (!target->Insert(s.hkey, s.segment, s.data, error)) break;
    twin = std::max(twin, TwinOf(dbd, s.hkey));
    ++*segments;
  }
  if (!cursor || !error->empty()) {
    target->Rollback();
    return false;
  }
  target->RaiseTwin(twin + 1);
  return target->Commit(error);
}

int Copy(int argc, char** argv) {
  Args args;
  std::string error;
  if (int rc = ParseArgs(argc, argv, {"--from", "--to"}, {}, &args); rc >= 0) return rc;
  if (args.help) return std::fputs(kCopyHelp, stdout), 0;
  if (!args.words.empty()) return Usage("copy takes no arguments");
  if (!args.Has("--from") || !args.Has("--to")) return Usage("copy needs --from LOCATION and --to LOCATION");
  const std::string fromText = args.Option("--from"), toText = args.Option("--to");
  const std::string fromShown = store::ShownLocation(fromText), toShown = store::ShownLocation(toText);
  auto from = OpenLocation(fromText, false, &error);
  if (!from) return Fail(error);
  auto to = OpenLocation(toText, true, &error);
  if (!to) return Fail(error);
  store::Error e;
  // Nothing at the destination is written over.
  for (int f = 1; f <= 7; ++f) {
    const File file = static_cast<File>(f);
    if (!to->FilePresent(file, &e)) {
      if (!e.status.empty()) return Fail("cannot read the catalog of " + toShown + ": " + Reason(e));
      continue;
    }
    auto cursor = to->Members(file, "", &e);
    if (!cursor) return Fail("cannot read the catalog of " + toShown + ": " + Reason(e));
    if (cursor->Step(&e) != nullptr)
      return Fail("the catalog of " + toShown + " already holds " + store::FileName(file) +
                  " records; copy writes only into an empty catalog");
    if (!e.status.empty()) return Fail("cannot read the catalog of " + toShown + ": " + Reason(e));
  }
  if (!to->Begin(&e)) return Fail("cannot write the catalog of " + toShown + ": " + Reason(e));
  std::size_t records = 0, files = 0;
  auto fail = [&](const std::string& what) {
    to->Rollback();
    return Fail(what + ": " + Reason(e) + "; nothing was copied");
  };
  for (int f = 1; f <= 7; ++f) {
    const File file = static_cast<File>(f);
    if (!from->FilePresent(file, &e)) {
      if (!e.status.empty()) return fail("cannot read the catalog of " + fromShown);
      continue;
    }
    if (!to->CreateFile(file, &e)) return fail("cannot make the " + std::string(store::FileName(file)) + " file");
    ++files;
    auto cursor = from->Members(file, "", &e);
    if (!cursor) return fail("cannot read the " + std::string(store::FileName(file)) + " file of " + fromShown);
    while (const store::Record* record = cursor->Step(&e)) {
      std::vector<store::Record> objects;
      if (store::IsGensFile(file)) {
        objects = from->Objects(file, store::RecordKey(file, *record), &e);
        if (!e.status.empty()) return fail("cannot read the " + std::string(store::FileName(file)) + " file of " + fromShown);
      }
      if (!to->PutExact(file, *record, objects, &e))
        return fail("cannot write the " + std::string(store::FileName(file)) + " file of " + toShown);
      records += 1 + objects.size();
    }
    if (!e.status.empty()) return fail("cannot read the " + std::string(store::FileName(file)) + " file of " + fromShown);
  }
  if (!to->Commit(&e)) return fail("cannot write the catalog of " + toShown);
  std::printf("copied %zu record(s) of %zu file(s) from %s to %s\n", records, files, fromShown.c_str(), toShown.c_str());
  // The databases of its DBDs follow, each whole or not at all (none is there before: the
  // destination's catalog was empty).
  std::vector<std::string> dbds;
  if (from->FilePresent(File::DbdGens, &e))
    if (auto cursor = from->Members(File::DbdGens, "", &e))
      while (const store::Record* record = cursor->Step(&e)) dbds.push_back(store::RecordKey(File::DbdGens, *record));
  if (!e.status.empty()) return Fail("cannot read the DBDs of " + fromShown + ": " + Reason(e) + "; the catalog was copied, no database");
  std::size_t databases = 0;
  long long segments = 0;
  for (std::string name : dbds) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::string problem;
    auto dbd = imsrt::db::DatabaseDescription::FromCatalog(*from, name, &problem);
    if (!dbd || !imsrt::db::Database::Exists(fromText, name)) continue;  // GSAM, logical, index DBDs; not zero-loaded
    if (!CopyDatabase(fromText, toText, *dbd, &segments, &problem))
      return Fail("database " + name + " could not be copied: " + problem + "; the catalog and " + std::to_string(databases) +
                  " database(s) before it were copied");
    ++databases;
  }
  if (databases > 0) std::printf("copied %zu database(s), %lld segment(s)\n", databases, segments);
  return 0;
}

// ---- reorg ----

const char* const kReorgHelp =
    "usage: imscat reorg [--location DIR | --imsl FILE] [dbdgens|psbgens|mfsgens|transactions|printers|databases|system...]\n"
    "Rebuilds and compacts the named catalog files, or every file the location has.\n";

int Reorg(int argc, char** argv) {
  Args args;
  std::string error;
  if (int rc = ParseArgs(argc, argv, {"--location", "--imsl"}, {}, &args); rc >= 0) return rc;
  if (args.help) return std::fputs(kReorgHelp, stdout), 0;
  std::vector<File> files;
  for (const auto& w : args.words) {
    auto f = FileFromWord(w);
    if (!f) return Usage("unknown catalog file '" + w + "'");
    files.push_back(*f);
  }
  std::vector<Place> places;
  if (int rc = PlacesOf(args, &places)) return rc;
  // With --imsl every location of the file, each said by its directory.
  int rc = 0;
  for (const Place& place : places) {
    const std::string directory = place.Shown();
    const std::string prefix = args.Has("--imsl") ? directory + ": " : "";
    auto location = OpenLocation(place.entry.text, true, &error);
    if (!location) {
      rc = std::max(rc, Fail(From(place) + error));
      continue;
    }
    std::vector<File> these = files;
    store::Error e;
    if (these.empty())
      for (int f = 1; f <= 7 && e.status.empty(); ++f)
        if (location->FilePresent(static_cast<File>(f), &e)) these.push_back(static_cast<File>(f));
    if (!e.status.empty()) {
      rc = std::max(rc, Fail(From(place) + "cannot read the catalog of " + directory + ": " + Reason(e)));
      continue;
    }
    for (File f : these) {
      if (!location->Reorganize(f, &e)) {
        rc = std::max(rc, Fail(From(place) + "cannot reorganize " + store::FileName(f) + " of " + directory + ": " +
                               Reason(e)));
        break;
      }
      std::printf("%s%s reorganized\n", prefix.c_str(), store::FileName(f));
    }
  }
  return rc;
}

// ---- transactions ----

const char* const kImportHelp =
    "usage: imscat import-transactions [--location DIR | --imsl FILE] [--replace] [--delete-existing] FILE\n"
    "Loads a transaction file into the transaction catalog. Without --replace, transactions\n"
    "already in the catalog are kept; --delete-existing empties the catalog first. Exit 0,\n"
    "or 8 when a line is rejected or the catalog cannot be written (then nothing changes).\n"
    "FILE '-' reads standard input.\n";
const char* const kExtractHelp =
    "usage: imscat extract-transactions [--encoding auto|ascii|CODEPAGE] STAGE1-FILE FILE\n"
    "Reads the APPLCTN and TRANSACT statements of a stage 1 source and writes its transactions\n"
    "to a transaction file (which import-transactions loads). The catalog is not touched.\n"
    "'-' is standard input or output; --encoding as for gen.\n"
    "Exit 0, or 8 when the source has errors.\n";
const char* const kExportHelp =
    "usage: imscat export-transactions [--location DIR | --imsl FILE] FILE\n"
    "Writes every transaction of the catalog to a transaction file ('-': standard output).\n";

// The stage 1 run-time's messages: on standard output, or on standard error when standard
// output carries a transaction file; the file standing in for '-' (a temporary file,
// /dev/stdin) is named '-', as the person wrote it.
class StreamLog : public stage1::Log {
 public:
  explicit StreamLog(std::FILE* out, std::string standsForDash = {}) : m_out(out), m_temp(std::move(standsForDash)) {}
  void Write(const std::string& line) override {
    std::string text = line;
    if (!m_temp.empty())
      for (std::size_t at; (at = text.find(m_temp)) != std::string::npos;) text.replace(at, m_temp.size(), "-");
    std::fprintf(m_out, "%s\n", text.c_str());
  }

 private:
  std::FILE* m_out;
  std::string m_temp;
};

// Writes a transaction file to `path` through `write`. For '-' (standard output) it is written
// to a private temporary directory first, since the writer replaces its file whole, and copied
// out when it is complete.
bool WriteTransactionsTo(const std::string& path, const std::function<bool(const std::string&, stage1::Log&)>& write) {
  if (!imside::IsStandardStream(path)) {
    StreamLog log(stdout);
    return write(path, log);
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/imscat.XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::fprintf(stderr, "imscat: cannot make a temporary directory in %s: %s\n", tmp && *tmp ? tmp : "/tmp",
                 std::strerror(errno));
    return false;
  }
  const std::string file = dir + "/transactions";
  StreamLog log(stderr, file);
  bool ok = write(file, log);
  if (ok) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ok = in != nullptr;
    char buffer[65536];
    for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      ok = std::fwrite(buffer, 1, n, stdout) == n;
    if (in) std::fclose(in);
    ok = std::fflush(stdout) == 0 && ok;
    if (!ok) std::fprintf(stderr, "imscat: the transactions could not be written to standard output\n");
  }
  std::remove(file.c_str());
  rmdir(dir.c_str());
  return ok;
}

int Transactions(int argc, char** argv, bool import) {
  Args args;
  std::vector<std::string> switches;
  if (import) switches = {"--replace", "--delete-existing"};
  if (int rc = ParseArgs(argc, argv, {"--location", "--imsl"}, switches, &args); rc >= 0) return rc;
  if (args.help) return std::fputs(import ? kImportHelp : kExportHelp, stdout), 0;
  if (args.words.size() != 1) return Usage(std::string(import ? "import" : "export") + "-transactions needs one FILE");
  std::string directory;
  if (int rc = FirstLocation(args, &directory)) return rc;
  if (import) {
    // Standard input is read through /dev/stdin; the log names it '-', as it was given.
    StreamLog log(stdout, imside::IsStandardStream(args.words[0]) ? "/dev/stdin" : "");
    stage1::ImportOptions options;
    options.replaceExisting = args.Flag("--replace");
    options.deleteExisting = args.Flag("--delete-existing");
    return stage1::ImportTransactions(directory, InputPath(args.words[0]), options, log).ok ? 0 : 8;
  }
  return WriteTransactionsTo(args.words[0], [&](const std::string& file, stage1::Log& log) {
           return stage1::ExportTransactions(directory, file, log).ok;
         })
             ? 0
             : 8;
}

int Extract(int argc, char** argv) {
  Args args;
  if (int rc = ParseArgs(argc, argv, {"--encoding"}, {}, &args); rc >= 0) return rc;
  if (args.help) return std::fputs(kExtractHelp, stdout), 0;
  if (args.words.size() != 2) return Usage("extract-transactions needs STAGE1-FILE and FILE");
  macro::ReadOptions read;
  if (int rc = EncodingOption(args, &read)) return rc;
  const std::string source = InputPath(args.words[0]);
  return WriteTransactionsTo(args.words[1], [&](const std::string& file, stage1::Log& log) {
           return stage1::ExtractTransactions(source, file, log, read).ok;
         })
             ? 0
             : 8;
}

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("imscat", kHelp, {});
  line.SetErrorHint("Try 'imscat --help'.\n");
  line.StopAt([](const std::string&) { return true; });  // the command word and its own words
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  if (line.Rest().empty()) return Usage("a command is missing");
  // The command's own words follow it: argv from the command word on.
  const int at = argc - static_cast<int>(line.Rest().size());
  argc -= at - 1;
  argv += at - 1;
  std::string command = argv[1];
  if (command == "help") return std::fputs(kHelp, stdout), 0;
  if (command == "init") return Init(argc, argv);
  if (command == "copy") return Copy(argc, argv);
  if (command == "gen") return Gen(argc, argv);
  if (command == "list") return List(argc, argv);
  if (command == "show") return Show(argc, argv);
  if (command == "put") return Put(argc, argv);
  if (command == "delete") return Delete(argc, argv);
  if (command == "reorg") return Reorg(argc, argv);
  if (command == "extract-transactions") return Extract(argc, argv);
  if (command == "import-transactions") return Transactions(argc, argv, true);
  if (command == "export-transactions") return Transactions(argc, argv, false);
  return Usage("unknown command '" + command + "'");
}
