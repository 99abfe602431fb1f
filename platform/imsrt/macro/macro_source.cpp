// macro_source.cpp - splits assembler macro source into statements and parses their operands.
#include "macro_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ibm1047.h"

namespace imsrt::macro {

std::size_t ClosingQuote(std::string_view word, std::size_t open) {
  for (std::size_t i = open + 1; i < word.size(); ++i) {
    if (word[i] != '\'') continue;
    if (i + 1 < word.size() && word[i + 1] == '\'') {
      ++i;
      continue;
    }
    return i;
  }
  return std::string_view::npos;
}

namespace {

constexpr std::size_t kRecordLength = 80;
constexpr std::size_t kStatementColumns = 71;  // columns 1-71 hold the statement
constexpr std::size_t kContinueColumn = 71;    // index of column 72
constexpr std::size_t kResumeColumn = 15;      // continued text resumes in column 16
constexpr int kMaxBinaryReports = 10;
// Tabs can move text at most this far; beyond it nothing can reach column 80.
constexpr std::size_t kLongestUsefulLine = kRecordLength * 8;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view TrimRight(std::string_view s) {
  // Card images end in long runs of blanks: step over them eight at a time.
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

#if defined(__SSE2__)
__m128i Load16(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

// One bit per byte of `x` below 0x20 or equal to 0x7F (a tab, a line end, binary).
unsigned OddBytes(__m128i x) {
  // x >= 0x20 (unsigned) exactly where max(x, 0x20) == x
  const __m128i text = _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(0x20)), x);
  const __m128i odd = _mm_or_si128(_mm_andnot_si128(text, _mm_set1_epi8(-1)),
                                   _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F)));
  return static_cast<unsigned>(_mm_movemask_epi8(odd));
}

// One bit per byte of `x` equal to `c`.
unsigned Matches(__m128i x, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))));
}

std::size_t LowestBit(unsigned bits) { return static_cast<std::size_t>(__builtin_ctz(bits)); }
#endif

// True when one of the `size` bytes is a tab or binary (IsBinary). ASCII lines are checked
// sixteen or eight bytes at a time: a byte below 0x20 or equal to 0x7F.
bool HasOddByte(const unsigned char* bytes, std::size_t size, bool ebcdic) {
  std::size_t i = 0;
  if (!ebcdic) {
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
      if (OddBytes(Load16(bytes + i)) != 0) return true;
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      const std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHigh;
      const std::uint64_t del = word ^ (kOnes * 0x7F);
      const std::uint64_t is7f = (del - kOnes) & ~del & kHigh;
      if ((below20 | is7f) != 0) return true;
    }
  }
  for (; i < size; ++i) {
    if (bytes[i] < 0x20 || IsBinary(bytes[i], ebcdic)) return true;
  }
  return false;
}

// Index of the first `a` or `b` in `text` at or after `from`, or npos. Statements and
// their lines are short, where a search inline beats a call.
std::size_t FindEither(std::string_view text, char a, char b, std::size_t from) {
  std::size_t i = from;
#if defined(__SSE2__)
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i x = Load16(text.data() + i);
    const unsigned found = Matches(x, a) | Matches(x, b);
    if (found != 0) return i + LowestBit(found);
  }
#endif
  for (; i < text.size(); ++i) {
    if (text[i] == a || text[i] == b) return i;
  }
  return std::string_view::npos;
}

std::size_t FindByte(std::string_view text, char c, std::size_t from) {
  return FindEither(text, c, c, from);
}

// Index of the '\n' that ends the line starting at `from`, or npos. `*plain` tells whether
// the line before it (a '\r' just before the '\n' aside) holds no tab or binary byte: the
// search for the line end and that check are one pass over the line.
std::size_t LineEnd(std::string_view text, std::size_t from, bool* plain) {
  std::size_t i = from;
#if defined(__SSE2__)
  for (; i + 16 <= text.size(); i += 16) {
    const unsigned odd = OddBytes(Load16(text.data() + i));
    if (odd == 0) continue;
    const std::size_t at = i + LowestBit(odd);
    if (text[at] == '\n') {
      *plain = true;
      return at;
    }
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      *plain = true;
      return at + 1;
    }
    *plain = false;
    return FindByte(text, '\n', at);
  }
