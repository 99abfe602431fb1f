// extract.cpp - builds transaction entries from the APPLCTN and TRANSACT statements of IMS
// stage 1 system definition source, a statement at a time.
// SPDX-License-Identifier: Apache-2.0
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_set>

#include "extractor.h"
#include "macro_source.h"
#include "problem_log.h"
#include "source_reader.h"
#include "stage1.h"
#include "stage1_internal.h"
#include "transaction_file_writer.h"

namespace imsrt::stage1 {

namespace {

using macro::OperandView;
using macro::StatementView;
using macro::ValueView;

// Stage 1 macros (and assembler statements) that carry no transactions; they are passed
// over. Any other operation is reported, as it is most likely a mistyped macro.
const std::unordered_set<std::string_view>& KnownOperations() {
  static const std::unordered_set<std::string_view> known = {
      // IMS system definition macros
      "APPLCTN", "BUFPOOLS", "COMM", "CONFIG", "CTLUNIT", "DATABASE", "FPCTRL", "IDLIST",
      "IMSCTF", "IMSCTRL", "IMSGEN", "LINE", "LINEGRP", "MSGQUEUE", "MSLINK", "MSNAME",
      "MSPLINK", "NAME", "POOL", "RTCODE", "SECURITY", "STATION", "SUBPOOL", "TERMINAL",
      "TRANSACT", "TYPE", "VTAMPOOL", "ETO", "DFSAPPL", "SYSDEF",
      // assembler statements
      "END", "COPY", "MACRO", "MEND", "MEXIT", "DC", "DS", "EQU", "CSECT", "DSECT", "ICTL",
      "ISEQ", "PUNCH", "REPRO", "LTORG", "ORG", "AIF", "AGO", "ANOP", "SETA", "SETB", "SETC",
      "GBLA", "GBLB", "GBLC", "LCLA", "LCLB", "LCLC", "MNOTE", "PUSH", "POP", "OPSYN"};
  return known;
}

std::string Upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// True when `written` is `upper` in any case (their sizes are equal).
bool SameKeyword(std::string_view written, std::string_view upper) {
  if (std::memcmp(written.data(), upper.data(), upper.size()) == 0) return true;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    char c = written[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// A count as written: not given (0, IMS's default), or digits that fit `width` digits
// after leading zeros. False when it is not such a count.
bool ParseCount(std::string_view text, std::size_t width, int* out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == '0') ++i;
  if (text.size() - i > width) return false;
  int value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *out = value;
  return true;
}

}  // namespace

// `text` upper-cased into `out` when it is an IMS name (1-8 characters, not starting with a
// digit); false when it is not.
bool PackName(std::string_view text, Name8* out) {
  if (text.empty() || text.size() > 8 || (text[0] >= '0' && text[0] <= '9')) return false;
  std::memset(out->bytes, ' ', sizeof out->bytes);
  bool name = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = kNameCharacters.upper[static_cast<unsigned char>(text[i])];
    name = name && c != 0;
    out->bytes[i] = c;
  }
  out->size = text.size();
  return name;
}

Extractor::Extractor(ProblemHandler onProblem, LineHandler onLine, std::size_t deckSize)
    : onProblem_(std::move(onProblem)), onLine_(std::move(onLine)),
      names_(std::min<std::size_t>(deckSize / 120, kMaxExpectedNames)) {}

void Extractor::Diagnostic(macro::Diagnostic&& d) {
  Problem problem{d.line, d.severity == macro::Severity::Error, std::move(d.message),
                  std::move(d.statement)};
  problem.note = d.severity == macro::Severity::Info;
  onProblem_(std::move(problem));
}

void Extractor::Statement(const StatementView& s) {
  anyStatement_ = true;
  operands_ = s.operands;
  if (s.op == "APPLCTN") {
    anyApplication_ = true;
    Application(s);
  } else if (s.op == "TRANSACT") {
    Transact(s);
  } else if (!s.op.empty() && KnownOperations().count(s.op) == 0) {
    Error(s, "unknown macro " + std::string(s.op) + "; passed over");
  }
}

void Extractor::Finish() {
  EndApplication();
  if (!anyStatement_) {
    onProblem_(Problem{0, true, "the stage 1 file holds no statements (it is empty or all "
                                "comments)", {}});
  } else if (!anyApplication_) {
    onProblem_(Problem{0, true, "the file has no APPLCTN statement, so no transactions", {}});
  }
}

void Extractor::Error(const StatementView& s, std::string message) {
  onProblem_(Problem{s.line, true, std::move(message), std::string(s.text)});
}

void Extractor::Warning(const StatementView& s, std::string message) {
  onProblem_(Problem{s.line, false, std::move(message), std::string(s.text)});
}

const OperandView* Extractor::Find(std::string_view keyword) const {
  return operands_->Find(keyword);
}

// The first value of an operand that may be a list: "X" or "(X,...)".
const ValueView& Extractor::First(const ValueView& v) const {
  static const ValueView kEmpty;
  if (!v.isList) return v;
  return v.count == 0 ? kEmpty : operands_->Item(v, 0);
}

bool Extractor::Name(const StatementView& s, std::string_view keyword, const ValueView& v,
                     Name8* out) {
  if (v.isList || v.quoted) {
    Error(s, std::string(keyword) + "= must be a name");
    return false;
  }
  if (PackName(v.text, out)) return true;
  const std::string name = Upper(v.text);
  if (name.size() > 8) {
    Error(s, std::string(keyword) + "=" + name + ": the name is longer than 8 characters");
  } else {
    Error(s, std::string(keyword) + "=" + name + " is not a valid name");
  }
  return false;
}

bool Extractor::Number(const StatementView& s, const char* what, const ValueView& v,
                       const Range& range, int* out) {
  if (v.isList || v.quoted) {
    Error(s, std::string(what) + " must be a number");
    return false;
  }
  const int limit = range.limit;
  if (ParseCount(v.text, range.digits, out) && *out <= limit) return true;
  bool digitsOnly = true;
  for (char c : v.text) digitsOnly = digitsOnly && c >= '0' && c <= '9';
  if (!digitsOnly) {
    Error(s, std::string(what) + " '" + std::string(v.text) + "' is not a number");
  } else {
    Error(s, std::string(what) + " " + std::string(v.text) + " is more than " +
                 std::to_string(limit));
  }
  return false;
}

void Extractor::Application(const StatementView& s) {
  EndApplication();
  app_ = App{};
  app_->line = s.line;
  if (!s.ok) return;  // the reader reported it; its transactions are left out

  const OperandView* psb = Find("PSB");
  const OperandView* gpsb = Find("GPSB");
  if (psb && gpsb) {
    Error(s, "APPLCTN has both PSB= and GPSB=");
    return;
  }
  if (!psb && !gpsb) {
    Error(s, "APPLCTN has neither PSB= nor GPSB=");
    return;
  }
  const OperandView& named = psb ? *psb : *gpsb;
  if (!Name(s, psb ? "PSB" : "GPSB", named.value, &app_->psb)) return;

  std::string type = "TP";
  if (const OperandView* pgmtype = Find("PGMTYPE")) {
    const ValueView& first = First(pgmtype->value);
    if (first.isList) {
      Error(s, "PGMTYPE= must be TP or BATCH");
      return;
    }
    if (!first.text.empty()) {
      type = Upper(first.quoted ? macro::OperandList::Unquoted(first.text) : first.text);
    }
  }
  if (type != "TP" && type != "BATCH") {
    Error(s, "PGMTYPE=" + type + " is neither TP nor BATCH");
    return;
  }
  // IMS defines a program (named after its PSB) once.
  int first = 0;
  if (!psbs_.Insert(app_->psb.view(), 0, s.line, &first)) {
    Error(s, "PSB " + std::string(app_->psb.view()) + " is already named by the APPLCTN on line " +
                 std::to_string(first) + "; its transactions are left out");
    return;
  }
  app_->batch = type == "BATCH";
  // The program is named after its PSB; counts not given are 0.
  char* entry = app_->entry;
  std::memset(entry, ' ', kLineWidth);
  std::memcpy(entry + columns::kType.offset, app_->batch ? "BMP" : "MPP", 3);
  std::memcpy(entry + columns::kPsb.offset, app_->psb.bytes, 8);
  std::memcpy(entry + columns::kProgram.offset, app_->psb.bytes, 8);
  PutNumbers(entry, 0, 0, 0);
  if (app_->batch) {
    // A batch program is one entry, keyed by its program.
    if (!names_.Insert(app_->psb.view(), kRecordKey, s.line, &first)) {
      Error(s, "program " + std::string(app_->psb.view()) + " is already defined on line " +
                   std::to_string(first) + "; left out");
      ++rejected_;
      return;
    }
    app_->batchEntry = true;
  }
  app_->valid = true;
}

void Extractor::EndApplication() {
  if (app_ && app_->batchEntry) {
    onLine_(app_->entry);
    ++extracted_;
  }
  app_.reset();
}

// The operands of a TRANSACT that make its transactions, found in one pass: the first of
// each keyword, written in any case.
void Extractor::TransactOperands() {
  transact_ = TransactKeywords{};
  const macro::OperandList& list = *operands_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const OperandView& operand = list[i];
    const std::string_view k = operand.keyword;
    const OperandView** slot = nullptr;
    if (k.size() == 4 && SameKeyword(k, "CODE")) slot = &transact_.code;
    else if (k.size() == 7 && SameKeyword(k, "PROCLIM")) slot = &transact_.proclim;
    else if (k.size() == 3 && SameKeyword(k, "SPA")) slot = &transact_.spa;
    else if (k.size() == 5 && SameKeyword(k, "SEGNO")) slot = &transact_.segno;
    if (slot && *slot == nullptr) *slot = &operand;
  }
}

