// extract.cpp - builds transaction entries from the APPLCTN and TRANSACT statements of
// IMS stage 1 system definition source.
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "macro_source.h"
#include "stage1.h"
#include "stage1_internal.h"

namespace imsrt::stage1 {

namespace {

using macro::Statement;

// Stage 1 macros (and assembler statements) that carry no transactions; they are passed
// over. Any other operation is reported, as it is most likely a mistyped macro.
const std::unordered_set<std::string>& KnownOperations() {
  static const std::unordered_set<std::string> known = {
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

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// EBCDIC from a mainframe: fixed 80-byte records, no line ends, EBCDIC blanks (0x40).
bool LooksLikeEbcdic(std::string_view source) {
  if (source.empty() || source.size() % 80 != 0) return false;
  std::string_view head = source.substr(0, std::min<std::size_t>(source.size(), 8000));
  if (head.find('\n') != std::string_view::npos) return false;
  auto blanks40 = std::count(head.begin(), head.end(), '\x40');
  auto blanks20 = std::count(head.begin(), head.end(), ' ');
  return blanks40 > blanks20;
}

// An operand value as it stands in the operand text: a word (for a quoted string, the text
// between its quotes, doubled quotes as written), or a list of the `count` values that
// start at `first` in the statement's table of list items.
struct ValueView {
  std::string_view text;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  bool isList = false;
  bool quoted = false;

  bool empty() const { return !isList && text.empty(); }
};

struct OperandView {
  std::string_view keyword;  // as written; empty for a positional operand
  ValueView value;
};

// Characters a keyword starts with (letters, @ # $ _) and those it goes on with (digits
// too); and those that end or change the scan of an operand word: , ( ) and the quote.
struct CharClasses {
  bool start[256] = {};
  bool part[256] = {};
  bool stop[256] = {};
  constexpr CharClasses() {
    for (int c = 0; c < 256; ++c) {
      start[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c == '#' ||
                 c == '$' || c == '_';
      part[c] = start[c] || (c >= '0' && c <= '9');
      stop[c] = c == ',' || c == '(' || c == ')' || c == '\'';
    }
  }
};
constexpr CharClasses kChars;

bool IsNameStart(char c) { return kChars.start[static_cast<unsigned char>(c)]; }
bool IsNameChar(char c) { return kChars.part[static_cast<unsigned char>(c)]; }

// True when `written` is `upper` in any case.
bool SameKeyword(std::string_view written, std::string_view upper) {
  if (written.size() != upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    char c = written[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// The operands of one statement, split and parsed the way the macro reader does, pointing
// into the operand text instead of copying it. The storage is used again from statement to
// statement.
class Operands {
 public:
  void Parse(std::string_view text) {
    text_ = text;
    pos_ = 0;
    count_ = 0;
    items_.clear();
    if (text_.empty()) return;
    while (true) {
      if (count_ == operands_.size()) operands_.emplace_back();
      OperandView& operand = operands_[count_++];
      operand.keyword = {};
      std::size_t nameEnd = pos_;
      if (nameEnd < text_.size() && IsNameStart(text_[nameEnd])) {
        while (nameEnd < text_.size() && IsNameChar(text_[nameEnd])) ++nameEnd;
        if (nameEnd < text_.size() && text_[nameEnd] == '=') {
          operand.keyword = text_.substr(pos_, nameEnd - pos_);
          pos_ = nameEnd + 1;
        }
      }
      operand.value = ParseValue();
      if (pos_ >= text_.size()) break;
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      ++pos_;  // a ')' without its '(' (reported by the reader)
      if (pos_ >= text_.size()) break;
      if (text_[pos_] == ',') ++pos_;
    }
  }

  // The first operand with this keyword (in any case), or nullptr.
  const OperandView* Find(std::string_view keyword) const {
    for (std::size_t i = 0; i < count_; ++i) {
      const OperandView& operand = operands_[i];
      if (!operand.keyword.empty() && SameKeyword(operand.keyword, keyword)) return &operand;
    }
    return nullptr;
  }

  const ValueView& Item(const ValueView& list, std::size_t i) const {
    return items_[list.first + i];
  }

 private:
  // One value up to the ',' or ')' that ends it at this level. The items of a list are
  // gathered on `stack_` and then placed together in `items_` (after those of the lists
  // inside it, which are placed as they end).
  ValueView ParseValue() {
    ValueView value;
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      value.isList = true;
      const std::size_t base = stack_.size();
      while (true) {
        stack_.push_back(ParseValue());
        if (pos_ >= text_.size()) break;
        if (text_[pos_++] == ')') break;
      }
      if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ')') {
        // Text glued to a list, e.g. "(A)B": one word.
        stack_.resize(base);
        pos_ = SkipWord(pos_);
        value.isList = false;
        value.text = text_.substr(start, pos_ - start);
        return value;
      }
      value.first = static_cast<std::uint32_t>(items_.size());
      value.count = static_cast<std::uint32_t>(stack_.size() - base);
      items_.insert(items_.end(), stack_.begin() + static_cast<std::ptrdiff_t>(base),
                    stack_.end());
      stack_.resize(base);
      return value;
    }
    pos_ = SkipWord(pos_);
    const std::string_view word = text_.substr(start, pos_ - start);
    if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'' &&
        macro::ClosingQuote(word, 0) == word.size() - 1) {
      value.quoted = true;
      value.text = word.substr(1, word.size() - 2);
    } else {
      value.text = word;
    }
    return value;
  }

  // Steps over a word: up to a ',' or ')' outside quotes and outside the word's own
  // parentheses ("A(B,C)" is one word).
  std::size_t SkipWord(std::size_t pos) const {
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    int depth = 0;
    bool quote = false;
    for (; pos < size; ++pos) {
      if (!quote) {
        // Plain characters of the word, at once.
        while (pos < size && !kChars.stop[static_cast<unsigned char>(data[pos])]) ++pos;
        if (pos == size) break;
      }
      const char c = data[pos];
      if (quote) {
        if (c == '\'') quote = false;
      } else if (c == '\'') {
        quote = true;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) break;
        --depth;
      } else if (c == ',' && depth == 0) {
        break;
      }
    }
    return pos;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<OperandView> operands_;
  std::size_t count_ = 0;
  std::vector<ValueView> items_;
  std::vector<ValueView> stack_;
};

// The text of a quoted string with each doubled quote taken as one.
std::string Unquoted(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\'' && i + 1 < text.size()) ++i;
  }
  return out;
}

// A name as the transaction file holds it: upper case, blank padded to 8 characters.
struct Name8 {
  char bytes[8];
  std::size_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};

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

// The keyword of `length` (1-8) characters at `at` with its letters in upper case, as
// eight bytes in a word (zero bytes after it), to compare with a word made by Keyword().
// Only keywords made of name characters are compared: clearing bit 0x20 makes their
// letters upper case and no digit or @ # $ _ the same as a letter.
std::uint64_t WrittenKeyword(const char* at, std::size_t length, std::size_t available) {
  std::uint64_t word = 0;
  if (available >= 8) {
    std::memcpy(&word, at, 8);
  } else {
    std::memcpy(&word, at, length);
  }
  if (length < 8) word &= (std::uint64_t{1} << (8 * length)) - 1;
  return word & 0xDFDFDFDFDFDFDFDFull;
}

constexpr std::uint64_t Keyword(std::string_view upper) {
  std::uint64_t word = 0;
  for (std::size_t i = upper.size(); i-- > 0;)
    word = word << 8 | static_cast<unsigned char>(upper[i]);
  return word;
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

// Index of the first of , ( ) ' (and = when `equals`) at or after `pos` in `data`, whose
// text is followed by at least sixteen commas (so that the search ends there at the
// latest); sixteen bytes at a time.
std::size_t NextStop(const char* data, std::size_t pos, bool equals) {
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i open = _mm_set1_epi8('(');
  const __m128i close = _mm_set1_epi8(')');
  const __m128i quote = _mm_set1_epi8('\'');
  const __m128i equal = _mm_set1_epi8(equals ? '=' : ',');
  for (;; pos += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, comma), _mm_cmpeq_epi8(x, open)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, close), _mm_cmpeq_epi8(x, quote)),
                     _mm_cmpeq_epi8(x, equal)));
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (found != 0) return pos + static_cast<std::size_t>(__builtin_ctz(found));
  }