#endif
  *plain = false;
  return FindByte(text, '\n', i);
}

// Index of the first character other than a blank at or after `from`, or the size.
std::size_t SkipBlanks(std::string_view text, std::size_t from) {
  std::size_t i = from;
#if defined(__SSE2__)
  for (; i + 16 <= text.size(); i += 16) {
    const unsigned other = ~Matches(Load16(text.data() + i), ' ') & 0xFFFFu;
    if (other != 0) return i + LowestBit(other);
  }
#endif
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// `text` upper-cased into `out`.
void AssignUpper(std::string& out, std::string_view text) {
  out.resize(text.size());
  char* to = out.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    to[i] = static_cast<unsigned char>(c - 'a') < 26 ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

// A set of characters, looked up by byte.
struct CharacterSet {
  bool has[256] = {};
  constexpr explicit CharacterSet(std::string_view characters) {
    for (char c : characters) has[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};

// Characters that end or change the scan of an operand word: , ( ) and the quote.
constexpr CharacterSet kWordStops(",()'");

bool IsWordStop(char c) { return kWordStops(c); }

// Characters a name starts with (letters, @ # $ _) and those it goes on with (digits too).
struct NameClasses {
  bool start[256] = {};
  bool part[256] = {};
  constexpr NameClasses() {
    for (int c = 0; c < 256; ++c) {
      start[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c == '#' ||
                 c == '$' || c == '_';
      part[c] = start[c] || (c >= '0' && c <= '9');
    }
  }
};
constexpr NameClasses kNameClasses;

bool IsNameStart(char c) { return kNameClasses.start[static_cast<unsigned char>(c)]; }
bool IsNameChar(char c) { return kNameClasses.part[static_cast<unsigned char>(c)]; }

// Assembler statements that only shape the listing.
bool IsNoise(std::string_view op) {
  return op == "TITLE" || op == "PRINT" || op == "SPACE" || op == "EJECT";
}

// Characters that only operands hold: = ( ' and the comma.
constexpr CharacterSet kOperandCharacters("=(',");

// A word that cannot be an operation: operands written where the operation belongs.
bool LooksLikeOperands(std::string_view word) {
  bool found = false;
  for (char c : word) found |= kOperandCharacters(c);
  return found;
}

// ---------------------------------------------------------------------------------------
// Operand parsing over the joined operand text (no blanks outside quotes).

class OperandParser {
 public:
  // `spare` keeps operands left over from earlier statements, so that their storage is
  // used again when a later statement has more operands.
  OperandParser(std::string_view text, std::vector<Operand>& spare) : text_(text), spare_(spare) {}

  // Parses into `operands`, reusing the elements (and their storage) already there.
  void Parse(std::vector<Operand>& operands) {
    std::size_t count = 0;
    while (!text_.empty()) {
      if (count == operands.size()) {
        if (spare_.empty()) {
          operands.emplace_back();
        } else {
          operands.push_back(std::move(spare_.back()));
          spare_.pop_back();
        }
      }
      Operand& operand = operands[count++];
      operand.keyword.clear();
      std::size_t nameEnd = pos_;
      if (nameEnd < text_.size() && IsNameStart(text_[nameEnd])) {
        while (nameEnd < text_.size() && IsNameChar(text_[nameEnd])) ++nameEnd;
        if (nameEnd < text_.size() && text_[nameEnd] == '=') {
          operand.keyword.assign(text_.data() + pos_, nameEnd - pos_);
          for (char& c : operand.keyword) c = Upper(c);
          pos_ = nameEnd + 1;
        }
      }
      ParseValue(operand.value);
      if (pos_ >= text_.size()) break;
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      // A ')' without its '(' (already reported): step over it.
      ++pos_;
      if (pos_ >= text_.size()) break;
      if (text_[pos_] == ',') ++pos_;
    }
    while (operands.size() > count) {
      spare_.push_back(std::move(operands.back()));
      operands.pop_back();
    }
  }

 private:
  // One value up to the ',' or ')' that ends it at this level, into `value` (whose storage
  // is reused).
  void ParseValue(Value& value) {
    value.text.clear();
    value.isList = false;
    value.quoted = false;
    std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      value.isList = true;
      std::size_t count = 0;
      while (true) {
        if (count == value.items.size()) value.items.emplace_back();
        ParseValue(value.items[count++]);
        if (pos_ >= text_.size()) break;  // missing ')' (already reported)
        char c = text_[pos_++];
        if (c == ')') break;
      }
      value.items.erase(value.items.begin() + static_cast<std::ptrdiff_t>(count),
                        value.items.end());
      if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ')') {
        // Text glued to a list, e.g. "(A)B": keep it as one word.
        SkipWord();
        value.items.clear();
        value.isList = false;
        value.text.assign(text_.data() + start, pos_ - start);
      }
      return;
    }
    value.items.clear();
    SkipWord();
    std::string_view word = text_.substr(start, pos_ - start);
    if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'' &&
        ClosingQuote(word, 0) == word.size() - 1) {
      value.quoted = true;
      for (std::size_t i = 1; i + 1 < word.size(); ++i) {
        value.text += word[i];
        if (word[i] == '\'') ++i;  // a doubled quote stands for one
      }
    } else {
      value.text.assign(word.data(), word.size());
    }
  }

  // Steps over a word: up to a ',' or ')' outside quotes and outside the word's own
  // parentheses ("A(B,C)" is one word).
  void SkipWord() {
    int depth = 0;
    bool quote = false;
    while (pos_ < text_.size()) {
      if (!quote) {
        // Plain characters of the word, at once.
        while (pos_ < text_.size() && !IsWordStop(text_[pos_])) ++pos_;
        if (pos_ == text_.size()) return;
      }
      char c = text_[pos_];
      if (quote) {
        if (c == '\'') quote = false;
      } else if (c == '\'') {
        quote = true;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) return;
        --depth;
      } else if (c == ',' && depth == 0) {
        return;
      }
      ++pos_;
    }
  }

  std::string_view text_;
  std::vector<Operand>& spare_;
  std::size_t pos_ = 0;
};

// True when `text` holds no quote and its parentheses match (most statements), found in
// one pass: sixteen characters at a time, stepping from parenthesis to parenthesis.
bool BalancedWithoutQuotes(std::string_view text) {
  int open = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // The sixteen characters from `at`, but for the first `skip` (looked at already).
  auto block = [&](std::size_t at, unsigned skip) {
    const __m128i x = Load16(text.data() + at);
    const unsigned keep = (0xFFFFu << skip) & 0xFFFFu;
    if ((Matches(x, '\'') & keep) != 0) return false;
    const unsigned opens = Matches(x, '(') & keep;
    unsigned parens = opens | (Matches(x, ')') & keep);
    while (parens != 0) {
      const unsigned first = parens & (0u - parens);
      open += (opens & first) != 0 ? 1 : -1;
      if (open < 0) return false;
      parens ^= first;
    }
    return true;
  };
  for (; i + 16 <= text.size(); i += 16) {
    if (!block(i, 0)) return false;
  }
  if (i < text.size() && text.size() >= 16) {
    // The rest: the last sixteen characters, without those already looked at.
    const std::size_t last = text.size() - 16;
    if (!block(last, static_cast<unsigned>(i - last))) return false;
    i = text.size();
  }
#endif
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') return false;
    open += (c == '(') - (c == ')');
    if (open < 0) return false;
  }
  return open == 0;
}

