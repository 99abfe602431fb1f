// source_reader.cpp - statements out of source lines or card images, fed in pieces.
// SPDX-License-Identifier: Apache-2.0
#include "source_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "character_classes.h"
#include "ibm1047.h"

namespace imsrt::macro {

namespace {

constexpr std::size_t kRecordLength = 80;
constexpr std::size_t kStatementColumns = 71;  // columns 1-71 hold the statement
constexpr std::size_t kContinueColumn = 71;    // index of column 72
constexpr std::size_t kResumeColumn = 15;      // continued text resumes in column 16
constexpr int kMaxBinaryReports = 10;
// Tabs can move text at most this far; beyond it nothing can reach column 80.
constexpr std::size_t kLongestUsefulLine = kRecordLength * 8;
// How much of the input is looked at to recognise it.
constexpr std::size_t kHeadSize = 8192;

std::string_view TrimRight(std::string_view s) {
  // Card images end in long runs of blanks: stepped over eight at a time.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  while (s.size() >= 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + s.size() - 8, 8);
    if (word != kBlanks) break;
    s.remove_suffix(8);
  }
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimRight(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Control characters other than a tab; from EBCDIC the C1 controls (0x80-0x9F) too, which
// in an ASCII file may be the middle of a UTF-8 character in a remark.
bool IsBinary(unsigned char c, bool ebcdic) {
  return (c < 0x20 && c != '\t') || c == 0x7F || (ebcdic && c >= 0x80 && c <= 0x9F);
}

// True when one of the columns 1-72 at `cols` is a tab or binary (IsBinary): eight bytes at a
// time, each below 0x20, equal to 0x7F or (from EBCDIC) 0x80-0x9F. What the sequence columns
// hold is never read.
bool HasOddByte(const char* cols, bool ebcdic) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::uint64_t odd = 0;
  std::uint64_t c1 = 0;
  for (std::size_t i = 0; i < kContinueColumn + 1; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, cols + i, 8);
    const std::uint64_t del = word ^ (kOnes * 0x7F);
    odd |= ((word - kOnes * 0x20) & ~word) | ((del - kOnes) & ~del);
    c1 |= word & ~(word << 1) & ~(word << 2);  // 100xxxxx
  }
  if (ebcdic) odd |= c1;
  return (odd & kHigh) != 0;
}

// Index of the first blank or quote at or after `from`, or the size: eight bytes at a time
// (a byte equal to either makes its high bit show), the last few one by one.
std::size_t FindBlankOrQuote(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  for (; from + 8 <= text.size(); from += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + from, 8);
    const std::uint64_t blank = word ^ (kOnes * ' ');
    const std::uint64_t quote = word ^ (kOnes * '\'');
    const std::uint64_t found = ((blank - kOnes) & ~blank) | ((quote - kOnes) & ~quote);
    if ((found & kHigh) != 0) return from + static_cast<std::size_t>(__builtin_ctzll(found & kHigh)) / 8;
  }
  while (from < text.size() && !chars::kBlankOrQuote(text[from])) ++from;
  return from;
}

std::size_t SkipBlanks(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  return from;
}

void AssignUpper(std::string& out, std::string_view text) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = chars::Upper(text[i]);
}

// Assembler statements that only shape the listing.
bool IsNoise(std::string_view op) {
  return op == "TITLE" || op == "PRINT" || op == "SPACE" || op == "EJECT";
}

// A word that cannot be an operation: operands written where the operation belongs.
bool LooksLikeOperands(std::string_view word) {
  for (char c : word) {
    if (chars::kOperandCharacters(c)) return true;
  }
  return false;
}

}  // namespace

SourceReader::SourceReader(const ReadOptions& options, StatementHandler onStatement,
                           DiagnosticHandler onDiagnostic, bool parseOperands)
    : options_(options), onStatement_(std::move(onStatement)),
      onDiagnostic_(std::move(onDiagnostic)), parseOperands_(parseOperands) {
  cols_.reserve(kRecordLength);
}

void SourceReader::Feed(std::string_view bytes) {
  if (refused_) return;
  if (mode_ == Mode::Detecting) {
    head_.append(bytes.data(), bytes.size());
    if (head_.size() < kHeadSize) return;
    Detect();
    return;
  }
  if (mode_ == Mode::Lines) {
    FeedLines(bytes);
  } else {
    FeedRecords(bytes);
  }
}