#else
  while (!kChars.stop[static_cast<unsigned char>(data[pos])] && !(equals && data[pos] == '='))
    ++pos;
  return pos;
#endif
}

// The TRANSACT operands that make a transaction, read in one pass over the operand text,
// for the common case only: each value a plain word or a list of plain words (no quotes, no
// parentheses inside), a CODE= of valid names, and counts that fit. Anything else answers
// false, and the statement is then read the long way, which reports what is wrong.
struct QuickTransact {
  Name8 codes[16];
  std::size_t codeCount = 0;
  std::string_view items[16];  // the words of the value being read
  std::string padded_;
  int limit = 0;
  int spaSize = 0;
  int segments = 0;

  bool Read(std::string_view text) {
    constexpr std::uint64_t kCode = Keyword("CODE");
    constexpr std::uint64_t kProclim = Keyword("PROCLIM");
    constexpr std::uint64_t kSpa = Keyword("SPA");
    constexpr std::uint64_t kSegno = Keyword("SEGNO");
    codeCount = 0;
    limit = spaSize = segments = 0;
    bool haveCode = false, haveLimit = false, haveSpa = false, haveSegments = false;
    // The text with commas after it, where every search stops at the latest.
    padded_.assign(text.data(), text.size());
    padded_.append(16, ',');
    const char* const data = padded_.data();
    const std::size_t size = text.size();
    text = std::string_view(data, size);
    std::size_t pos = 0;
    while (pos < size) {
      // KEYWORD= or a positional value. Only the keywords looked for count, and they are
      // letters: text before an '=' that is no such keyword is passed over with its value,
      // which ends where it would end as a positional value too.
      std::uint64_t keyword = 0;
      const std::size_t equal = NextStop(data, pos, true);
      if (equal < size && data[equal] == '=') {
        if (equal - pos <= 8 && equal > pos) {
          keyword = WrittenKeyword(data + pos, equal - pos, size - pos);
        }
        pos = equal + 1;
      }
      // The value: a word, or a list of words, up to the ',' after it.
      std::size_t itemCount = 0;
      bool list = false;
      if (pos < size && data[pos] == '(') {
        list = true;
        ++pos;
        while (true) {
          const std::size_t start = pos;
          pos = NextStop(data, pos, false);
          if (pos == size || data[pos] == '(' || data[pos] == '\'') return false;
          if (itemCount == 16) return false;
          items[itemCount++] = text.substr(start, pos - start);
          if (data[pos++] == ')') break;
        }
        if (pos < size && data[pos] != ',') return false;
      } else {
        const std::size_t start = pos;
        pos = NextStop(data, pos, false);
        if (pos < size && data[pos] != ',') return false;
        items[itemCount++] = text.substr(start, pos - start);
      }
      if (pos < size) ++pos;  // the ','

      if (keyword == 0) continue;
      if (!haveCode && keyword == kCode) {
        haveCode = true;
        for (std::size_t i = 0; i < itemCount; ++i) {
          if (items[i].empty()) continue;
          if (!PackName(items[i], &codes[codeCount])) return false;
          ++codeCount;
        }
      } else if (!haveLimit && keyword == kProclim) {
        haveLimit = true;
        if (!ParseCount(items[0], 4, &limit)) return false;
      } else if (!haveSpa && keyword == kSpa) {
        haveSpa = true;
        if (!ParseCount(items[0], 5, &spaSize)) return false;
      } else if (!haveSegments && keyword == kSegno) {
        haveSegments = true;
        if (list || !ParseCount(items[0], 5, &segments)) return false;
      }
    }
    return codeCount > 0;
  }
};