// Checks quotes and parentheses; returns the problems found (empty when none).
std::vector<std::string> CheckBalance(std::string_view text) {
  std::vector<std::string> problems;
  if (BalancedWithoutQuotes(text)) return problems;
  int depth = 0;
  bool quote = false;
  bool strayClose = false;
  for (char c : text) {
    if (quote) {
      if (c == '\'') quote = false;
    } else if (c == '\'') {
      quote = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) {
        strayClose = true;
      } else {
        --depth;
      }
    }
  }
  if (quote) {
    problems.push_back("unterminated quoted string in the operands");
    return problems;
  }
  if (strayClose) problems.push_back("unbalanced parentheses: a ')' has no matching '('");
  if (depth > 0) {
    problems.push_back("unbalanced parentheses: " + std::to_string(depth) +
                       (depth == 1 ? " '(' is not closed" : " '(' are not closed"));
  }
  return problems;
}

// ---------------------------------------------------------------------------------------
// Statement assembly, one physical line at a time.

class StatementReader {
 public:
  StatementReader(const ReadOptions& options, const std::function<void(Statement&)>& sink,
                  std::vector<Diagnostic>* diagnostics)
      : options_(options), sink_(&sink), diagnostics_(diagnostics) {}
  // Statements are handed over with their operand text, unparsed.
  StatementReader(const ReadOptions& options,
                  const std::function<void(Statement&, std::string_view)>& sink,
                  std::vector<Diagnostic>* diagnostics)
      : options_(options), textSink_(&sink), diagnostics_(diagnostics) {}