void Extractor::Transact(const StatementView& s) {
  TransactOperands();
  // The codes that are valid names; a code that is not is reported and left out alone.
  std::vector<Name8>& codes = codes_;
  codes.clear();
  int badCodes = 0;
  bool firstBad = false;
  const OperandView* code = s.ok ? transact_.code : nullptr;
  if (!s.ok) {
    // The reader reported the statement: its codes, as far as they can be read, are left out.
    if (const OperandView* written = transact_.code) {
      const ValueView& value = written->value;
      badCodes = value.isList ? static_cast<int>(value.count) : 1;
    } else {
      badCodes = 1;
    }
  } else if (!code) {
    Error(s, "TRANSACT has no CODE=");
    badCodes = 1;
  } else {
    const ValueView& value = code->value;
    const bool list = value.isList;
    const std::size_t count = list ? value.count : 1;
    for (std::size_t i = 0; i < count; ++i) {
      const ValueView& v = list ? operands_->Item(value, i) : value;
      if (v.empty()) continue;
      Name8 name;
      if (Name(s, "CODE", v, &name)) {
        codes.push_back(name);
      } else {
        if (codes.empty()) firstBad = true;
        ++badCodes;
      }
    }
    if (codes.empty() && badCodes == 0) {
      Error(s, "TRANSACT CODE= names no transaction");
      badCodes = 1;
    }
  }
  const int written = static_cast<int>(codes.size()) + badCodes;

  if (!app_) {
    Error(s, "TRANSACT without an APPLCTN before it; left out");
    rejected_ += written;
    return;
  }
  if (!app_->valid) {
    if (s.ok) {
      Error(s, "TRANSACT belongs to the APPLCTN on line " + std::to_string(app_->line) +
                   ", which has errors; left out");
    }
    rejected_ += written;
    return;
  }
  if (app_->batch) {
    BatchTransact(s, codes, badCodes, firstBad);
    return;
  }
  rejected_ += badCodes;
  if (codes.empty()) return;
  int limit = 0, spaSize = 0, segments = 0;
  if (!Numbers(s, &limit, &spaSize, &segments)) {
    rejected_ += static_cast<int>(codes.size());
    return;
  }
  for (const Name8& name : codes) {
    // A transaction is keyed by its name: both must be new.
    int* seen = names_.Lines(name.bytes);
    if (seen[kCode] != 0) {
      AlreadyDefined(s, "transaction code ", name, seen[kCode]);
      ++rejected_;
      continue;
    }
    seen[kCode] = s.line;
    if (seen[kRecordKey] != 0) {
      AlreadyDefined(s, "transaction ", name, seen[kRecordKey]);
      ++rejected_;
      continue;
    }
    seen[kRecordKey] = s.line;
    char entry[kLineWidth];
    std::memcpy(entry, app_->entry, kLineWidth);
    std::memcpy(entry + columns::kName.offset, name.bytes, 8);
    PutNumbers(entry, limit, spaSize, segments);
    onLine_(entry);
    ++extracted_;
  }
}