class Extractor {
 public:
  Extractor(std::vector<Problem>* problems, std::size_t sourceSize)
      : problems_(problems), names_(sourceSize / 120) {}

  // Reads the transactions of `source`; they are then taken with Transactions() or, as the
  // lines of a transaction file, with TakeFileContent().
  void Run(std::string_view source) {
    if (source.find_first_not_of(" \t\r\n") == std::string_view::npos) {
      problems_->push_back(Problem{0, true, "the stage 1 file is empty", {}});
      return;
    }
    macro::ReadOptions options;
    if (LooksLikeEbcdic(source)) options.encoding = macro::Encoding::Ibm1047;
    std::vector<macro::Diagnostic> diagnostics;
    bool anyApplication = false;
    bool anyStatement = false;
    lines_.reserve(source.size() / 120 * kSlotWidth);
    live_.reserve(source.size() / 120);
    macro::ForEachStatementText(source, options, &diagnostics,
                                [&](Statement& s, std::string_view operandText) {
      anyStatement = true;
      const std::string_view op = s.op;
      if (op == "APPLCTN") {
        anyApplication = true;
        Scan(operandText);
        Application(s);
      } else if (op == "TRANSACT") {
        if (s.ok && app_ && app_->valid && quick_.Read(operandText)) {
          Keep(s, quick_.codes, quick_.codeCount, quick_.limit, quick_.spaSize, quick_.segments);
        } else {
          Scan(operandText);
          Transact(s);
        }
      } else if (!s.op.empty() && KnownOperations().count(s.op) == 0) {
        Error(s.line, "unknown macro " + s.op + "; passed over", s.text);
      }
    });
    // The reader's diagnostics first, then what was found in the statements, by line.
    std::vector<Problem> found;
    found.swap(extracted_);
    for (const macro::Diagnostic& d : diagnostics) {
      extracted_.push_back(Problem{d.line, d.severity == macro::Severity::Error, d.message,
                                   d.statement});
    }
    extracted_.insert(extracted_.end(), found.begin(), found.end());
    EndApplication();
    if (!anyApplication && anyStatement) {
      extracted_.push_back(
          Problem{0, false, "the file has no APPLCTN statement, so no transactions", {}});
    }
    std::stable_sort(extracted_.begin(), extracted_.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    problems_->insert(problems_->end(), extracted_.begin(), extracted_.end());
    // The transactions left in, in place.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < live_.size(); ++i) {
      if (!live_[i]) continue;
      if (kept != i) std::memmove(&lines_[kept * kSlotWidth], &lines_[i * kSlotWidth], kSlotWidth);
      ++kept;
    }
    lines_.resize(kept * kSlotWidth);
    live_.clear();
  }

