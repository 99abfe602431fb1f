// translator.cpp - EXEC DLI ... END-EXEC into CALL 'IMSXDLI' USING description, DIB, operands.
// Commands and options as IBM's "EXEC DLI commands for an application program" lists them for
// batch and BMP programs; SCHD and TERM are CICS-only there and are refused. SEGLENGTH is
// required in COBOL for every level with INTO or FROM (IBM, GU command: SEGLENGTH). The DIB's
// COBOL layout is IBM's "Specifying the DL/I interface block (DIB)".
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/execdli/translator.h"

#include <cctype>
#include <cstdio>
#include <set>

namespace imsrt::execdli {
namespace {

constexpr std::size_t kCodeStart = 7, kCodeEnd = 72;  // fixed format: columns 8-72
constexpr std::size_t kFreeEnd = 255;                  // free format: columns 1-255 (cobc's limit)

// Where each line's code is. cobc reads a source in fixed format unless told -free, and a
// `>>SOURCE [FORMAT] [IS] FREE|FIXED` directive switches the lines after it (GnuCOBOL
// Programmer's Guide, "Source format"; the directive's line itself holds no code).
struct Format {
  std::vector<bool> free, directive;
  std::size_t Start(std::size_t n) const { return free[n] ? 0 : kCodeStart; }
  std::size_t End(std::size_t n) const { return free[n] ? kFreeEnd : kCodeEnd; }
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

Format Formats(const std::vector<std::string>& lines, bool freeFromStart) {
  Format f;
  bool free = freeFromStart;
  for (const std::string& l : lines) {
    const std::size_t at = l.find_first_not_of(" \t");
    const bool directive = at != std::string::npos && l.compare(at, 2, ">>") == 0 &&
                           (free || at != 6);  // in fixed format not in the indicator column
    f.free.push_back(free);
    f.directive.push_back(directive);
    if (!directive) continue;
    std::vector<std::string> words;
    std::string word;
    for (char c : Upper(l.substr(at + 2)) + " ") {
      if (c == ' ' || c == '\t' || c == '\r') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (words.empty() || words[0] != "SOURCE") continue;
    for (const std::string& w : words) {
      if (w == "FREE") free = true;
      if (w == "FIXED") free = false;
    }
  }
  return f;
}

struct Token {
  std::string text;
  std::size_t line = 0, start = 0, end = 0;  // end: one past the last column
  bool literal = false;
};


bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// The tokens of the program's code areas, up to a `*>` comment. A literal left open at the
// end of a line goes on after the quote of its continuation line, so it ends there as well.
std::vector<Token> Tokens(const std::vector<std::string>& lines, const Format& format) {
  std::vector<Token> out;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    if (format.directive[n]) continue;
    if (!format.free[n] && l.size() > 6 && (l[6] == '*' || l[6] == '/' || l[6] == 'D' || l[6] == 'd')) continue;
    const std::size_t end = std::min(l.size(), format.End(n));
    for (std::size_t i = format.Start(n); i < end;) {
      const char c = l[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      if (c == '*' && i + 1 < end && l[i + 1] == '>') break;
      Token t;
      t.line = n;
      t.start = i;
      if (c == '\'' || c == '"') {
        std::size_t j = i + 1;
        while (j < end && l[j] != c) ++j;
        t.text = l.substr(i, std::min(j + 1, end) - i);
        t.literal = true;
        i = std::min(j + 1, end);
      } else if (WordChar(c)) {
        std::size_t j = i;
        while (j < end && WordChar(l[j])) ++j;
        t.text = l.substr(i, j - i);
        i = j;
      } else if ((c == '>' || c == '<' || c == '!') && i + 1 < end && l[i + 1] == '=') {
        t.text = l.substr(i, 2);
        i += 2;
      } else {
        t.text = std::string(1, c);
        ++i;
      }
      t.end = i;
      out.push_back(t);
    }
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// One option of a command: its keyword and the tokens inside its parentheses.
struct Option {
  std::string keyword;
  std::vector<Token> args;
  bool hasArgs = false;
  std::size_t line = 0;
};

class Command {
 public:
  Command(std::size_t line, std::vector<std::string>* errors) : m_line(line), m_errors(errors) {}

  void Error(std::size_t line, const std::string& message) {
    m_errors->push_back(std::to_string(line + 1) + ": " + message);
    m_failed = true;
  }
  bool Failed() const { return m_failed; }

  // A reference to what the program passes: a number, a literal's bytes, or an operand.
  std::string Ref(const std::vector<Token>& args, bool numeric) {
    if (args.size() == 1 && !args[0].literal && std::isdigit(static_cast<unsigned char>(args[0].text[0]))) {
      for (char c : args[0].text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return Operand(args);
      return "#" + args[0].text;
    }
    if (args.size() == 1 && args[0].literal) {
      if (numeric) Error(args[0].line, "a number or a data name is needed here, not " + args[0].text);
      const std::string& t = args[0].text;
      return "X" + Hex(t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string());
    }
    return Operand(args);
  }

  std::string Operand(const std::vector<Token>& args) {
    std::string text;
    for (const Token& t : args) text += (text.empty() ? "" : " ") + t.text;
    operands.push_back(args);
    return "@" + std::to_string(operands.size());
  }

  std::vector<std::vector<Token>> operands;
  std::string description;

 private:
  std::size_t m_line;
  std::vector<std::string>* m_errors;
  bool m_failed = false;
};

// Qualification statements of WHERE: field, operator, value, joined by AND / OR.
std::string Where(Command& cmd, const std::vector<Token>& args, std::size_t line) {
  static const std::pair<const char*, const char*> kOps[] = {
      {"=", "EQ"}, {">=", "GE"}, {"<=", "LE"}, {">", "GT"}, {"<", "LT"}, {"!=", "NE"}, {"EQ", "EQ"},
      {"GE", "GE"}, {"LE", "LE"}, {"GT", "GT"}, {"LT", "LT"}, {"NE", "NE"}};
  std::string out;
  std::size_t i = 0;
  while (i < args.size()) {
    if (i + 2 >= args.size()) {
      cmd.Error(line, "WHERE needs a field, an operator and a value");
      return out;
    }
    const std::string field = Upper(args[i].text);
    std::string op = Upper(args[i + 1].text);
    std::size_t v = i + 2;
    if ((op == ">" || op == "<" || op == "!") && v < args.size() && args[v].text == "=") {
      op += "=";
      ++v;
    }
    if (op == "¬=" || op == "^=") op = "!=";
    const char* code = nullptr;
    for (const auto& [from, to] : kOps)
      if (op == from) code = to;
    if (field.size() > 8 || !code) {
      cmd.Error(line, "WHERE " + field + " " + op + ": not a field and an operator (=, >=, <=, >, <, !=)");
      return out;
    }
    std::size_t e = v;
    int depth = 0;
    while (e < args.size()) {
      const std::string u = Upper(args[e].text);
      if (depth == 0 && (u == "AND" || u == "OR" || u == "&" || u == "|" || u == ",")) break;
      if (u == "(") ++depth;
      if (u == ")") --depth;
      ++e;
    }
    if (e == v) {
      cmd.Error(line, "WHERE " + field + " " + op + " has no value");
      return out;
    }
    out += (out.empty() ? "" : ",") + field + "," + code + "," +
           cmd.Ref(std::vector<Token>(args.begin() + static_cast<long>(v), args.begin() + static_cast<long>(e)), false);
    if (e < args.size()) {
      const std::string u = Upper(args[e].text);
      out += (u == "OR" || u == "|") ? ",OR" : ",AND";
      ++e;
      if (e == args.size()) cmd.Error(line, "WHERE ends with AND or OR");
    }
    i = e;
  }
  return out;
}

struct Level {
  bool segment = false, into = false, from = false, length = false;
  std::size_t line = 0;
};

// The description of one command for the run-time, the operands in `cmd.operands`.
void Describe(Command& cmd, const std::string& verb, const std::vector<Option>& options, std::size_t line) {
  static const std::set<std::string> kDb = {"GU", "GN", "GNP", "ISRT", "REPL", "DLET", "LOAD"};
  static const std::set<std::string> kSystem = {"CHKP", "SYMCHKP", "XRST", "ROLB", "ROLL", "RETRIEVE", "QUERY", "ACCEPT"};
  std::string d = "LINE=" + std::to_string(line + 1) + " CMD=" + verb;
  const bool get = verb == "GU" || verb == "GN" || verb == "GNP";
  if (kDb.count(verb)) {
    std::vector<Level> levels(1);
    for (const Option& o : options) {
      const std::string& k = o.keyword;
      Level& level = levels.back();
      auto needArgs = [&]() {
        if (!o.hasArgs || o.args.empty()) cmd.Error(o.line, k + " needs a value in parentheses");
        return o.hasArgs && !o.args.empty();
      };
      if (k == "PCB") {
        if (needArgs()) d += " PCB=" + cmd.Ref(o.args, true);
      } else if (k == "SEGMENT") {
        if (!needArgs()) continue;
        if (o.args.size() != 1 || o.args[0].literal || o.args[0].text.size() > 8) {
          cmd.Error(o.line, "SEGMENT names a segment of the DBD (at most 8 characters)");
          continue;
        }
        levels.push_back(Level{true, false, false, false, o.line});
        d += " SEG=" + Upper(o.args[0].text);
      } else if (k == "INTO" || k == "FROM") {
        if (!needArgs()) continue;
        if ((k == "INTO") != get) cmd.Error(o.line, k + " does not belong to " + verb + " (" + (get ? "INTO" : "FROM") + " does)");
        (k == "INTO" ? level.into : level.from) = true;
        d += " " + k + "=" + cmd.Ref(o.args, false);
      } else if (k == "SEGLENGTH") {
        if (!needArgs()) continue;
        level.length = true;
        d += " LEN=" + cmd.Ref(o.args, true);
      } else if (k == "WHERE" || k == "KEYS") {
        if (!needArgs()) continue;
        if (!level.segment) {
          cmd.Error(o.line, k + " qualifies a SEGMENT: name the segment before it");
          continue;
        }
        if (verb == "LOAD") cmd.Error(o.line, "LOAD takes no " + k);
        d += k == "WHERE" ? " W=" + Where(cmd, o.args, o.line) : " KEYS=" + cmd.Ref(o.args, false);
      } else if (k == "FIRST" || k == "LAST" || k == "CURRENT" || k == "PARENT") {
        if (!level.segment) cmd.Error(o.line, k + " applies to a SEGMENT: name the segment before it");
        d += std::string(" CC=") + (k == "CURRENT" ? 'V' : k == "PARENT" ? 'P' : k[0]);
      } else if (k == "VARIABLE" || k == "FIELDLENGTH" || k == "KEYLENGTH") {
        // The lengths come from the DBD and the segment's own length field.
      } else if ((k == "KEYFEEDBACK" || k == "FEEDBACKLEN") && get) {
        if (needArgs()) d += std::string(k == "KEYFEEDBACK" ? " KFB=" : " KFBLEN=") + cmd.Ref(o.args, k != "KEYFEEDBACK");
      } else {
        cmd.Error(o.line, k + " is not an option of EXEC DLI " + verb + " here");
      }
    }
    for (const Level& l : levels)
      if ((l.into || l.from) && !l.length)
        cmd.Error(l.segment ? l.line : line, std::string("SEGLENGTH is required in COBOL with ") + (l.into ? "INTO" : "FROM"));
    const Level& last = levels.back();
    if ((verb == "ISRT" || verb == "LOAD") && (!last.segment || !last.from))
      cmd.Error(line, verb + " needs the SEGMENT to insert and its FROM area");
    if (verb == "REPL") {
      bool any = false;
      for (const Level& l : levels) any = any || l.from;
      if (!any) cmd.Error(line, "REPL needs a FROM area");
    }
  } else if (kSystem.count(verb)) {
    std::string areas[8], lengths[8];
    for (const Option& o : options) {
      const std::string& k = o.keyword;
      if (!o.hasArgs || o.args.empty()) {
        if (verb == "ACCEPT" && (k == "STATUSGROUPA" || k == "STATUSGROUPB")) {
          d += std::string(" GROUP=") + k.back();
          continue;
        }
        cmd.Error(o.line, k + " is not an option of EXEC DLI " + verb + (o.hasArgs ? "" : " (or needs a value)"));
        continue;
      }
      if (k == "ID" && (verb == "CHKP" || verb == "SYMCHKP" || verb == "XRST")) {
        d += " ID=" + cmd.Ref(o.args, false);
      } else if (k == "MAXLENGTH" && verb == "XRST") {
        d += " MAX=" + cmd.Ref(o.args, true);
      } else if ((verb == "SYMCHKP" || verb == "XRST") && (k.rfind("AREA", 0) == 0 || k.rfind("LENGTH", 0) == 0) &&
                 k.size() == (k[0] == 'A' ? 5u : 7u) && k.back() >= '1' && k.back() <= '7') {
        (k[0] == 'A' ? areas : lengths)[k.back() - '0'] = cmd.Ref(o.args, k[0] == 'L');
      } else if (k == "PCB" && (verb == "RETRIEVE" || verb == "QUERY")) {
        d += " PCB=" + cmd.Ref(o.args, true);
      } else if ((k == "KEYFEEDBACK" || k == "FEEDBACKLEN") && verb == "RETRIEVE") {
        d += std::string(k == "KEYFEEDBACK" ? " KFB=" : " KFBLEN=") + cmd.Ref(o.args, k != "KEYFEEDBACK");
      } else if (k == "STATUSGROUP" && verb == "ACCEPT") {
        const std::string g = o.args[0].literal && o.args[0].text.size() == 3 ? Upper(o.args[0].text.substr(1, 1)) : "";
        if (g != "A" && g != "B") cmd.Error(o.line, "STATUSGROUP is 'A' or 'B'");
        else d += " GROUP=" + g;
      } else {
        cmd.Error(o.line, k + " is not an option of EXEC DLI " + verb);
      }
    }
    for (int n = 1; n <= 7; ++n) {
      if (areas[n].empty() != lengths[n].empty())
        cmd.Error(line, "AREA" + std::to_string(n) + " and LENGTH" + std::to_string(n) + " go together");
      else if (!areas[n].empty()) d += " AREA=" + areas[n] + "," + lengths[n];
    }
    if ((verb == "CHKP" || verb == "SYMCHKP" || verb == "XRST") && d.find(" ID=") == std::string::npos)
      cmd.Error(line, verb + " needs ID(area)");
    if (verb == "ACCEPT" && d.find(" GROUP=") == std::string::npos) cmd.Error(line, "ACCEPT needs STATUSGROUP('A') or ('B')");
    if ((verb == "QUERY" || verb == "RETRIEVE") && d.find(" PCB=") == std::string::npos) cmd.Error(line, verb + " needs USING PCB(n)");
  } else if (verb == "SCHD" || verb == "TERM") {
    cmd.Error(line, "EXEC DLI " + verb + " is for CICS programs; IMS schedules a batch or BMP program's PSB itself");
  } else {
    cmd.Error(line, "EXEC DLI " + verb + " is not a command this translator knows");
  }
  cmd.description = d;
}

// Lays the call's words out on the lines the command took: from the column of EXEC on its
// first line, from column 12 (free format: four columns right of EXEC) on the lines after,
// with what followed END-EXEC after them.
bool Layout(std::vector<std::string>* lines, const Format& format, const Token& exec, const Token& endExec,
            const std::vector<std::string>& words) {
  const std::size_t first = exec.line, last = endExec.line;
  std::vector<std::string> code(last - first + 1);
  std::size_t w = 0;
  const std::size_t lastEnd = format.End(last);
  const std::string suffix = (*lines)[last].size() > endExec.end
                                 ? (*lines)[last].substr(endExec.end, std::min((*lines)[last].size(), lastEnd) - endExec.end)
                                 : std::string();
  std::string trimmedSuffix = suffix;
  while (!trimmedSuffix.empty() && trimmedSuffix.back() == ' ') trimmedSuffix.pop_back();
  for (std::size_t n = first; n <= last; ++n) {
    const std::string& original = (*lines)[n];
    const bool free = format.free[n];
    const std::size_t indent = free ? exec.start + 4 : 11, codeEnd = format.End(n);
    std::string l = n == first ? original.substr(0, exec.start) : free ? std::string() : original.substr(0, std::min(original.size(), kCodeStart));
    if (!free && l.size() < kCodeStart) l.resize(kCodeStart, ' ');
    if (n != first) {
      if (!free) l[6] = ' ';
      l.resize(indent, ' ');
    }
    const std::size_t limit = codeEnd - (n == last ? trimmedSuffix.size() : 0);
    while (w < words.size()) {
      const std::size_t need = (l.size() > (n == first ? exec.start : indent) ? 1 : 0) + words[w].size();
      if (l.size() + need > limit) break;
      if (need > words[w].size()) l += ' ';
      l += words[w++];
    }
    if (n == last) {
      if (w < words.size()) return false;
      l += trimmedSuffix;
    }
    if (!free && original.size() > kCodeEnd) {  // the identification area, columns 73-80
      l.resize(kCodeEnd, ' ');
      l += original.substr(kCodeEnd);
    }
    code[n - first] = l;
  }
  for (std::size_t n = first; n <= last; ++n) (*lines)[n] = code[n - first];
  return true;
}

std::string Dib() {
  // IBM, "Specifying the DL/I interface block (DIB)": the COBOL names and pictures.
  return "       01 DIB.\n"
         "          02 DIBVER   PIC X(2) VALUE '01'.\n"
         "          02 DIBSTAT  PIC X(2) VALUE SPACES.\n"
         "          02 DIBSEGM  PIC X(8) VALUE SPACES.\n"
         "          02 DIBFIL01 PIC X VALUE SPACE.\n"
         "          02 DIBFIL02 PIC X VALUE SPACE.\n"
         "          02 DIBSEGLV PIC X(2) VALUE SPACES.\n"
         "          02 DIBKFBL  PIC S9(4) COMP VALUE 0.\n"
         "          02 DIBDBDNM PIC X(8) VALUE SPACES.\n"
         "          02 DIBDBORG PIC X(8) VALUE SPACES.\n"
         "          02 DIBFIL03 PIC X(6) VALUE SPACES.\n";
}

std::string DescriptionItem(int number, const std::string& description) {
  char name[16];
  std::snprintf(name, sizeof name, "DLIX%04d", number);
  char length[8];
  std::snprintf(length, sizeof length, "%04zu", description.size() + 5);
  const std::string text = std::string(length) + " " + description;
  std::string out = std::string("       01 ") + name + ".\n";
  for (std::size_t i = 0; i < text.size(); i += 24) {
    const std::string chunk = text.substr(i, 24);
    out += "          02 FILLER PIC X(" + std::to_string(chunk.size()) + ") VALUE '" + chunk + "'.\n";
  }
  return out;
}

}  // namespace

Translation Translate(const std::string& source, const std::string& copybookName, bool freeFormat) {
  Translation result;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= source.size();) {
    const std::size_t nl = source.find('\n', at);
    if (nl == std::string::npos) {
      if (at < source.size()) lines.push_back(source.substr(at));
      break;
    }
    lines.push_back(source.substr(at, nl - at));
    at = nl + 1;
  }
  const Format format = Formats(lines, freeFormat);
  const std::vector<Token> tokens = Tokens(lines, format);
  std::string copybook = Dib();
  long workingStorage = -1;
  std::size_t storagePeriodEnd = 0;
  std::vector<std::string> out = lines;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string u = Upper(tokens[i].text);
    if (u == "WORKING-STORAGE" && workingStorage < 0 && i + 2 < tokens.size() && Upper(tokens[i + 1].text) == "SECTION" &&
        tokens[i + 2].text == ".") {
      workingStorage = static_cast<long>(tokens[i + 2].line);
      storagePeriodEnd = tokens[i + 2].end;
    }
    if (u != "EXEC" || i + 1 >= tokens.size() || Upper(tokens[i + 1].text) != "DLI") continue;
    const Token& exec = tokens[i];
    std::size_t j = i + 2;
    while (j < tokens.size() && Upper(tokens[j].text) != "END-EXEC") ++j;
    if (j == tokens.size()) {
      result.errors.push_back(std::to_string(exec.line + 1) + ": EXEC DLI without END-EXEC");
      break;
    }
    Command cmd(exec.line, &result.errors);
    std::vector<Option> options;
    std::string verb;
    for (std::size_t k = i + 2; k < j;) {
      const Token& t = tokens[k];
      if (t.literal || t.text == "(" || t.text == ")") {
        cmd.Error(t.line, "unexpected " + t.text + " in EXEC DLI");
        ++k;
        continue;
      }
      const std::string word = Upper(t.text);
      ++k;
      if (verb.empty()) {
        verb = word;
        continue;
      }
      if (word == "USING") continue;
      Option o{word, {}, false, t.line};
      if (k < j && tokens[k].text == "(") {
        int depth = 1;
        std::size_t e = k + 1;
        for (; e < j; ++e) {
          if (tokens[e].text == "(") ++depth;
          if (tokens[e].text == ")" && --depth == 0) break;
        }
        if (e >= j) {
          cmd.Error(t.line, word + "( has no closing parenthesis");
          k = j;
          break;
        }
        o.args.assign(tokens.begin() + static_cast<long>(k + 1), tokens.begin() + static_cast<long>(e));
        o.hasArgs = true;
        k = e + 1;
      }
      options.push_back(o);
    }
    if (verb.empty()) cmd.Error(exec.line, "EXEC DLI names no command");
    else Describe(cmd, verb, options, exec.line);
    ++result.commands;
    if (!cmd.Failed()) {
      char name[16];
      std::snprintf(name, sizeof name, "DLIX%04d", result.commands);
      copybook += DescriptionItem(result.commands, cmd.description);
      std::vector<std::string> words = {"CALL", "'IMSXDLI'", "USING", name, "DIB"};
      for (const auto& operand : cmd.operands)
        for (const Token& t : operand) words.push_back(t.text);
      if (!Layout(&out, format, exec, tokens[j], words))
        result.errors.push_back(std::to_string(exec.line + 1) + ": the call EXEC DLI " + verb +
                                " becomes does not fit on its lines; spread the command over one line more");
    }
    i = j;
  }
  if (result.commands > 0) {
    if (workingStorage < 0) {
      result.errors.push_back("the program has no WORKING-STORAGE SECTION, where the DIB goes");
    } else {
      std::string& l = out[static_cast<std::size_t>(workingStorage)];
      const std::size_t kCodeEnd = format.End(static_cast<std::size_t>(workingStorage));
      const std::string copy = " COPY '" + copybookName + "'.";
      std::string rest = l.size() > storagePeriodEnd ? l.substr(storagePeriodEnd) : std::string();
      const std::string tail = rest.size() > kCodeEnd - storagePeriodEnd ? rest.substr(kCodeEnd - storagePeriodEnd) : "";
      std::string code = rest.substr(0, std::min(rest.size(), kCodeEnd - storagePeriodEnd));
      while (!code.empty() && code.back() == ' ') code.pop_back();
      if (storagePeriodEnd + copy.size() + code.size() > kCodeEnd)
        result.errors.push_back(std::to_string(workingStorage + 1) + ": no room after WORKING-STORAGE SECTION. for " + copy);
      else
        l = l.substr(0, storagePeriodEnd) + copy + code + (tail.empty() ? "" : std::string(kCodeEnd - storagePeriodEnd - copy.size() - code.size(), ' ') + tail);
    }
  }
  for (const std::string& l : out) result.program += l + "\n";
  result.copybook = copybook;
  return result;
}

}  // namespace imsrt::execdli