// A batch program is one catalog entry, keyed by its program: it takes its first transaction
// code (and that TRANSACT's numbers); every other code is reported and left out.
void Extractor::BatchTransact(const StatementView& s, const std::vector<Name8>& codes,
                              int badCodes, bool firstBad) {
  App& app = *app_;
  std::size_t from = 0;
  if (!app.batchTaken) {
    app.batchTaken = true;
    app.batchCodeLine = s.line;
    if (codes.empty() || firstBad) {
      FailBatch();
      rejected_ += static_cast<int>(codes.size()) + badCodes;
      return;
    }
    int limit = 0, spaSize = 0, segments = 0;
    if (!Numbers(s, &limit, &spaSize, &segments)) {
      FailBatch();
      rejected_ += static_cast<int>(codes.size()) + badCodes;
      return;
    }
    const Name8& name = codes[0];
    app.batchCode = name;
    int* seen = names_.Lines(name.bytes);
    if (seen[kCode] != 0) {
      AlreadyDefined(s, "transaction code ", name, seen[kCode]);
      FailBatch();
    } else {
      seen[kCode] = s.line;
      std::memcpy(app.entry + columns::kName.offset, name.bytes, 8);
      PutNumbers(app.entry, limit, spaSize, segments);
    }
    rejected_ += badCodes;
    from = 1;
  } else {
    rejected_ += badCodes;
  }
  for (std::size_t i = from; i < codes.size(); ++i) {
    Error(s, "transaction " + std::string(codes[i].view()) + " of batch program " +
                 std::string(app.psb.view()) +
                 " is left out: the catalog keeps a batch program as one entry, keyed by its "
                 "program, with its first transaction code (on line " +
                 std::to_string(app.batchCodeLine) + ")");
    ++rejected_;
  }
}