  std::size_t Count() const { return lines_.size() / kSlotWidth; }

  std::vector<Transaction> Transactions() const {
    std::vector<Transaction> out;
    out.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i)
      out.push_back(TransactionFromLine(std::string_view(&lines_[i * kSlotWidth], kLineWidth)));
    return out;
  }

  // The transaction file: one line per transaction, as WriteTransactionFile writes it.
  std::string TakeFileContent() { return std::move(lines_); }

  int Rejected() const { return rejected_; }

 private:
  struct App {
    int line = 0;
    bool valid = false;
    bool batch = false;
    Name8 psb;
    // The application's transactions as file lines: this one with the name and the numbers
    // of each transaction put in.
    char entry[kLineWidth];
    std::size_t slot = 0;  // the batch program's record
    bool hasTransaction = false;
  };

  // The operands of the statement being read.
  void Scan(std::string_view operandText) { operands_.Parse(operandText); }

  const OperandView* Find(std::string_view keyword) const { return operands_.Find(keyword); }

  void Error(int line, std::string message, const std::string& statement) {
    extracted_.push_back(Problem{line, true, std::move(message), statement});
  }

  // A name operand: a word of at most 8 characters.
  bool Name(const Statement& s, std::string_view keyword, const ValueView& v, Name8* out) {
    if (v.isList || v.quoted) {
      Error(s.line, std::string(keyword) + "= must be a name", s.text);
      return false;
    }
    if (PackName(v.text, out)) return true;
    const std::string name = Upper(std::string(v.text));
    if (name.size() > 8) {
      Error(s.line, std::string(keyword) + "=" + name + ": the name is longer than 8 characters",
            s.text);
    } else {
      Error(s.line, std::string(keyword) + "=" + name + " is not a valid name", s.text);
    }
    return false;
  }

  // A count: not given (0, IMS's default), or digits that fit `width` digits.
  bool Number(const Statement& s, const char* what, const ValueView& v, int width, int* out) {
    if (v.isList || v.quoted) {
      Error(s.line, std::string(what) + " must be a number", s.text);
      return false;
    }
    if (ParseCount(v.text, static_cast<std::size_t>(width), out)) return true;
    bool digitsOnly = true;
    for (char c : v.text) digitsOnly = digitsOnly && c >= '0' && c <= '9';
    if (!digitsOnly) {
      Error(s.line, std::string(what) + " '" + std::string(v.text) + "' is not a number", s.text);
    } else {
      Error(s.line,
            std::string(what) + " " + std::string(v.text) + " does not fit its field of " +
                std::to_string(width) + " digits",
            s.text);
    }
    return false;
  }

  // The first value of an operand that may be a list: "X" or "(X,...)".
  const ValueView& First(const ValueView& v) const {
    static const ValueView kEmpty;
    if (!v.isList) return v;
    return v.count == 0 ? kEmpty : operands_.Item(v, 0);
  }

  void Application(const Statement& s) {
    EndApplication();
    app_ = App{};
    app_->line = s.line;
    if (!s.ok) return;  // the reader reported it; its transactions are left out

    const OperandView* psb = Find("PSB");
    const OperandView* gpsb = Find("GPSB");
    if (psb && gpsb) {
      Error(s.line, "APPLCTN has both PSB= and GPSB=", s.text);
      return;
    }
    if (!psb && !gpsb) {
      Error(s.line, "APPLCTN has neither PSB= nor GPSB=", s.text);
      return;
    }
    const OperandView& named = psb ? *psb : *gpsb;
    if (!Name(s, psb ? "PSB" : "GPSB", named.value, &app_->psb)) return;

    std::string type = "TP";
    if (const OperandView* pgmtype = Find("PGMTYPE")) {
      const ValueView& first = First(pgmtype->value);
      if (first.isList) {
        Error(s.line, "PGMTYPE= must be TP or BATCH", s.text);
        return;
      }
      if (!first.text.empty()) {
        type = Upper(first.quoted ? Unquoted(first.text) : std::string(first.text));
      }
    }
    if (type != "TP" && type != "BATCH") {
      Error(s.line, "PGMTYPE=" + type + " is neither TP nor BATCH", s.text);
      return;
    }
    app_->batch = type == "BATCH";
    app_->valid = true;
    // The program is named after its PSB; counts not given are 0.
    char* entry = app_->entry;
    std::memset(entry, ' ', kLineWidth);
    std::memcpy(entry + columns::kType.offset, app_->batch ? "BMP" : "MPP", 3);
    std::memcpy(entry + columns::kPsb.offset, app_->psb.bytes, 8);
    std::memcpy(entry + columns::kProgram.offset, app_->psb.bytes, 8);
    PutNumbers(entry, 0, 0, 0);
    if (app_->batch) {
      app_->slot = live_.size();
      AddSlot(entry);
      int first = 0;
      if (!names_.Insert(app_->psb.view(), kRecordKey, s.line, &first)) {
        Error(s.line, "program " + std::string(app_->psb.view()) + " is already defined on line " +
                          std::to_string(first) + "; left out",
              s.text);
        live_.back() = 0;
        app_->valid = false;
      }
    }
  }

  void EndApplication() { app_.reset(); }

  void Transact(const Statement& s) {
    // The codes that are valid names; a code that is not is reported and left out alone.
    std::vector<Name8>& codes = codes_;
    codes.clear();
    int badCodes = 0;
    bool firstBad = false;
    const OperandView* code = Find("CODE");
    if (!code) {
      if (s.ok) Error(s.line, "TRANSACT has no CODE=", s.text);
      badCodes = 1;
    } else {
      const ValueView& value = code->value;
      const bool list = value.isList;
      const std::size_t count = list ? value.count : 1;
      for (std::size_t i = 0; i < count; ++i) {
        const ValueView* v = list ? &operands_.Item(value, i) : &value;
        if (v->empty()) continue;
        if (!s.ok) {
          ++badCodes;  // the reader reported the statement
        } else if (Name(s, "CODE", *v, &name_)) {
          codes.push_back(name_);
        } else {
          if (codes.empty()) firstBad = true;
          ++badCodes;
        }
      }
      if (codes.empty() && badCodes == 0) {
        Error(s.line, "TRANSACT CODE= names no transaction", s.text);
        badCodes = 1;
      }
    }
    int leftOut = static_cast<int>(codes.size()) + badCodes;

    if (!app_) {
      Error(s.line, "TRANSACT without an APPLCTN before it; left out", s.text);
      rejected_ += leftOut;
      return;
    }
    if (!app_->valid) {
      if (s.ok) {
        Error(s.line,
              "TRANSACT belongs to the APPLCTN on line " + std::to_string(app_->line) +
                  ", which has errors; left out",
              s.text);
      }
      rejected_ += leftOut;
      return;
    }
    if (!app_->batch) rejected_ += badCodes;
    if (codes.empty() || (app_->batch && firstBad)) {
      FailBatch();
      return;
    }
    leftOut = static_cast<int>(codes.size());

    int limit = 0;
    int spaSize = 0;
    int segments = 0;
    bool numbersOk = true;
    if (const OperandView* proclim = Find("PROCLIM")) {
      numbersOk &= Number(s, "PROCLIM count", First(proclim->value), 4, &limit);
    }
    if (const OperandView* spa = Find("SPA")) {
      numbersOk &= Number(s, "SPA size", First(spa->value), 5, &spaSize);
    }
    if (const OperandView* segno = Find("SEGNO")) {
      numbersOk &= Number(s, "SEGNO", segno->value, 5, &segments);
    }
    if (!numbersOk) {
      if (app_->batch) {
        FailBatch();
      } else {
        rejected_ += leftOut;
      }
      return;
    }
    Keep(s, codes.data(), codes.size(), limit, spaSize, segments);
  }

  // Keeps the transactions of a TRANSACT of the current application, whose codes are valid
  // names and whose counts fit: each code not used before is a transaction, or for a batch
  // application its first code names the program's entry.
  void Keep(const Statement& s, const Name8* codes, std::size_t count, int limit, int spaSize,
            int segments) {
    if (app_->batch) {
      // A batch program is one entry, named by its first transaction code.
      if (app_->hasTransaction) return;
      app_->hasTransaction = true;
      const Name8& code = codes[0];
      int* seen = names_.Lines(code.bytes);
      if (seen[kCode] != 0) {
        AlreadyDefined(s, "transaction code ", code, seen[kCode]);
        FailBatch();
        return;
      }
      seen[kCode] = s.line;
      char* entry = &lines_[app_->slot * kSlotWidth];
      std::memcpy(entry + columns::kName.offset, code.bytes, 8);
      PutNumbers(entry, limit, spaSize, segments);
      return;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const Name8& code = codes[i];
      // A transaction is keyed by its name: both must be new.
      int* seen = names_.Lines(code.bytes);
      if (seen[kCode] != 0) {
        AlreadyDefined(s, "transaction code ", code, seen[kCode]);
        ++rejected_;
        continue;
      }
      seen[kCode] = s.line;
      if (seen[kRecordKey] != 0) {
        AlreadyDefined(s, "transaction ", code, seen[kRecordKey]);
        ++rejected_;
        continue;
      }
      seen[kRecordKey] = s.line;
      char* entry = AddSlot(app_->entry);
      std::memcpy(entry + columns::kName.offset, code.bytes, 8);
      PutNumbers(entry, limit, spaSize, segments);
    }
  }

  void AlreadyDefined(const Statement& s, const char* what, const Name8& name, int first) {
    Error(s.line,
          what + std::string(name.view()) + " is already defined on line " +
              std::to_string(first) + "; left out",
          s.text);
  }

  static void PutNumbers(char* entry, int limit, int spaSize, int segments) {
    columns::PutNumber(entry, columns::kLimit, limit);
    columns::PutNumber(entry, columns::kSpa, spaSize);
    columns::PutNumber(entry, columns::kSegments, segments);
  }

  // The batch program's entry goes when its transaction is left out.
  void FailBatch() {
    if (!app_ || !app_->batch || app_->hasTransaction) return;
    app_->hasTransaction = true;
    if (live_[app_->slot]) {
      live_[app_->slot] = 0;
      ++rejected_;
    }
  }

  std::vector<Problem>* problems_;
  std::vector<Problem> extracted_;  // this run's problems until they are handed over
  std::optional<App> app_;
  std::vector<Name8> codes_;  // the codes of the TRANSACT being read
  Operands operands_;  // the operands of the statement being read
  QuickTransact quick_;
  Name8 name_;
  // Adds a transaction at the end as a copy of the file line `entry`; returns its line.
  char* AddSlot(const char* entry) {
    lines_.append(entry, kLineWidth);
    lines_ += '\n';
    live_.push_back(1);
    return &lines_[lines_.size() - kSlotWidth];
  }

  // The transactions in source order, each as its line of the transaction file.
  static constexpr std::size_t kSlotWidth = kLineWidth + 1;
  std::string lines_;
  std::vector<char> live_;  // per slot: 0 when the transaction was left out
  // Record keys (kRecordKey) and transaction codes (kCode), each with the line that took it;
  // a transaction's code and key are mostly the same name, found in one look-up's reach.
  static constexpr unsigned kRecordKey = 0;
  static constexpr unsigned kCode = 1;
  NameLines names_;
  int rejected_ = 0;
};

}  // namespace