void SourceReader::Finish() {
  if (mode_ == Mode::Detecting) Detect();
  if (refused_) return;
  if (mode_ == Mode::Lines) {
    if (havePartial_) TextLine(++number_, partial_);
  } else if (havePartial_) {
    Report(number_ + 1, Severity::Warning,
           "the last record has " + std::to_string(partial_.size()) + " bytes, not 80");
    Record(partial_);
  }
  partial_.clear();
  havePartial_ = false;
  EndOfInput();
}

// Lines, ASCII card images or EBCDIC records, from the first bytes: EBCDIC and card images
// hold no ASCII line end, and EBCDIC blanks (0x40) outnumber ASCII ones. EBCDIC comes in
// 80-byte records or in lines that end in NL (0x15) or LF (0x25), as z/OS writes a file
// with line ends; the first line end within the first record's length tells which.
void SourceReader::Detect() {
  std::string head;
  head.swap(head_);
  std::string_view bytes = head;
  const bool lineEnd = bytes.substr(0, kHeadSize).find('\n') != std::string_view::npos;
  const std::string_view first = bytes.substr(0, kHeadSize);
  const bool ebcdicBlanks = std::count(first.begin(), first.end(), '\x40') > std::count(first.begin(), first.end(), ' ');
  auto ebcdicLines = [&] {
    const std::size_t end = bytes.substr(0, kRecordLength + 1).find_first_of(std::string_view("\x15\x25", 2));
    if (end == std::string_view::npos) return false;
    lineEnd_ = bytes[end];
    return true;
  };
  if (options_.encoding == Encoding::Ibm1047) {
    if (lineEnd && !ebcdicBlanks) {
      // One message, not one a line for bytes that mean nothing in EBCDIC.
      Report(0, Severity::Error,
             "the file is ASCII text (its lines end in ASCII LF and its blanks are ASCII), but the EBCDIC code page " +
                 (options_.codePage ? options_.codePage->name : std::string("IBM-1047")) +
                 " was given for it; read it without an EBCDIC encoding");
      refused_ = true;
      return;
    }
    encoding_ = Encoding::Ibm1047;
    mode_ = ebcdicLines() ? Mode::Lines : Mode::Records;
  } else if (!lineEnd && options_.encoding == Encoding::Auto && ebcdicBlanks) {
    encoding_ = Encoding::Ibm1047;
    mode_ = ebcdicLines() ? Mode::Lines : Mode::Records;
  } else {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    encoding_ = Encoding::Ascii;
    mode_ = !lineEnd && bytes.size() > kRecordLength ? Mode::Records : Mode::Lines;
  }
  if (mode_ == Mode::Lines) {
    FeedLines(bytes);
  } else {
    FeedRecords(bytes);
  }
}

void SourceReader::FeedLines(std::string_view bytes) {
  // The end of a line begun in the bytes before.
  if (havePartial_) {
    const std::size_t end = bytes.find(lineEnd_);
    const std::size_t take = end == std::string_view::npos ? bytes.size() : end;
    if (partial_.size() < kLongestUsefulLine + 1)
      partial_.append(bytes.data(), std::min(take, kLongestUsefulLine + 1 - partial_.size()));
    if (end == std::string_view::npos) return;
    TextLine(++number_, partial_);
    partial_.clear();
    havePartial_ = false;
    bytes.remove_prefix(end + 1);
  }
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), lineEnd_, bytes.size());
    if (found == nullptr) {
      partial_.assign(bytes.data(), std::min(bytes.size(), kLongestUsefulLine + 1));
      havePartial_ = true;
      return;
    }
    const std::size_t end = static_cast<const char*>(found) - bytes.data();
    TextLine(++number_, bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
}

void SourceReader::FeedRecords(std::string_view bytes) {
  if (havePartial_) {
    const std::size_t take = std::min(bytes.size(), kRecordLength - partial_.size());
    partial_.append(bytes.data(), take);
    bytes.remove_prefix(take);
    if (partial_.size() < kRecordLength) return;
    Record(partial_);
    partial_.clear();
    havePartial_ = false;
  }
  while (bytes.size() >= kRecordLength) {
    Record(bytes.substr(0, kRecordLength));
    bytes.remove_prefix(kRecordLength);
  }
  if (!bytes.empty()) {
    partial_.assign(bytes.data(), bytes.size());
    havePartial_ = true;
  }
}

void SourceReader::Record(std::string_view record) { TextLine(++number_, record); }