// PROCLIM=(count,...), SPA=(size,...) and SEGNO= of the statement, as IMS takes them.
bool Extractor::Numbers(const StatementView& s, int* limit, int* spaSize, int* segments) {
  bool ok = true;
  if (const OperandView* proclim = transact_.proclim) {
    int value = 0;
    if (!Number(s, "PROCLIM count", First(proclim->value), kProcessingLimit, &value)) {
      ok = false;
    } else if (value > kMaxStoredLimit) {
      // IMS takes counts up to 65535; the catalog record holds four digits.
      Warning(s, "PROCLIM count " + std::to_string(value) + " is more than the catalog's " +
                     std::to_string(columns::kLimit.width) + " digits hold; " +
                     std::to_string(kMaxStoredLimit) + " is kept");
      *limit = kMaxStoredLimit;
    } else {
      *limit = value;
    }
  }
  if (const OperandView* spa = transact_.spa) {
    if (!Number(s, "SPA size", First(spa->value), kSpaSize, spaSize)) {
      ok = false;
    } else if (*spaSize != 0 && *spaSize < kMinSpaSize) {
      Error(s, "SPA size " + std::to_string(*spaSize) + " is less than " +
                   std::to_string(kMinSpaSize));
      ok = false;
    }
  }
  if (const OperandView* segno = transact_.segno) {
    if (!Number(s, "SEGNO", segno->value, kSegno, segments)) ok = false;
  }
  return ok;
}

