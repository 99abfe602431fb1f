// control_statements.cpp - reading the test program's control statements.
//
// Column layouts are IBM's, "IMS Application Programming: DFSDDLT0 reference": control
// statements (a blank column 1 takes the type of the statement before), STATUS, OPTION,
// COMMENT (T, U), IGNORE (N, .), CALL FUNCTION (repeat count 5-8, function 10-13, SSAs from
// 16, column 72 continues, CONT), CALL DATA (K, P, format option V M P Z U, length 5-8, data
// 16-71), OPTION DATA (OPT), the special functions STAK/END and SKIP/START, COMPARE PCB
// (level 5-6, status 8-9, segment 11-18, key length 20-23, key 24-71), COMPARE DATA (L, V M P
// Z, length 5-8, DATA 10-13, data 16-71), COMPARE AIB (AIB 4-6, return code 8-11, reason code
// 13-16), PUNCH CTL (PUNC/NPUN 10-13, keywords 16-72), WTO
// (5-72), WTOR (6-72) and ABEND.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dlitest/control_statements.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace imsrt::dlitest {

namespace {

constexpr std::size_t kColumns = 80;

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t from = s.find_first_not_of(' ');
  return from == std::string::npos ? std::string() : TrimRight(s.substr(from));
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// A right-justified count (leading zeros allowed): `fallback` when blank, -2 when not a number
// in [low, high].
int Count(const std::string& field, int fallback, int low, int high) {
  const std::string digits = Trim(field);
  if (digits.empty()) return fallback;
  if (TrimRight(field).size() != field.size()) return -2;  // not right-justified
  int value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -2;
    value = value * 10 + (c - '0');
    if (value > high) return -2;
  }
  return value < low ? -2 : value;
}

// Keyword parameters separated by commas; a blank ends them.
std::vector<std::string> Keywords(const std::string& columns) {
  std::string text = Trim(columns);
  text = text.substr(0, text.find(' '));
  std::vector<std::string> keywords;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    keywords.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return keywords;
}

// The statement type: the identifier in column 1 (or columns 1-5 for CTL, WTO, WTOR and ABEND).
char TypeOf(const Card& card) {
  const std::string& t = card.text;
  if (t.compare(0, 5, "ABEND") == 0) return 'A';
  if (t.compare(0, 3, "CTL") == 0) return 'C';
  if (t.compare(0, 4, "WTOR") == 0) return 'R';
  if (t.compare(0, 4, "WTO ") == 0) return 'W';
  switch (t[0]) {
    case 'S': case 'O': case 'L': case 'E': case 'T': case 'U': case 'N': return t[0];
    case '.': return 'N';
    case ' ': return ' ';
    default: return '?';
  }
}

class Reader {
 public:
  explicit Reader(Script* script) : m_script(script) {}