void SourceReader::TextLine(int number, std::string_view raw) {
  Line(number, encoding_ == Encoding::Ibm1047 ? ToLatin1(raw) : raw);
}

std::string_view SourceReader::ToLatin1(std::string_view ebcdic) {
  latin1_.resize(ebcdic.size());
  if (const CodePage* page = options_.codePage.get()) {
    for (std::size_t i = 0; i < ebcdic.size(); ++i)
      latin1_[i] = static_cast<char>(page->toLatin1[static_cast<unsigned char>(ebcdic[i])]);
  } else {
    for (std::size_t i = 0; i < ebcdic.size(); ++i)
      latin1_[i] = static_cast<char>(Ibm1047ToLatin1(static_cast<unsigned char>(ebcdic[i])));
  }
  return latin1_;
}

// `raw` is one line without its line end, in Latin-1.
void SourceReader::Line(int number, std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  if (raw.size() >= 2 && raw[0] == '/' && (raw[1] == '/' || raw[1] == '*')) {
    JclLine(number);
    return;
  }
  const std::string_view cols = Columns(number, raw);
  const bool continues = cols[kContinueColumn] != ' ';
  const std::string_view body = cols.substr(0, kStatementColumns);
  // The assembler continues a comment line too: a character in column 72 makes the next
  // line part of the comment, whatever it holds.
  if (commentContinues_) {
    commentContinues_ = false;
    // A line with text in columns 1-15 is no continuation line: a comment (a box of
    // asterisks, an edited remark) that reached column 72 by accident is not let swallow the
    // statement after it.
    if (body.substr(0, kResumeColumn).find_first_not_of(' ') == std::string_view::npos) {
      commentContinues_ = continues;
      return;
    }
    if (body[0] != '*' && !(body[0] == '.' && body[1] == '*'))
      Report(number, Severity::Warning,
             "the comment of line " + std::to_string(number - 1) +
                 " is continued (column 72), but this line is no continuation line (text in columns 1-15); "
                 "it is read as a statement",
             std::string(TrimRight(body)));
  }
  if (active_) {
    ContinuationLine(number, body, continues);
    return;
  }
  if (body[0] == '*' || (body[0] == '.' && body[1] == '*')) {
    commentContinues_ = continues;
    return;
  }
  const std::string_view text = TrimRight(body);
  if (text.empty()) return;  // blank line (a stray column 72 alone too)
  StartLine(number, body, text, continues);
}

// A deck inside its job: the JCL around it (or between its parts) is not part of it.
void SourceReader::JclLine(int number) {
  if (active_) {
    Report(line_, Severity::Error,
           "the statement is continued (column 72) but a JCL statement follows on line " +
               std::to_string(number),
           text_);
    ok_ = false;
    EndStatement();
  }
  if (!jclNoted_) {
    jclNoted_ = true;
    Report(number, Severity::Info, "JCL statements (// and /*) are passed over");
  }
}

void SourceReader::EndOfInput() {
  if (!active_) return;
  Report(line_, Severity::Error, "the statement is continued (column 72) but the file ends",
         text_);
  ok_ = false;
  EndStatement();
}

// The line as 80 columns: tabs expanded, binary bytes blanked and reported. A line of 80
// columns or more without a tab or binary byte is used where it is; others go through a
// buffer used again from line to line.
std::string_view SourceReader::Columns(int number, std::string_view raw) {
  raw = raw.substr(0, std::min(raw.size(), kLongestUsefulLine));
  const bool ebcdic = encoding_ == Encoding::Ibm1047;
  binaryLine_ = false;
  std::string& cols = cols_;
  const char* first80 = raw.data();
  if (raw.size() < kRecordLength) {
    cols.assign(raw.data(), raw.size());
    cols.resize(kRecordLength, ' ');
    first80 = cols.data();
  }
  if (!HasOddByte(first80, ebcdic)) return std::string_view(first80, kRecordLength);

  cols.clear();
  bool binary = false;
  std::size_t binaryColumn = 0;
  unsigned char binaryByte = 0;
  for (char ch : raw) {
    if (cols.size() >= kRecordLength) break;
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      const std::size_t next = (cols.size() / 8 + 1) * 8;
      cols.append(next - cols.size(), ' ');
      continue;
    }
    if (IsBinary(c, ebcdic)) {
      if (!binary) {
        binary = true;
        binaryColumn = cols.size() + 1;
        binaryByte = c;
      }
      cols.push_back(' ');
      continue;
    }
    cols.push_back(ch);
  }
  cols.resize(kRecordLength, ' ');
  if (binary) {
    if (binaryReports_ < kMaxBinaryReports) {
      char message[96];
      std::snprintf(message, sizeof message, "binary byte 0x%02X in column %zu", binaryByte,
                    binaryColumn);
      Report(number, Severity::Error, message);
    } else if (binaryReports_ == kMaxBinaryReports) {
      Report(number, Severity::Error,
             "more lines hold binary bytes; they are not reported one by one");
    }
    ++binaryReports_;
    if (active_) ok_ = false;
    binaryLine_ = true;
  }
  return cols;
}