void Extractor::AlreadyDefined(const StatementView& s, const char* what, const Name8& name,
                               int first) {
  Error(s, what + std::string(name.view()) + " is already defined on line " +
               std::to_string(first) + "; left out");
}

void Extractor::PutNumbers(char* entry, int limit, int spaSize, int segments) {
  columns::PutNumber(entry, columns::kLimit, limit);
  columns::PutNumber(entry, columns::kSpa, spaSize);
  columns::PutNumber(entry, columns::kSegments, segments);
}

// The batch program's entry goes when its transaction is left out.
void Extractor::FailBatch() {
  if (!app_ || !app_->batchEntry) return;
  app_->batchEntry = false;
  ++rejected_;
}

std::vector<Transaction> ExtractFromSource(std::string_view source,
                                           std::vector<Problem>* problems) {
  std::vector<Transaction> transactions;
  Extractor extractor(
      [&](Problem&& p) { problems->push_back(std::move(p)); },
      [&](const char* line) {
        transactions.push_back(TransactionFromLine(std::string_view(line, kLineWidth)));
      },
      source.size());
  macro::SourceReader reader(
      macro::ReadOptions{}, [&](const StatementView& s) { extractor.Statement(s); },
      [&](macro::Diagnostic&& d) { extractor.Diagnostic(std::move(d)); });
  reader.Feed(source);
  reader.Finish();
  extractor.Finish();
  return transactions;
}

Result ExtractTransactions(const std::string& stage1Path, const std::string& transactionPath,
                           Log& log, const macro::ReadOptions& read) {
  Result result;
  LogHeading(log, "stage 1 transaction extract");
  log.Write("  stage 1 file: " + stage1Path);
  log.Write("  transaction file: " + transactionPath);
  ProblemLog problems(log, stage1Path);

  auto fail = [&](const std::string& message) {
    problems.Add(Problem{0, true, message, {}});
    problems.Finish();
    result.ok = false;
    result.completed = false;
    result.counts.extracted = 0;
    LogCounts(log, result.counts, false);
    LogOutcome(log, false);
    return result;
  };

  std::string error;
  TransactionFileWriter writer;
  if (!writer.Open(transactionPath, &error)) return fail(error);
  struct stat deck {};
  const std::size_t deckSize =
      ::stat(stage1Path.c_str(), &deck) == 0 ? static_cast<std::size_t>(deck.st_size) : 0;
  Extractor extractor(
      [&](Problem&& p) {
        if (p.error) result.ok = false;
        problems.Add(std::move(p));
      },
      [&](const char* line) { writer.Add(line); }, deckSize);
  const bool readAll = macro::ForEachStatementInFile(
      stage1Path, read,
      [&](const StatementView& s) { extractor.Statement(s); },
      [&](macro::Diagnostic&& d) { extractor.Diagnostic(std::move(d)); }, &error);
  if (!readAll) {
    writer.Abandon();
    return fail(error);
  }
  extractor.Finish();
  result.counts.extracted = extractor.Extracted();
  result.counts.rejected = extractor.Rejected();
  // An extract that found no transaction leaves the file as it was.
  if (result.counts.extracted == 0) {
    writer.Abandon();
    problems.Add(Problem{0, true,
                         "no transactions were extracted; the transaction file is left as it was",
                         {}});
    problems.Finish();
    result.ok = false;
    LogCounts(log, result.counts, false);
    LogOutcome(log, false);
    return result;
  }
  if (!writer.Commit(&error)) return fail(error);
  problems.Finish();
  LogCounts(log, result.counts, false);
  LogOutcome(log, result.ok);
  return result;
}

}  // namespace imsrt::stage1