  // `raw` is one line without its line end, already in Latin-1; `plain` when it is known to
  // hold no tab and no binary byte.
  void Line(int number, std::string_view raw, bool plain = false) {
    const std::string_view cols = Columns(number, raw, plain);
    bool continues = cols[kContinueColumn] != ' ';
    std::string_view body = cols.substr(0, kStatementColumns);

    if (active_) {
      ContinuationLine(number, body, continues);
      return;
    }
    if (TrimRight(body).empty()) return;  // blank line (a stray column 72 alone too)
    if (body[0] == '*' || (body[0] == '.' && body[1] == '*')) return;
    StartLine(number, body, continues);
  }

  void End() {
    if (!active_) return;
    Report(current_.line, Severity::Error,
           "the statement is continued (column 72) but the file ends");
    current_.ok = false;
    Finish();
  }

 private:
  enum class Mode { Operands, Remarks };
  enum class Resume { FirstNonBlank, Column16 };

  // The line as 80 columns: tabs expanded, binary bytes blanked and reported. A plain line
  // of 80 columns or more is used where it is; others go through a buffer reused from line
  // to line.
  std::string_view Columns(int number, std::string_view raw, bool plain) {
    std::string& cols = cols_;
    cols.clear();
    raw = raw.substr(0, std::min(raw.size(), kLongestUsefulLine));
    // Most lines hold neither tabs nor binary bytes: one branch-free pass finds out.
    const bool ebcdic = options_.encoding == Encoding::Ibm1047;
    const std::size_t width = std::min(raw.size(), kRecordLength);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    if (plain || !HasOddByte(bytes, width, ebcdic)) {
      binaryLine_ = false;
      if (width == kRecordLength) return raw.substr(0, kRecordLength);
      cols.resize(kRecordLength);
      std::memcpy(cols.data(), raw.data(), width);
      std::memset(cols.data() + width, ' ', kRecordLength - width);
      binaryLine_ = false;
      return cols;
    }
    bool binary = false;
    std::size_t binaryColumn = 0;
    unsigned char binaryByte = 0;
    for (char ch : raw) {
      if (cols.size() >= kRecordLength) break;
      unsigned char c = static_cast<unsigned char>(ch);
      if (c == '\t') {
        std::size_t next = (cols.size() / 8 + 1) * 8;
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
        std::snprintf(message, sizeof message, "binary byte 0x%02X in column %zu",
                      binaryByte, binaryColumn);
        Report(number, Severity::Error, message);
      } else if (binaryReports_ == kMaxBinaryReports) {
        Report(number, Severity::Error,
               "more lines hold binary bytes; they are not reported one by one");
      }
      ++binaryReports_;
      if (active_) current_.ok = false;
      binaryLine_ = true;
    } else {
      binaryLine_ = false;
    }
    return cols;
  }