void SourceReader::StartLine(int number, std::string_view body, std::string_view text,
                             bool continues) {
  line_ = number;
  label_.clear();
  op_.clear();
  ok_ = !binaryLine_;
  tooLong_ = false;
  text_.assign(text.data(), text.size());
  operands_.clear();
  operandMode_ = OperandMode::Operands;
  resume_ = Resume::FirstNonBlank;
  quote_ = false;
  commaOmitted_ = false;
  continuationWarned_ = false;

  std::size_t i = 0;
  std::string_view label;
  if (body[0] != ' ') {
    while (i < body.size() && body[i] != ' ') ++i;
    label = body.substr(0, i);
  }
  i = SkipBlanks(body, i);
  const std::size_t opStart = i;
  while (i < body.size() && body[i] != ' ') ++i;
  std::string_view op = body.substr(opStart, i - opStart);

  std::size_t operandStart = i;
  bool notAnOperation = op.empty() || LooksLikeOperands(op);
  if (!label.empty() && notAnOperation && !LooksLikeOperands(label)) {
    // The operation itself starts in column 1.
    operandStart = opStart;
    op = label;
    label = {};
    notAnOperation = false;
  }
  if (notAnOperation) {
    Report(number, Severity::Error,
           "'" + std::string(op.empty() ? label : op) +
               "' is not an operation; is the continuation character in column 72 of the "
               "line before missing?",
           text_);
    // Skip the lines that continue it, too.
    active_ = continues;
    operandMode_ = OperandMode::Remarks;
    ok_ = false;
    discard_ = true;
    return;
  }
  discard_ = false;
  AssignUpper(label_, label);
  AssignUpper(op_, op);
  active_ = true;
  ScanOperands(body, operandStart, continues);
  if (!continues) {
    CheckLastComma(number);
    EndStatement();
  }
}

// The assembler's suspected continuation errors (HLASM, FLAG(CONT)), severity 4, one a
// statement.
void SourceReader::ContinuationWarning(int number, const std::string& message) {
  if (continuationWarned_ || discard_) return;
  continuationWarned_ = true;
  Report(number, Severity::Warning, message, std::string(text_.substr(0, kRecordLength)));
}

// ASMA431W: the operands end with a comma, but column 72 is blank; the next line is a
// statement of its own.
void SourceReader::CheckLastComma(int number) {
  if (!quote_ && !tooLong_ && !operands_.empty() && operands_.back() == ',')
    ContinuationWarning(number, "the operands end with a comma but column 72 is blank (ASMA431W); the next line "
                                "is read as a statement of its own");
}

void SourceReader::ContinuationLine(int number, std::string_view body, bool continues) {
  // The assembler's rule (ASMA144E, severity 8): columns 1-15 of a continuation line are
  // blank; characters there are ignored and the statement is kept.
  std::size_t firstText = 0;
  while (firstText < kResumeColumn && body[firstText] == ' ') ++firstText;
  if (firstText < kResumeColumn && !discard_) {
    continuationWarned_ = true;  // one finding for the line
    Report(number, Severity::Error,
           "columns 1-15 of a continuation line must be blank (ASMA144E): text starts in "
           "column " + std::to_string(firstText + 1) + " and is ignored; is the character in column 72 of "
           "line " + std::to_string(number - 1) + " a mistake?",
           std::string(TrimRight(body)));
  }
  const bool text = !Trim(body.substr(kResumeColumn)).empty();
  if (operandMode_ == OperandMode::Operands && !quote_ && resume_ == Resume::FirstNonBlank && text &&
      body[kResumeColumn] == ' ') {
    // ASMA430W: after a comma the operands go on in column 16; text after it is a remark,
    // and the rest of the statement is passed over.
    ContinuationWarning(number, "the continuation does not start in column 16 (ASMA430W); the rest of the "
                                "statement is taken as remarks");
    operandMode_ = OperandMode::Remarks;
  } else if (operandMode_ == OperandMode::Remarks && commaOmitted_ && body[kResumeColumn] != ' ') {
    // ASMA432W: text in column 16 after operands that ended without a comma.
    ContinuationWarning(number, "the continuation starts in column 16 but the operands before it end without a "
                                "comma (ASMA432W); it is taken as remarks");
  }
  AppendText(Trim(body.substr(kResumeColumn)));
  if (binaryLine_) ok_ = false;
  if (operandMode_ == OperandMode::Operands) ScanOperands(body, kResumeColumn, continues);
  if (continues) return;
  if (discard_) {
    active_ = false;
    return;
  }
  CheckLastComma(number);
  EndStatement();
}