std::vector<Transaction> ExtractFromSource(std::string_view source,
                                           std::vector<Problem>* problems) {
  Extractor extractor(problems, source.size());
  extractor.Run(source);
  return extractor.Transactions();
}

Result ExtractTransactions(const std::string& stage1Path, const std::string& transactionPath,
                           Log& log) {
  Result result;
  LogHeading(log, "stage 1 transaction extract");
  log.Write("  stage 1 file: " + stage1Path);
  log.Write("  transaction file: " + transactionPath);

  FileContent source;
  std::string error;
  if (!ReadWholeFile(stage1Path, &source, &error)) {
    LogProblem(log, Problem{0, true, error, {}});
    result.ok = false;
    result.completed = false;
    LogCounts(log, result.counts, false);
    LogOutcome(log, false);
    return result;
  }
  std::vector<Problem> problems;
  Extractor extractor(&problems, source.size);
  extractor.Run(source.view());
  for (const Problem& p : problems) {
    LogProblem(log, p);
    if (p.error) result.ok = false;
  }
  result.counts.extracted = static_cast<int>(extractor.Count());
  result.counts.rejected = extractor.Rejected();
  // The extractor holds the transactions as the file's lines already.
  if (!WriteWholeFile(transactionPath, extractor.TakeFileContent(), &error)) {
    LogProblem(log, Problem{0, true, error, {}});
    result.ok = false;
    result.completed = false;
    result.counts.extracted = 0;
  }
  LogCounts(log, result.counts, false);
  LogOutcome(log, result.ok);
  return result;
}

}  // namespace imsrt::stage1