  void StartLine(int number, std::string_view body, bool continues) {
    // The statement's storage is reused from one statement to the next.
    current_.line = number;
    current_.label.clear();
    current_.op.clear();
    current_.ok = !binaryLine_;
    const std::string_view text = TrimRight(body);
    current_.text.assign(text.data(), text.size());
    operands_.clear();
    mode_ = Mode::Operands;
    resume_ = Resume::FirstNonBlank;
    quote_ = false;

    std::size_t i = 0;
    std::string_view label;
    if (body[0] != ' ') {
      while (i < body.size() && body[i] != ' ') ++i;
      label = body.substr(0, i);
    }
    i = SkipBlanks(body, i);
    const std::size_t opStart = i;
    i = std::min(FindByte(body, ' ', i), body.size());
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
             current_.text);
      // Skip the lines that continue it, too.
      active_ = continues;
      mode_ = Mode::Remarks;
      current_.ok = false;
      discard_ = true;
      return;
    }
    discard_ = false;
    AssignUpper(current_.label, label);
    AssignUpper(current_.op, op);
    active_ = true;
    ScanOperands(body, operandStart, continues);
    if (!continues) Finish();
  }

  void ContinuationLine(int number, std::string_view body, bool continues) {
    std::size_t start = kResumeColumn;
    // Text before column 16 (body holds 71 columns).
    std::size_t firstText = 0;
    while (firstText < kResumeColumn && body[firstText] == ' ') ++firstText;
    if (firstText < kResumeColumn) {
      Report(number, Severity::Warning,
             "continued text starts in column " + std::to_string(firstText + 1) +
                 ", not in column 16",
             std::string(TrimRight(body)));
      start = firstText;
    }
    std::string_view piece = Trim(body.substr(start));
    if (!piece.empty()) {
      current_.text += ' ';
      current_.text += piece;
    }
    if (binaryLine_) current_.ok = false;
    if (mode_ == Mode::Operands) ScanOperands(body, start, continues);
    if (!continues) {
      if (discard_) {
        active_ = false;
        return;
      }
      Finish();
    }
  }

  // Collects operand text from `start` to the blank that ends the operand field.
  void ScanOperands(std::string_view body, std::size_t start, bool continues) {
    std::size_t i = start;
    if (!quote_ && resume_ == Resume::FirstNonBlank) {
      while (i < body.size() && body[i] == ' ') ++i;
      if (i == body.size()) return;  // nothing here; operands may follow on the next line
    }
    // Copies runs of text at once: up to the quote that closes a string, or outside one up
    // to the next quote or blank.
    while (i < body.size()) {
      if (quote_) {
        const std::size_t close = FindByte(body, '\'', i);
        if (close == std::string_view::npos) {
          operands_.append(body.data() + i, body.size() - i);
          i = body.size();
          break;
        }
        operands_.append(body.data() + i, close + 1 - i);
        quote_ = false;
        i = close + 1;
        continue;
      }
      // The operand text runs to the next blank or quote.
      std::size_t stop = FindEither(body, ' ', '\'', i);
      if (stop == std::string_view::npos) stop = body.size();
      operands_.append(body.data() + i, stop - i);
      i = stop;
      if (i == body.size()) break;
      if (body[i] == '\'') {
        quote_ = true;
        operands_ += '\'';
        ++i;
        continue;
      }
      // A blank: the operand field ends; after a comma, a continued statement goes on with
      // more operands on the next line, otherwise the rest is remarks.
      if (continues && !operands_.empty() && operands_.back() == ',') {
        resume_ = Resume::FirstNonBlank;
      } else {
        mode_ = Mode::Remarks;
      }
      return;
    }
    // Operands reach column 71: the word (or quoted string) goes on in column 16.
    resume_ = Resume::Column16;
  }

  void Finish() {
    active_ = false;
    if (discard_) return;
    for (const std::string& problem : CheckBalance(operands_)) {
      Report(current_.line, Severity::Error, problem, current_.text);
      current_.ok = false;
    }
    if (!textSink_) OperandParser(operands_, spareOperands_).Parse(current_.operands);
    if (options_.skipNoise && IsNoise(current_.op)) return;
    if (textSink_) {
      (*textSink_)(current_, operands_);
    } else {
      (*sink_)(current_);
    }
  }

  void Report(int line, Severity severity, std::string message, std::string statement = {}) {
    if (!diagnostics_) return;
    diagnostics_->push_back(Diagnostic{line, severity, std::move(message), std::move(statement)});
  }

  const ReadOptions& options_;
  const std::function<void(Statement&)>* sink_ = nullptr;
  const std::function<void(Statement&, std::string_view)>* textSink_ = nullptr;
  std::vector<Diagnostic>* diagnostics_;

  bool active_ = false;   // a statement is open and its next line continues it
  bool discard_ = false;  // the open statement was rejected; its continuations are skipped
  Statement current_;
  std::string operands_;
  Mode mode_ = Mode::Operands;
  Resume resume_ = Resume::FirstNonBlank;
  bool quote_ = false;
  bool binaryLine_ = false;
  int binaryReports_ = 0;
  std::string cols_;
  std::vector<Operand> spareOperands_;
};

}  // namespace