void SourceReader::AppendText(std::string_view piece) {
  if (piece.empty() || text_.size() > kMaxStatementLength) return;
  text_ += ' ';
  text_.append(piece.data(), piece.size());
}

void SourceReader::AppendOperands(const char* text, std::size_t size) {
  if (operands_.size() + size > kMaxStatementLength) {
    if (!tooLong_) {
      tooLong_ = true;
      ok_ = false;
      Report(line_, Severity::Error,
             "the statement is longer than " + std::to_string(kMaxStatementLength) +
                 " characters",
             text_.substr(0, kRecordLength));
    }
    operandMode_ = OperandMode::Remarks;
    return;
  }
  operands_.append(text, size);
}

// Collects operand text from `start` to the blank that ends the operand field.
void SourceReader::ScanOperands(std::string_view body, std::size_t start, bool continues) {
  std::size_t i = start;
  if (!quote_ && resume_ == Resume::FirstNonBlank) {
    i = SkipBlanks(body, i);
    if (i == body.size()) return;  // nothing here; operands may follow on the next line
  }
  // Runs of text at once: up to the quote that closes a string, or outside one up to the
  // next quote or blank.
  while (i < body.size() && operandMode_ == OperandMode::Operands) {
    if (quote_) {
      const std::size_t close = body.find('\'', i);
      if (close == std::string_view::npos) {
        AppendOperands(body.data() + i, body.size() - i);
        i = body.size();
        break;
      }
      AppendOperands(body.data() + i, close + 1 - i);
      quote_ = false;
      i = close + 1;
      continue;
    }
    const std::size_t stop = FindBlankOrQuote(body, i);
    AppendOperands(body.data() + i, stop - i);
    i = stop;
    if (i == body.size()) break;
    if (body[i] == '\'') {
      quote_ = true;
      AppendOperands("'", 1);
      ++i;
      continue;
    }
    // A blank: the operand field ends; after a comma, a continued statement goes on with
    // more operands on the next line, otherwise the rest is remarks.
    if (continues && !operands_.empty() && operands_.back() == ',') {
      resume_ = Resume::FirstNonBlank;
    } else {
      operandMode_ = OperandMode::Remarks;
      commaOmitted_ = continues;
    }
    return;
  }
  // Operands reach column 71: the word (or quoted string) goes on in column 16.
  resume_ = Resume::Column16;
}

void SourceReader::EndStatement() {
  active_ = false;
  if (discard_) return;
  StatementView view;
  view.line = line_;
  view.label = label_;
  view.op = op_;
  view.text = text_;
  view.operandText = operands_;
  view.ok = ok_;
  const bool noise = options_.skipNoise && IsNoise(op_);
  if (!parseOperands_) {
    view.noise = noise;
    onStatement_(view);
    return;
  }
  if (CompleteStatement(view, operandList_, problems_, onDiagnostic_) && !noise)
    onStatement_(view);
}

bool SourceReader::CompleteStatement(StatementView& view, OperandList& list,
                                     std::vector<std::string>& problems,
                                     const DiagnosticHandler& onDiagnostic) {
  problems.clear();
  list.Parse(view.operandText, &problems);
  for (std::string& problem : problems) {
    if (onDiagnostic) {
      onDiagnostic(Diagnostic{view.line, Severity::Error, std::move(problem), std::string(view.text)});
    }
    view.ok = false;
  }
  view.operands = &list;
  return !view.noise;
}

void SourceReader::Report(int line, Severity severity, std::string message,
                          std::string statement) {
  if (!onDiagnostic_) return;
  onDiagnostic_(Diagnostic{line, severity, std::move(message), std::move(statement)});
}

}  // namespace imsrt::macro