  void Read(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find('\t') != std::string::npos) {
        Error(number, "a tab character: control statements are laid out in columns, write blanks");
        continue;
      }
      if (line.size() > kColumns) {
        Error(number, "longer than 80 columns");
        continue;
      }
      // A blank line is nothing, unless the statement before asked for its continuation.
      if (Blank(line) && m_expect == Expect::None) continue;
      line.resize(kColumns, ' ');
      Take(Card{number, line});
    }
    if (m_expect != Expect::None) Error(m_continuedLine, "column 72 asks for a continuation, but the file ends");
    Close();
    if (m_stack) Error(m_stack->line, "STAK has no END");
    if (m_stack) m_script->statements.push_back(std::move(*m_stack));
  }

 private:
  enum class Expect { None, Ssa, Data, Option, CompareData, CompareKey };

  void Error(int line, const std::string& message) {
    m_script->errors.push_back(m_script->path + ":" + std::to_string(line) + ": " + message);
  }

  std::vector<Statement>& Target() { return m_stack ? m_stack->stacked : m_script->statements; }

  void Close() {
    if (!m_call) return;
    Target().push_back(std::move(*m_call));
    m_call.reset();
  }

  void Push(Statement statement) {
    Close();
    Target().push_back(std::move(statement));
  }

  void Take(const Card& card) {
    if (m_skipping) {
      // Everything up to START is left out, unread.
      if ((card.Column(1) == 'L' || card.Column(1) == ' ') && card.Columns(10, 14) == "START") m_skipping = false;
      return;
    }
    if (m_expect != Expect::None) {
      Continuation(card);
      return;
    }
    char type = TypeOf(card);
    if (type == ' ') {
      if (m_previous == 0) {
        Error(card.line, "column 1 is blank and there is no statement before it to take the type of");
        return;
      }
      type = m_previous;
    }
    if (type == '?') {
      Error(card.line, std::string("unknown statement type '") + card.Column(1) +
                           "' in column 1 (S, O, L, E, T, U, N, ., CTL, WTO, WTOR or ABEND)");
      return;
    }
    // An IGNORE statement is left out whole: a blank column 1 after it takes the type before it.
    if (type == 'N') return;
    m_previous = type;
    switch (type) {
      case 'S': return StatusStatement(card);
      case 'O': return OptionStatement(card);
      case 'T': case 'U': {
        Statement s = Make(Statement::Kind::Comment, card);
        s.commentKind = type;
        s.text = TrimRight(card.Columns(2, 72));
        return Push(std::move(s));
      }
      case 'L': return CallStatement(card);
      case 'E': return CompareStatement(card);
      case 'C': return PunchStatement(card);
      case 'W': case 'R': {
        Statement s = Make(type == 'W' ? Statement::Kind::Wto : Statement::Kind::Wtor, card);
        s.text = Trim(card.Columns(type == 'W' ? 5 : 6, 72));
        return Push(std::move(s));
      }
      case 'A': return Push(Make(Statement::Kind::Abend, card));
    }
  }

  static Statement Make(Statement::Kind kind, const Card& card) {
    Statement s;
    s.kind = kind;
    s.line = card.line;
    s.cards.push_back(card);
    return s;
  }

  void Expecting(const Card& card, Expect expect) {
    m_expect = card.Column(72) != ' ' ? expect : Expect::None;
    m_continuedLine = card.line;
  }

  void Continuation(const Card& card) {
    const Expect expect = m_expect;
    m_expect = Expect::None;
    const bool cont = card.Columns(10, 13) == "CONT" && (card.Column(1) == 'L' || card.Column(1) == ' ') && Blank(card.Columns(2, 9));
    if (expect == Expect::Ssa || expect == Expect::Option) {
      if (!cont && !(expect == Expect::Ssa && (card.Column(1) == 'L' || card.Column(1) == ' ') && Blank(card.Columns(2, 15)))) {
        Error(card.line, expect == Expect::Ssa ? "column 72 of the statement before asks for another SSA: CONT in columns 10-13, or columns 2-15 blank"
                                               : "column 72 of the OPT statement before asks for CONT in columns 10-13");
        return;
      }
      if (Blank(card.Columns(16, 16)) && cont) Error(card.line, "a continuation starts in column 16, which is blank");
      m_call->cards.push_back(card);
      if (expect == Expect::Option) {
        m_call->optionData += card.Columns(16, 71);
      } else if (cont) {
        m_ssaRaw += card.Columns(16, 71);
        m_call->ssas.back() = TrimRight(m_ssaRaw);
      } else {
        m_ssaRaw = card.Columns(16, 71);
        m_call->ssas.push_back(TrimRight(m_ssaRaw));
      }
      Expecting(card, expect);
      return;
    }
    if (!Blank(card.Columns(1, 15))) {
      Error(card.line, "column 72 of the statement before asks for a continuation, which leaves columns 1-15 blank");
      return;
    }
    m_call->cards.push_back(card);
    DataSegment* segment = nullptr;
    if (expect == Expect::Data) segment = &m_call->data.back();
    else if (expect == Expect::CompareData) segment = &m_call->dataCompares.back().segments.back();
    if (segment) {
      segment->data += card.Columns(16, 71);
      ++segment->statements;
    } else {
      PcbCompare& compare = m_call->pcbCompares.back();
      compare.key += card.Columns(16, 71);
    }
    Expecting(card, expect);
    if (m_expect == Expect::None) Finish(expect);
  }

  // A segment or key whose last statement has been read gets its length.
  void Finish(Expect expect) {
    if (expect == Expect::Data) Size(&m_call->data.back(), false);
    else if (expect == Expect::CompareData) Size(&m_call->dataCompares.back().segments.back(), true);
    else if (expect == Expect::CompareKey) {
      PcbCompare& compare = m_call->pcbCompares.back();
      compare.key = TrimRight(compare.key);
      compare.keyGiven = !compare.key.empty();
    }
  }

  static void Size(DataSegment* segment, bool compare) {
    // Without a length, CALL DATA is 56 bytes a statement; COMPARE DATA the bytes up to the
    // last that is not blank.
    if (segment->length >= 0) segment->data.resize(static_cast<std::size_t>(segment->length), ' ');
    else if (compare) segment->data = TrimRight(segment->data);
  }

  void StatusStatement(const Card& card) {
    Statement s = Make(Statement::Kind::Status, card);
    const char device = card.Column(2);
    if (device != ' ' && device != '1' && device != 'A') Error(card.line, "STATUS column 2 (output device) takes blank, 1 or A");
    s.deviceOnly = device == 'A';
    if (!s.deviceOnly) {
      struct Option {
        int column;
        char* value;
      } options[] = {{3, &s.print.comments}, {4, &s.print.aib}, {5, &s.print.call}, {7, &s.print.compare},
                     {9, &s.print.pcb}, {11, &s.print.segment}};
      for (const Option& o : options) {
        *o.value = card.Column(o.column);
        if (*o.value != ' ' && *o.value != '1' && *o.value != '2')
          Error(card.line, "STATUS column " + std::to_string(o.column) + " takes blank, 1 or 2");
      }
      const char time = card.Column(12);
      if (time != ' ' && time != '1' && time != '2') Error(card.line, "STATUS column 12 (timing) takes blank, 1 or 2");
      s.pcbOption = card.Column(15);
      s.pcbName = Trim(card.Columns(16, 23));
      if (s.pcbOption != ' ' && (s.pcbOption < '1' || s.pcbOption > '5'))
        Error(card.line, "STATUS column 15 (PCB selection) takes blank or 1 to 5");
      if (s.pcbOption != ' ' && s.pcbName.empty()) Error(card.line, "STATUS column 15 selects a PCB, but columns 16-23 are blank");
      if ((s.pcbOption == '3' || s.pcbOption == '4') && Count(s.pcbName, -1, 1, 9999) < 0)
        Error(card.line, "STATUS columns 16-23 need a PCB number for selection option " + std::string(1, s.pcbOption));
    }
    Push(std::move(s));
  }

  void OptionStatement(const Card& card) {
    Statement s = Make(Statement::Kind::Option, card);
    for (const std::string& keyword : Keywords(card.Columns(3, 72))) {
      const std::size_t eq = keyword.find('=');
      const std::string name = keyword.substr(0, eq), value = eq == std::string::npos ? std::string() : keyword.substr(eq + 1);
      if (name == "ABORT" && eq != std::string::npos) {
        s.abort = Count(value, -2, 0, 9999);
        if (s.abort < 0) Error(card.line, "OPTION ABORT= takes 0 to 9999");
      } else if (name == "LINECNT" && eq != std::string::npos) {
        s.lineCount = Count(value, -2, 10, 99);
        if (s.lineCount < 0) Error(card.line, "OPTION LINECNT= takes 10 to 99");
      } else if (name == "LCASE" && (value == "H" || value == "C")) {
      } else if ((name == "SNAP" && eq != std::string::npos) || name == "DUMP" || name == "NODUMP" || name == "STATCD" ||
                 name == "NOSTATCD" || name == "ABU249" || name == "NOABU249") {
        // Dumps and the end-of-job statistics call have no counterpart here.
      } else {
        Error(card.line, "OPTION keyword " + keyword + " is not one of ABORT=, LINECNT=, SNAP=, DUMP, NODUMP, LCASE=, STATCD, NOSTATCD");
      }
    }
    Push(std::move(s));
  }

  void CallStatement(const Card& card) {
    const std::string special = card.Columns(10, 15);
    const std::string function = card.Columns(10, 13);
    if (special == "STAK  ") {
      Close();
      if (m_stack) {
        Error(card.line, "STAK within a STAK (its END comes first)");
        return;
      }
      m_stack = std::make_unique<Statement>(Make(Statement::Kind::Stack, card));
      m_stack->repeat = Repeat(card);
      return;
    }
    if (special == "END   ") {
      Close();
      if (!m_stack) {
        Error(card.line, "END with no STAK before it");
        return;
      }
      m_stack->cards.push_back(card);
      Statement stack = std::move(*m_stack);
      m_stack.reset();
      m_script->statements.push_back(std::move(stack));
      return;
    }
    if (special == "SKIP  ") {
      Close();
      m_skipping = true;
      return;
    }
    if (special == "START ") return;
    if (function == "DATA") return DataStatement(card);
    if (function == "OPT ") {
      if (!m_call) {
        Error(card.line, "OPT with no CALL FUNCTION before it");
        return;
      }
      m_call->cards.push_back(card);
      m_call->optionData += card.Columns(16, 71);
      Expecting(card, Expect::Option);
      return;
    }
    if (function == "CONT") {
      Error(card.line, "CONT, but column 72 of the statement before is blank");
      return;
    }
    Close();
    Statement s = Make(Statement::Kind::Call, card);
    s.function = Blank(function) ? m_lastFunction : function;
    if (s.function.empty()) {
      Error(card.line, "columns 10-13 give no function and there is no CALL before this one to take it from");
      return;
    }
    for (char c : s.function)
      if (!(std::isupper(static_cast<unsigned char>(c)) || c == ' ')) {
        Error(card.line, "the function in columns 10-13 is not a DL/I call function: " + TrimRight(s.function));
        return;
      }
    m_lastFunction = s.function;
    s.repeat = Repeat(card);
    const std::string ssa = card.Columns(16, 71);
    if (!Blank(ssa)) s.ssas.push_back(TrimRight(ssa));
    m_ssaRaw = ssa;
    m_lastCompareData = false;
    m_call = std::make_unique<Statement>(std::move(s));
    Expecting(card, Expect::Ssa);
    if (m_expect == Expect::Ssa && m_call->ssas.empty()) Error(card.line, "column 72 asks for another SSA, but this statement has none");
  }

  int Repeat(const Card& card) {
    const int repeat = Count(card.Columns(5, 8), 1, 1, 9999);
    if (repeat < 0) Error(card.line, "the repeat count in columns 5-8 is not a number from 1 to 9999, right-justified");
    return repeat < 0 ? 1 : repeat;
  }

  // Columns 5-8 of CALL DATA and COMPARE DATA; -1 when blank.
  int Length(const Card& card, bool addK) {
    int length = Count(card.Columns(5, 8), -1, 0, 9999);
    if (length == -2) {
      Error(card.line, "the length in columns 5-8 is not a number, right-justified");
      length = -1;
    }
    if (addK) length = (length < 0 ? 0 : length) + 2500;
    return length;
  }

  void DataStatement(const Card& card) {
    if (!m_call) {
      Error(card.line, "CALL DATA with no CALL FUNCTION before it");
      return;
    }
    if (!m_call->pcbCompares.empty() || !m_call->dataCompares.empty()) {
      Error(card.line, "CALL DATA after a COMPARE: the data comes right after the CALL FUNCTION");
      return;
    }
    const char k = card.Column(2), p = card.Column(3), format = card.Column(4);
    if (k != ' ' && k != 'K') Error(card.line, "CALL DATA column 2 takes blank or K");
    if (p != ' ' && p != 'P') Error(card.line, "CALL DATA column 3 takes blank or P");
    if (std::string(" VMPZU").find(format) == std::string::npos) Error(card.line, "CALL DATA column 4 takes blank, V, M, P, Z or U");
    m_call->cards.push_back(card);
    m_call->haveData = true;
    if (p == 'P') {
      if (card.Column(72) != ' ') Error(card.line, "CALL DATA with P in column 3 is the last and cannot be continued");
      m_call->propagate = card.Columns(16, 65);
      return;
    }
    DataSegment segment;
    segment.format = format;
    segment.length = Length(card, k == 'K');
    segment.statements = 1;
    segment.data = card.Columns(16, 71);
    m_call->data.push_back(std::move(segment));
    Expecting(card, Expect::Data);
    if (m_expect == Expect::None) Finish(Expect::Data);
  }

  void CompareStatement(const Card& card) {
    if (!m_call) {
      Error(card.line, "COMPARE with no CALL before it");
      return;
    }
    const char hold = card.Column(2), snap = card.Column(3);
    if (hold != ' ' && hold != 'H') Error(card.line, "COMPARE column 2 takes blank or H");
    m_call->cards.push_back(card);
    if (m_call->firstCompareCard == Statement::kNoCard) m_call->firstCompareCard = m_call->cards.size() - 1;
    const std::string type = card.Columns(10, 13);
    if (card.Columns(4, 6) == "AIB") {
      // COMPARE AIB: the return code in columns 8-11, the reason code in 13-16, in hexadecimal.
      AibCompare compare;
      compare.hold = hold == 'H';
      auto hex = [&](int from, std::uint32_t* value) {
        const std::string digits = card.Columns(from, from + 3);
        char* end = nullptr;
        *value = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), &end, 16));
        if (end != digits.c_str() + 4) Error(card.line, "COMPARE AIB columns " + std::to_string(from) + "-" + std::to_string(from + 3) + " take 4 hexadecimal digits");
      };
      hex(8, &compare.returnCode);
      hex(13, &compare.reasonCode);
      m_call->aibCompares.push_back(compare);
      m_lastCompareData = false;
      return;
    }
    if (type == "DATA") {
      const char length = snap, format = card.Column(4);
      if (length != ' ' && length != 'L') Error(card.line, "COMPARE DATA column 3 takes blank or L");
      if (std::string(" VMPZ").find(format) == std::string::npos) Error(card.line, "COMPARE DATA column 4 takes blank, V, M, P or Z");
      DataSegment segment;
      segment.format = format;
      segment.length = Length(card, false);
      if (length == 'L' && segment.length < 0) Error(card.line, "COMPARE DATA with L in column 3 needs the length in columns 5-8");
      segment.statements = 1;
      segment.data = card.Columns(16, 71);
      // M and P describe the next segment of a path call's I/O area.
      if (m_lastCompareData && (format == 'M' || format == 'P') && !m_call->dataCompares.empty()) {
        m_call->dataCompares.back().segments.push_back(std::move(segment));
      } else {
        DataCompare compare;
        compare.hold = hold == 'H';
        compare.compareLength = length == 'L';
        compare.segments.push_back(std::move(segment));
        m_call->dataCompares.push_back(std::move(compare));
      }
      m_lastCompareData = true;
      Expecting(card, Expect::CompareData);
      if (m_expect == Expect::None) Finish(Expect::CompareData);
      return;
    }
    m_lastCompareData = false;
    PcbCompare compare;
    compare.hold = hold == 'H';
    // Column 3: snap options as a hexadecimal digit; 8 ends the run on an unequal comparison.
    const std::string hex = "0123456789ABCDEF";
    const std::size_t digit = hex.find(snap);
    if (snap != ' ' && snap != 'S' && digit == std::string::npos) Error(card.line, "COMPARE column 3 takes blank, 1-9, A-F or S");
    compare.terminate = digit != std::string::npos && (digit & 8) != 0;
    compare.level = Trim(card.Columns(5, 6));
    if (!compare.level.empty() && Count(card.Columns(5, 6), -1, 0, 99) < 0) Error(card.line, "COMPARE PCB columns 5-6 take a level such as 01");
    compare.status = card.Columns(8, 9);
    compare.segment = Trim(card.Columns(11, 18));
    compare.keyLength = Count(card.Columns(20, 23), -1, 0, 9999);
    if (compare.keyLength == -2) {
      Error(card.line, "COMPARE PCB columns 20-23 take the key feedback length, right-justified");
      compare.keyLength = -1;
    }
    compare.key = card.Columns(24, 71);
    m_call->pcbCompares.push_back(std::move(compare));
    Expecting(card, Expect::CompareKey);
    if (m_expect == Expect::None) Finish(Expect::CompareKey);
  }

  void PunchStatement(const Card& card) {
    Statement s = Make(Statement::Kind::Punch, card);
    const std::string control = card.Columns(10, 13);
    if (control != "PUNC" && control != "NPUN") {
      Error(card.line, "CTL needs PUNC or NPUN in columns 10-13");
      return;
    }
    s.punch = control == "PUNC";
    for (const std::string& keyword : Keywords(card.Columns(16, 72))) {
      if (keyword == "OTHER") s.punchOther = true;
      else if (keyword == "DATAL") s.punchDataLong = true;
      else if (keyword == "DATAS") s.punchDataShort = true;
      else if (keyword == "PCBL") s.punchPcbLong = true;
      else if (keyword == "PCBS") s.punchPcbShort = true;
      else Error(card.line, "PUNCH CTL keyword " + keyword + " is not one of OTHER, DATAL, DATAS, PCBL, PCBS");
    }
    if (s.punch && !(s.punchOther || s.punchDataLong || s.punchDataShort || s.punchPcbLong || s.punchPcbShort))
      Error(card.line, "PUNC needs what to punch in columns 16-72: OTHER, DATAL, DATAS, PCBL or PCBS");
    Push(std::move(s));
  }

  Script* m_script;
  std::unique_ptr<Statement> m_call, m_stack;
  bool m_lastCompareData = false;
  Expect m_expect = Expect::None;
  int m_continuedLine = 0;
  char m_previous = 0;
  bool m_skipping = false;
  std::string m_lastFunction;
  std::string m_ssaRaw;  // columns 16-71 of the SSA read so far, for CONT
};

}  // namespace

Script ReadScriptText(const std::string& path, const std::string& text) {
  Script script;
  script.path = path;
  Reader(&script).Read(text);
  return script;
}

Script ReadScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Script script;
    script.path = path;
    script.errors.push_back(path + ": the control statements cannot be read");
    return script;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ReadScriptText(path, text.str());
}

}  // namespace imsrt::dlitest