const Operand* Statement::Find(std::string_view keyword) const {
  for (const Operand& operand : operands) {
    if (!operand.keyword.empty() && operand.keyword == keyword) return &operand;
  }
  return nullptr;
}

std::vector<const Operand*> Statement::Positional() const {
  std::vector<const Operand*> out;
  for (const Operand& operand : operands) {
    if (operand.keyword.empty()) out.push_back(&operand);
  }
  return out;
}

std::vector<Statement> ReadSource(std::string_view source, const ReadOptions& options,
                                  std::vector<Diagnostic>* diagnostics) {
  std::vector<Statement> statements;
  ForEachStatement(source, options, diagnostics,
                   [&](Statement& s) { statements.push_back(std::move(s)); });
  return statements;
}

namespace {

template <typename Sink>
void ReadLines(std::string_view source, const ReadOptions& options,
               std::vector<Diagnostic>* diagnostics, const Sink& onStatement) {
  StatementReader reader(options, onStatement, diagnostics);
  int number = 0;

  if (options.encoding == Encoding::Ibm1047) {
    for (std::size_t at = 0; at < source.size(); at += kRecordLength) {
      std::string_view record = source.substr(at, kRecordLength);
      ++number;
      if (record.size() < kRecordLength && diagnostics) {
        diagnostics->push_back(Diagnostic{
            number, Severity::Warning,
            "the last record has " + std::to_string(record.size()) + " bytes, not 80", {}});
      }
      reader.Line(number, Ibm1047ToLatin1(record));
    }
    reader.End();
    return;
  }

  if (source.size() >= 3 && source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  std::size_t at = 0;
  while (at < source.size()) {
    bool plain = false;
    std::size_t end = LineEnd(source, at, &plain);
    std::size_t next = end == std::string_view::npos ? source.size() : end + 1;
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    reader.Line(++number, line, plain);
    at = next;
  }
  reader.End();
}

}  // namespace

void ForEachStatement(std::string_view source, const ReadOptions& options,
                      std::vector<Diagnostic>* diagnostics,
                      const std::function<void(Statement&)>& onStatement) {
  ReadLines(source, options, diagnostics, onStatement);
}

void ForEachStatementText(std::string_view source, const ReadOptions& options,
                          std::vector<Diagnostic>* diagnostics,
                          const std::function<void(Statement&, std::string_view)>& onStatement) {
  ReadLines(source, options, diagnostics, onStatement);
}

bool ReadSourceFile(const std::string& path, const ReadOptions& options,
                    std::vector<Statement>* statements, std::vector<Diagnostic>* diagnostics,
                    std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string content;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  bool failed = std::ferror(file) != 0;
  int readErrno = errno;
  std::fclose(file);
  if (failed) {
    if (error) *error = "cannot read " + path + ": " + std::strerror(readErrno);
    return false;
  }
  *statements = ReadSource(content, options, diagnostics);
  return true;
}

}  // namespace imsrt::macro
