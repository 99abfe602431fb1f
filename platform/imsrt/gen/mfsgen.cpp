// mfsgen.cpp - MFS generation of what the catalog holds: message descriptors and their lengths.
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/gen/operands.h"

namespace imsrt::gen {

using namespace detail;

namespace {

constexpr long kMaxLength = 99999999;

// IBM, MFS language utility: MFLD statement, system literals an output message field may
// take in place of a literal, with the lengths MFS gives them: LTSEQ 5 (sequence number),
// LTNAME 8, TIME 8 (HH:MM:SS), DATE1 6 (YY.DDD), DATE2-DATE4 8 (MM/DD/YY, DD/MM/YY,
// YY/MM/DD), their Y4 forms with the four-digit year (DATE1Y4 YYYY.DDD 8, the others 10),
// DATEJUL 8 (YYYY.DDD), DATEUSA 10 (MM/DD/YYYY), DATEEUR 10 (DD.MM.YYYY), DATEISO 10
// (YYYY-MM-DD), LPAGENO 4, LTMSG 14, MODNAME 8.
struct SystemLiteral {
  const char* name;
  long length;
};
constexpr SystemLiteral kSystemLiterals[] = {
    {"LTSEQ", 5},    {"LTNAME", 8},    {"TIME", 8},      {"DATE1", 6},     {"DATE2", 8},
    {"DATE3", 8},    {"DATE4", 8},     {"DATE1Y4", 8},   {"DATE2Y4", 10},  {"DATE3Y4", 10},
    {"DATE4Y4", 10}, {"DATEJUL", 8},   {"DATEUSA", 10},  {"DATEEUR", 10},   {"DATEISO", 10},
    {"LPAGENO", 4},  {"LTMSG", 14},    {"MODNAME", 8},
};
const SystemLiteral* FindSystemLiteral(std::string_view name) {
  for (const SystemLiteral& literal : kSystemLiterals)
    if (name == literal.name) return &literal;
  return nullptr;
}

// IBM, MFS language utility: DEV statement, TYPE= for 3270 displays: (3270,1) 12 lines of 40,
// (3270,2) 24 of 80; 3270-An takes its size from the system definition (the terminal's
// SIZE=, in the MFS device characteristics table): from `devices`, else not checked.
struct DeviceSize {
  int lines = 0, columns = 0;
};
std::optional<DeviceSize> DeviceSizeOf(const macro::Value& type, const MfsDeviceSizes& devices, bool* known) {
  *known = true;
  auto words = Words(type);
  if (words.empty()) return std::nullopt;
  if (words[0] == "3270" && words.size() >= 2) {
    if (words[1] == "1") return DeviceSize{12, 40};
    if (words[1] == "2") return DeviceSize{24, 80};
    return std::nullopt;
  }
  if (words[0].rfind("3270-A", 0) == 0 && words[0].size() > 6) {
    auto n = Number(words[0].substr(6), 15);
    if (!n) return std::nullopt;
    auto size = devices.find(static_cast<int>(*n));
    if (size != devices.end()) return DeviceSize{size->second.first, size->second.second};
    *known = false;
    return DeviceSize{};
  }
  // Printers, 3270P, FIN, SCS1, ... are taken as they are.
  static const char* const kOthers[] = {"3270P", "3270", "SCS1", "SCS2", "DPM-AN", "DPM-BN", "FIN", "FIDS", "FIDS3",
                                        "FIDS4", "FIDS7", "FIJP", "FIPB", "FIFP", "274X", "2740", "2741", "3600", "3770"};
  for (const char* other : kOthers)
    if (words[0] == other) {
      *known = false;
      return DeviceSize{};
    }
  return std::nullopt;
}

// The forms a FILL= takes. IBM, MFS language utility: MFLD FILL=X'40'|X'hh'|C'c'|NULL;
// MSG FILL=C' '|C'c'|X'hh'|NULL|PT; DPAGE FILL=X'40'|X'hh'|C'c'|NONE|NULL|PT.
enum FillForm { kFillHex = 1, kFillChar = 2, kFillNull = 4, kFillPt = 8, kFillNone = 16 };
constexpr int kMfldFills = kFillHex | kFillChar | kFillNull;
constexpr int kMsgFills = kFillHex | kFillChar | kFillNull | kFillPt;
constexpr int kDpageFills = kFillHex | kFillChar | kFillNull | kFillPt | kFillNone;
// The form of a FILL= value; 0 when it has none of them. C'' (no character) is taken as
// C' ' with a warning, as IBM's DFS1378I has it: *emptyChar is set.
int FillFormOf(const macro::Value& value, bool* emptyChar) {
  *emptyChar = false;
  if (value.isList || value.quoted) return 0;
  const std::string upper = Upper(value.text);
  if (upper == "NULL") return kFillNull;
  if (upper == "PT") return kFillPt;
  if (upper == "NONE") return kFillNone;
  if (upper == "C''") {
    *emptyChar = true;
    return kFillChar;
  }
  if (upper.size() == 4 && upper.compare(0, 2, "C'") == 0 && upper[3] == '\'') return kFillChar;
  if (upper.size() == 5 && upper.compare(0, 2, "X'") == 0 && upper[4] == '\'' &&
      std::isxdigit(static_cast<unsigned char>(upper[2])) && std::isxdigit(static_cast<unsigned char>(upper[3])))
    return kFillHex;
  return 0;
}
std::string FillFormsText(int forms) {
  std::string text;
  for (auto [form, name] : {std::pair{kFillHex, "X'hh'"}, {kFillChar, "C'c'"}, {kFillNull, "NULL"}, {kFillPt, "PT"},
                            {kFillNone, "NONE"}})
    if (forms & form) text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

// IBM, MFS language utility messages DFS1382I, DFS1384I, DFS1424I, DFS1425I, DFS1461I,
// DFS1462I, DFS1464I, DFS1496I, DFS1651I-DFS1653I (severity 4): a keyword given twice on one
// statement; the first is taken, the second ignored.
struct SingleKeyword {
  const char* op;
  const char* keyword;
  const char* message;
};
constexpr SingleKeyword kSingleKeywords[] = {
    {"MSG", "NXT", "DFS1382I"},    {"MSG", "FILL", "DFS1384I"},  {"MFLD", "JUST", "DFS1424I"},
    {"MFLD", "FILL", "DFS1425I"},  {"DPAGE", "FILL", "DFS1425I"}, {"DEV", "TYPE", "DFS1461I"},
    {"DEV", "FEAT", "DFS1462I"},   {"DEV", "PFK", "DFS1464I"},   {"DPAGE", "CURSOR", "DFS1496I"},
    {"DFLD", "POS", "DFS1651I"},   {"DFLD", "LTH", "DFS1652I"},  {"DFLD", "ATTR", "DFS1653I"},
    {"MFLD", "LTH", "DFS1652I"},   {"MFLD", "ATTR", "DFS1653I"},
};

// The device format blocks of one DEV: a DOF for DIV TYPE=OUTPUT or INOUT, a DIF for INPUT or
// INOUT.
struct DeviceBlocks {
  std::string device;
  int line = 0;
  bool input = true, output = true;
  int pages = 0;
  long fields = 0, inputFields = 0, literalBytes = 0, stream = 0;  // stream: its fields' 3270 orders and data
};

// The sizes of the blocks the MFS language utility writes. IBM reports each block's size
// (DFS1011I, DFS1009I), the buffer a format or input message needs (DFS1060I) and limits a
// DIF or DOF to 32767 bytes (DFS1155I), but documents no layout of the blocks; these sizes are
// this generator's own measure of them: a 24-byte prefix (names, type, options), then per
// logical page 8 bytes (message) or 12 (device), per SEG 8, per MFLD 12, per DFLD 12 in a
// DOF and 8 per input DFLD in a DIF, and the literals' bytes. The DOF buffer is the 3270
// write stream: command and WCC (2), each field's set-buffer-address and start-field orders
// (5) and its data, and the cursor's address and insert-cursor order (4); the MID buffer is
// the input message with the LLZZ prefix (4) of each segment.
constexpr long kBlockPrefix = 24, kMaxDeviceBlock = 32767;
long DofSize(const DeviceBlocks& d) {
  return kBlockPrefix + 12L * std::max(d.pages, 1) + 12 * d.fields + d.literalBytes;
}
long DifSize(const DeviceBlocks& d) { return kBlockPrefix + 12L * std::max(d.pages, 1) + 8 * d.inputFields; }
long DofBuffer(const DeviceBlocks& d) { return 2 + d.stream + 4; }

// An MFLD of a message, and a DFLD of a format, as the catalog keeps them.
struct MessageField {
  int segment = 0;
  std::string dfld, systemLiteral, literal;
  long length = 0;
  bool attr = false;
};
struct DeviceField {
  std::string device, name, attributes, literal;
  int lines = 0, columns = 0, page = 0;
  long line = 0, column = 0, length = 0;
};

struct Message {
  std::string name, next, format;  // format: SOR='s first
  bool output = false;
  long length = 0;
  int segments = 0, pages = 0;  // its SEG and LPAGE statements
  int line = 0;
  bool ended = false;
  bool used = false;
  std::vector<MessageField> fields;
};

long MessageBlockSize(const Message& m) {
  long literals = 0;
  for (const MessageField& f : m.fields) literals += static_cast<long>(f.literal.size());
  return kBlockPrefix + 8L * std::max(m.pages, 1) + 8L * m.segments + 12L * static_cast<long>(m.fields.size()) + literals;
}
long MidBuffer(const Message& m) { return m.length + 4L * std::max(m.segments, 1); }

class MfsGenerator {
 public:
  MfsGenerator(GenResult* result, const MfsDeviceSizes& devices) : result_(result), report_(result), devices_(devices) {}

  void Run(const std::vector<Statement>& statements) {
    bool ended = false;
    for (std::size_t index = 0; index < statements.size(); ++index) {
      const Statement& s = statements[index];
      if (ended) {
        report_.Warning(s, "statement after END is ignored");
        continue;
      }
      Once(s);
      Structure(s);
      if (s.op == "MSG") Msg(s);
      else if (s.op == "SEG") Seg(s);
      else if (s.op == "MFLD") Mfld(s);
      else if (s.op == "MSGEND") MsgEnd(s);
      else if (s.op == "END") ended = true;
      else if (s.op == "DEV") Dev(s);
      else if (s.op == "DFLD") Dfld(s);
      else if (s.op == "DPAGE") Dpage(s);
      else if (open_ && (s.op == "DO" || s.op == "ENDDO")) MessageDo(statements, index);
      else if (!open_ && (s.op == "DO" || s.op == "ENDDO")) DeviceDo(statements, index);
      else if (s.op == "PASSWORD" && open_ && segments_ == 0) password_ = true;
      else if (s.op == "FMT" || s.op == "FMTEND" || s.op == "DIV" || s.op == "PPAGE" || s.op == "LPAGE" ||
               s.op == "PASSWORD" || s.op == "DO" || s.op == "ENDDO" || s.op == "TITLE" ||
               s.op == "PRINT" || s.op == "SPACE" || s.op == "EJECT" || s.op == "STACK" ||
               s.op == "UNSTACK" || s.op == "COPY" || s.op == "EQU" || s.op == "ALPHA" ||
               s.op == "TABLE" || s.op == "IF" || s.op == "TABLEEND" || s.op == "RCD" ||
               s.op == "RESCAN" || s.op == "PDB" || s.op == "PD" || s.op == "PDBEND") {
        if (s.op == "FMT" && open_) CloseOpen(s, "FMT");
        if (s.op == "DIV" && Blocks()) {
          const auto* type = Keyword(s, "TYPE");
          const std::string t = type ? FirstWord(type->value) : "INOUT";
          Blocks()->input = t != "OUTPUT";
          Blocks()->output = t != "INPUT";
        }
        if (s.op == "LPAGE" && open_) ++messages_.back().pages;
        if (s.op == "FMT" || s.op == "FMTEND") CloseDevice();
        if (s.op == "FMT") {
          format_ = s.label;
          device_.clear();
          page_ = 0;
        }
      } else {
        report_.UndefinedOperation(s);
      }
    }
    CloseDevice();
    ClosePage();
    if (!ended) report_.MissingEnd(statements);
    if (open_) {
      const Message& m = messages_.back();
      report_.Add(m.line, Severity::Warning, "MSG " + m.name + " has no MSGEND");
      open_ = false;
    }
    Finish(statements);
  }

 private:
  void CloseOpen(const Statement& s, const std::string& what) {
    report_.Warning(s, "MSG " + messages_.back().name + " has no MSGEND before " + what);
    open_ = false;
  }

  // IBM, MFS language utility: the statements of a format: FMT ... FMTEND holds DEVs, a DEV
  // its DIV (one; SCS1, SCS2 and DPM-An may have an input and an output one), DPAGEs and
  // DFLDs; for a 3270 display DIV TYPE= is INOUT or OUTPUT; every DPAGE (and a DEV without
  // one) has a DFLD (DFS1126I).
  void Structure(const Statement& s) {
    if (s.op == "FMT") {
      ClosePage();
      if (inFormat_) report_.Error(s, "FMT before the FMTEND of the format before it");
      inFormat_ = true;
      inDevice_ = false;
    } else if (s.op == "FMTEND") {
      ClosePage();
      if (!inFormat_) report_.Error(s, "FMTEND without FMT");
      inFormat_ = inDevice_ = false;
    } else if (s.op == "DEV") {
      ClosePage();
      if (!inFormat_) report_.Error(s, "DEV outside a FMT");
      inDevice_ = true;
      divs_ = 0;
      OpenPage(s);
    } else if (s.op == "DIV") {
      if (!inDevice_) {
        report_.Error(s, "DIV outside a DEV");
        return;
      }
      const auto* type = Keyword(s, "TYPE");
      const std::string t = type ? FirstWord(type->value) : "";
      const bool twoAllowed = device_ == "SCS1" || device_ == "SCS2" || device_.rfind("DPM-A", 0) == 0;
      if (++divs_ > (twoAllowed ? 2 : 1))
        report_.Error(s, "DEV TYPE=" + device_ + " takes one DIV (SCS1, SCS2 and DPM-An an input and an output one)");
      else if (t != "INPUT" && t != "OUTPUT" && t != "INOUT")
        report_.Error(s, "DIV TYPE=" + t + " must be INPUT, OUTPUT or INOUT");
      else if (display_ && t == "INPUT")
        report_.Error(s, "DIV TYPE=INPUT is not for a 3270 display: INOUT or OUTPUT");
    } else if (s.op == "DPAGE") {
      if (!inDevice_) report_.Error(s, "DPAGE outside a DEV");
      if (pageOpen_ && (pageFields_ > 0 || pageExplicit_)) ClosePage();
      OpenPage(s);
      pageExplicit_ = true;
    } else if (s.op == "DFLD") {
      if (!inDevice_) report_.Error(s, "DFLD outside a DEV");
      ++pageFields_;
    }
  }
  void OpenPage(const Statement& s) {
    pageOpen_ = true;
    pageExplicit_ = false;
    pageFields_ = 0;
    pageLine_ = s.line;
    pageText_ = std::string(s.text);
  }
  void ClosePage() {
    if (pageOpen_ && pageFields_ == 0)
      report_.Add(pageLine_, Severity::Error,
                  std::string(pageExplicit_ ? "DPAGE" : "DEV") + " has no DFLD statements (DFS1126I)", pageText_);
    pageOpen_ = false;
  }

  // A keyword the statement takes once, given twice: a warning.
  void Once(const Statement& s) {
    for (const SingleKeyword& single : kSingleKeywords) {
      if (s.op != single.op) continue;
      int seen = 0;
      for (const auto& operand : s.operands) seen += operand.keyword == single.keyword;
      if (seen > 1)
        report_.Warning(s, s.op + " " + single.keyword + "= is given more than once; the first is taken (" +
                               single.message + ")");
    }
  }

  // The names a DEV's PFK= and its DPAGEs' CURSOR= give their fields must not be DFLD labels
  // of that DEV: checked when the DEV ends.
  void CloseDevice() {
    for (const auto& named : controlFields_)
      if (std::find(deviceLabels_.begin(), deviceLabels_.end(), named.name) != deviceLabels_.end())
        report_.Add(named.line, Severity::Error,
                    named.what + " field " + named.name + " must not be the label of a DFLD of its DEV", named.text);
    controlFields_.clear();
    deviceLabels_.clear();
  }

  void Dev(const Statement& s) {
    CloseDevice();
    size_ = DeviceSize{};
    page_ = 0;
    display_ = false;
    const auto* type = Keyword(s, "TYPE");
    if (type) {
      device_.clear();
      for (const std::string& w : Words(type->value)) device_ += (device_.empty() ? "" : ",") + w;
    }
    if (!type) {
      report_.Error(s, "DEV TYPE= is missing");
      return;
    }
    bool known = true;
    auto size = DeviceSizeOf(type->value, devices_, &known);
    if (!size) {
      report_.Error(s, "DEV TYPE= must be a device MFS knows, such as (3270,1), (3270,2), 3270-An or 3270P");
      return;
    }
    size_ = *size;
    deviceBlocks_[format_].push_back(DeviceBlocks{device_, s.line});
    const auto words = Words(type->value);
    display_ = !words.empty() && (words[0] == "3270" || words[0].rfind("3270-A", 0) == 0);  // not 3270P
    if (const auto* pfk = Keyword(s, "PFK")) Pfk(s, pfk->value);
  }

  // IBM, MFS language utility: DEV statement, PFK=(dfldname,'literal',...) in key order or
  // PFK=(dfldname,integer='literal',...) by key number, integer 1 to 36, for 3270 displays
  // only (DFS1600I); dfldname names the field the key's literal goes into (DFS1620I without
  // one), which MFLDs may take and no DFLD of the DEV may be labelled with.
  void Pfk(const Statement& s, const macro::Value& value) {
    if (!display_) {
      report_.Error(s, "DEV PFK= is only for 3270 displays, not TYPE=" + device_ + " (DFS1600I)");
      return;
    }
    if (!value.isList || value.items.empty() || value.items[0].isList || value.items[0].quoted ||
        value.items[0].text.empty()) {
      report_.Error(s, "DEV PFK= needs the name of its field first: PFK=(dfldname,...) (DFS1620I)");
      return;
    }
    const std::string name = Upper(value.items[0].text);
    if (!IsValidName(name)) {
      report_.Error(s, "DEV PFK= field name '" + name + "' is not a valid name");
      return;
    }
    bool numbered = false, positional = false;
    std::vector<long> keys;
    for (std::size_t i = 1; i < value.items.size(); ++i) {
      const macro::Value& item = value.items[i];
      if (item.isList) {
        report_.Error(s, "DEV PFK= takes literals, not lists");
        return;
      }
      const std::size_t eq = item.quoted ? std::string::npos : item.text.find('=');
      if (eq == std::string::npos) {
        positional = positional || !item.text.empty();
        continue;
      }
      numbered = true;
      auto key = Number(item.text.substr(0, eq), 99);
      const std::string literal = item.text.substr(eq + 1);
      if (!key || *key < 1 || *key > 36) {
        report_.Error(s, "DEV PFK= key number '" + item.text.substr(0, eq) + "' must be 1 to 36");
        return;
      }
      if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'') {
        report_.Error(s, "DEV PFK= key " + std::to_string(*key) + " needs a literal: " + std::to_string(*key) + "='text'");
        return;
      }
      if (std::find(keys.begin(), keys.end(), *key) != keys.end()) {
        report_.Error(s, "DEV PFK= key " + std::to_string(*key) + " is given twice");
        return;
      }
      keys.push_back(*key);
    }
    if (numbered && positional) {
      report_.Error(s, "DEV PFK= literals are either all in key order or all numbered (n='text'), not both");
      return;
    }
    if (value.items.size() - 1 > 36) {
      report_.Error(s, "DEV PFK= gives more than 36 keys");
      return;
    }
    controlFields_.push_back({name, s.line, std::string(s.text), "DEV PFK="});
  }

  // IBM, MFS language utility: DPAGE statement for 3270 displays: CURSOR=((lll,ccc[,dfld]),...)
  // places the cursor on a line and column of the device (DFS1636I beyond its lines, and its
  // columns likewise), dfld naming the field that returns the cursor's position (DFS1640I
  // without a name; no DFLD label); CURSOR= only for display devices (DFS1645I); FILL= of
  // X'hh', C'c', NONE, NULL or PT, PT only for 3270 displays (DFS1703I).
  // The blocks of the current DEV; null outside one.
  DeviceBlocks* Blocks() {
    auto it = deviceBlocks_.find(format_);
    return it == deviceBlocks_.end() || it->second.empty() || device_.empty() ? nullptr : &it->second.back();
  }

  void Dpage(const Statement& s) {
    ++page_;
    if (DeviceBlocks* blocks = Blocks()) ++blocks->pages;
    if (const auto* cursor = Keyword(s, "CURSOR")) Cursor(s, cursor->value);
    if (const auto* fill = Keyword(s, "FILL")) {
      bool emptyChar = false;
      const int form = FillFormOf(fill->value, &emptyChar);
      if (!(form & kDpageFills))
        report_.Error(s, "DPAGE FILL= must be " + FillFormsText(kDpageFills));
      else if (form == kFillPt && !display_ && !device_.empty())
        report_.Error(s, "DPAGE FILL=PT is only for 3270 displays, not TYPE=" + device_ + " (DFS1703I)");
      else if (emptyChar)
        report_.Warning(s, "DPAGE FILL=C'' gives no character; a blank is taken (DFS1378I)");
    }
  }

  void Cursor(const Statement& s, const macro::Value& value) {
    const bool fids = device_.rfind("FIDS", 0) == 0;
    if (!display_ && !fids && !device_.empty()) {
      report_.Error(s, "DPAGE CURSOR= is only for display devices, not TYPE=" + device_ + " (DFS1645I)");
      return;
    }
    // ((l,c[,f]),...) or, as one position, (l,c[,f]).
    std::vector<const macro::Value*> positions;
    if (value.isList && !value.items.empty() && value.items[0].isList)
      for (const macro::Value& item : value.items) positions.push_back(&item);
    else
      positions.push_back(&value);
    for (const macro::Value* position : positions) {
      auto words = Words(*position);
      auto line = words.size() >= 2 ? Number(words[0], 9999) : std::nullopt;
      auto column = words.size() >= 2 ? Number(words[1], 9999) : std::nullopt;
      if (!position->isList || words.size() > 3 || !line || !column || *line == 0 || *column == 0) {
        report_.Error(s, "DPAGE CURSOR= must be ((line,column[,dfld]),...)");
        return;
      }
      if (size_.lines > 0 && (*line > size_.lines || *column > size_.columns)) {
        report_.Error(s, "DPAGE CURSOR=(" + std::to_string(*line) + "," + std::to_string(*column) +
                             ") lies beyond the device's " + std::to_string(size_.lines) + " lines of " +
                             std::to_string(size_.columns) + " (DFS1636I)");
        return;
      }
      if (words.size() == 3) {
        const std::string name = Upper(words[2]);
        if (name.empty()) {
          report_.Error(s, "DPAGE CURSOR= field name is empty (DFS1640I)");
          return;
        }
        if (!IsValidName(name)) {
          report_.Error(s, "DPAGE CURSOR= field name '" + name + "' is not a valid name");
          return;
        }
        controlFields_.push_back({name, s.line, std::string(s.text), "DPAGE CURSOR="});
      }
    }
  }

  // IBM, MFS language utility: DFLD statement: POS=(line,column[,page]) on the device, LTH=
  // 1 to the screen's size, the field within the screen; ATTR= of PROT/NOPROT, ALPHA/NUM,
  // NORM/HI/NODISP, NOMOD/MOD, one word of each (DFS1668I); a literal field takes its
  // literal's length.
  void Dfld(const Statement& s) {
    long length = 0;
    if (const auto* lth = Keyword(s, "LTH")) {
      auto n = Number(FirstWord(lth->value), 8000);
      if (!n || *n == 0) {
        report_.Error(s, "DFLD LTH must be 1 to 8000");
        return;
      }
      length = *n;
    } else if (const auto* first = Positional(s, 0); first && first->value.quoted) {
      length = static_cast<long>(first->value.text.size());
    }
    if (const auto* attr = Keyword(s, "ATTR")) {
      // The words in groups of which one may be given (DFS1668I: mutually exclusive).
      static const std::vector<std::vector<std::string>> kGroups = {
          {"PROT", "NOPROT"}, {"ALPHA", "NUM"}, {"NORM", "HI", "NODISP"}, {"NOMOD", "MOD"}};
      std::vector<std::string> taken(kGroups.size());
      for (const std::string& word : Words(attr->value)) {
        std::size_t group = kGroups.size();
        for (std::size_t g = 0; g < kGroups.size(); ++g)
          if (std::find(kGroups[g].begin(), kGroups[g].end(), word) != kGroups[g].end()) group = g;
        if (group == kGroups.size()) {
          report_.Error(s, "DFLD ATTR=" + word + " is not PROT, NOPROT, ALPHA, NUM, NORM, HI, NODISP, NOMOD or MOD");
          return;
        }
        if (!taken[group].empty() && taken[group] != word) {
          report_.Error(s, "DFLD ATTR= gives both " + taken[group] + " and " + word + " (DFS1668I)");
          return;
        }
        taken[group] = word;
      }
    }
    const std::string label = s.label.empty() ? std::string() : Upper(s.label) + dfldSuffix_;
    if (!label.empty()) deviceLabels_.push_back(label);
    if (DeviceBlocks* blocks = Blocks()) {
      const bool literal = Positional(s, 0) && Positional(s, 0)->value.quoted;
      ++blocks->fields;
      if (literal) blocks->literalBytes += length;
      else ++blocks->inputFields;
      blocks->stream += 5 + length;
    }
    DeviceField field;
    field.device = device_;
    field.lines = size_.lines;
    field.columns = size_.columns;
    field.page = std::max(page_, 1);
    field.name = label;
    field.length = length;
    if (const auto* first = Positional(s, 0); first && first->value.quoted) field.literal = first->value.text;
    if (const auto* attr = Keyword(s, "ATTR"))
      for (const std::string& w : Words(attr->value)) field.attributes += (field.attributes.empty() ? "" : ",") + w;
    const auto* pos = Keyword(s, "POS");
    if (!pos) {
      formats_[format_].push_back(field);
      return;
    }
    auto words = Words(pos->value);
    auto line = words.size() >= 2 ? Number(words[0], 9999) : std::nullopt;
    auto column = words.size() >= 2 ? Number(words[1], 9999) : std::nullopt;
    if (!line || !column || *line == 0 || *column == 0) {
      report_.Error(s, "DFLD POS= must be (line,column)");
      return;
    }
    *line += lineOffset_;  // a pass of a DO group after the first
    *column += columnOffset_;
    field.line = *line;
    field.column = *column;
    formats_[format_].push_back(field);
    if (size_.lines == 0) return;  // a device whose size is not known here
    // The attribute byte stands before the field: column 2 is the first a field may use.
    if (*line > size_.lines || *column > size_.columns ||
        (*line - 1) * size_.columns + *column - 1 + length > static_cast<long>(size_.lines) * size_.columns) {
      report_.Error(s, "DFLD at (" + std::to_string(*line) + "," + std::to_string(*column) + ") with LTH=" +
                           std::to_string(length) + " does not fit the device's " + std::to_string(size_.lines) +
                           " lines of " + std::to_string(size_.columns));
    }
  }

  void Msg(const Statement& s) {
    if (open_) CloseOpen(s, "the next MSG");
    Message m;
    m.line = s.line;
    m.name = s.label;
    if (m.name.empty()) {
      report_.Error(s, "MSG needs a label: it names the message descriptor");
    } else if (!IsValidName(m.name)) {
      report_.Error(s, "message name '" + m.name + "' is not a valid name");
    } else if (std::any_of(messages_.begin(), messages_.end(),
                           [&](const Message& x) { return x.name == m.name; })) {
      report_.Error(s, "message " + m.name + " is defined twice");
    }
    const auto* type = Keyword(s, "TYPE");
    std::string t = type ? FirstWord(type->value) : "INPUT";
    if (t == "OUTPUT") m.output = true;
    else if (t != "INPUT") report_.Error(s, "MSG TYPE=" + t + " must be INPUT or OUTPUT");
    if (const auto* next = Keyword(s, "NXT")) {
      m.next = Upper(FirstWord(next->value));
      if (m.next.empty()) report_.Error(s, "MSG NXT= names no message (DFS1375I)");
      else if (!IsValidName(m.next)) report_.Error(s, "MSG NXT=" + m.next + " is not a valid message name");
    }
    if (const auto* sor = Keyword(s, "SOR")) m.format = FirstWord(sor->value);
    MsgOptions(s, m.output);
    messages_.push_back(std::move(m));
    open_ = true;
    segments_ = 0;
  }

  // IBM, MFS language utility: MSG statement, OPT=1|2|3 (the message formatting option),
  // PAGE=YES|NO, FILL= only with TYPE=OUTPUT (DFS1386I) as C'c', X'hh', NULL or PT.
  void MsgOptions(const Statement& s, bool output) {
    if (const auto* opt = Keyword(s, "OPT")) {
      const std::string option = FirstWord(opt->value);
      if (option != "1" && option != "2" && option != "3") report_.Error(s, "MSG OPT=" + option + " must be 1, 2 or 3");
    }
    if (const auto* page = Keyword(s, "PAGE")) {
      const std::string paging = FirstWord(page->value);
      if (paging != "YES" && paging != "NO") report_.Error(s, "MSG PAGE=" + paging + " must be YES or NO");
    }
    if (const auto* fill = Keyword(s, "FILL")) {
      bool emptyChar = false;
      if (!output) report_.Error(s, "MSG FILL= is for TYPE=OUTPUT only (DFS1386I)");
      else if (!(FillFormOf(fill->value, &emptyChar) & kMsgFills))
        report_.Error(s, "MSG FILL= must be " + FillFormsText(kMsgFills));
      else if (emptyChar)
        report_.Warning(s, "MSG FILL=C'' gives no character; a blank is taken (DFS1378I)");
    }
  }

  // DO count ... ENDDO in a message (ReadMfsDo): the first pass runs as the statements come;
  // ENDDO runs the others.
  void MessageDo(const std::vector<Statement>& statements, std::size_t index) {
    const Statement& s = statements[index];
    if (s.op == "DO") {
      if (doStart_) report_.Error(s, "DO inside a DO: ENDDO is missing");
      std::vector<std::string> problems;
      const MfsDoGroup group = ReadMfsDo(s, true, &problems);
      for (const std::string& problem : problems) report_.Error(s, problem);
      doStart_ = index + 1;
      doCount_ = static_cast<int>(group.count);
      doPass_ = 1;
      return;
    }
    if (!doStart_) {
      report_.Error(s, "ENDDO without DO");
      return;
    }
    const std::size_t start = *doStart_;
    doStart_.reset();
    for (doPass_ = 2; doPass_ <= doCount_; ++doPass_)
      for (std::size_t i = start; i < index; ++i)
        if (statements[i].op == "MFLD") Mfld(statements[i]);
    doPass_ = 0;
  }

  // DO ... ENDDO in a device format (ReadMfsDo, MfsDoPassOffset): the first pass runs as
  // the statements come; ENDDO runs the others.
  void DeviceDo(const std::vector<Statement>& statements, std::size_t index) {
    const Statement& s = statements[index];
    if (s.op == "DO") {
      if (deviceDo_.start) report_.Error(s, "DO inside a DO: ENDDO is missing");
      std::vector<std::string> problems;
      DeviceDoGroup group;
      group.rule = ReadMfsDo(s, false, &problems);
      for (const std::string& problem : problems) report_.Error(s, problem);
      group.start = index + 1;
      deviceDo_ = group;
      dfldSuffix_ = MfsDoSuffix(group.rule, 0);
      return;
    }
    if (!deviceDo_.start) {
      report_.Error(s, "ENDDO without DO");
      return;
    }
    const DeviceDoGroup group = deviceDo_;
    deviceDo_ = DeviceDoGroup{};
    // The group's extent on the line: its first column and the last it fills.
    long first = 0, last = 0;
    for (std::size_t i = *group.start; i < index; ++i) {
      const Statement& d = statements[i];
      const auto* pos = Keyword(d, "POS");
      if (d.op != "DFLD" || !pos) continue;
      auto words = Words(pos->value);
      const long column = words.size() >= 2 ? Number(words[1], 9999).value_or(0) : 0;
      long length = 1;
      if (const auto* lth = Keyword(d, "LTH")) length = Number(FirstWord(lth->value), 8000).value_or(1);
      else if (const auto* text = Positional(d, 0); text && text->value.quoted) length = static_cast<long>(text->value.text.size());
      if (column == 0) continue;
      first = first == 0 ? column : std::min(first, column);
      last = std::max(last, column + length - 1);
    }
    for (long pass = 1; pass < group.rule.count; ++pass) {
      dfldSuffix_ = MfsDoSuffix(group.rule, pass);
      std::tie(lineOffset_, columnOffset_) = MfsDoPassOffset(group.rule, pass, first, last, size_.columns);
      for (std::size_t i = *group.start; i < index; ++i)
        if (statements[i].op == "DFLD") Dfld(statements[i]);
    }
    dfldSuffix_.clear();
    lineOffset_ = columnOffset_ = 0;
  }

  void Seg(const Statement& s) {
    password_ = false;
    if (!open_) report_.Error(s, "SEG outside a MSG");
    else ++segments_, ++messages_.back().segments;
  }

  void MsgEnd(const Statement& s) {
    if (doStart_) report_.Error(s, "MSGEND inside a DO: ENDDO is missing");
    doStart_.reset();
    doPass_ = 0;
    password_ = false;
    if (!open_) report_.Error(s, "MSGEND without MSG");
    open_ = false;
  }

  void Mfld(const Statement& s) {
    if (!open_) {
      report_.Error(s, "MFLD outside a MSG");
      return;
    }
    // IBM, MFS language utility: PASSWORD statement: the MFLDs after it, before the first SEG,
    // give the password; they are no fields of the message.
    if (password_) return;
    if (segments_ == 0) {
      report_.Warning(s, "MFLD before any SEG; a segment is assumed");
      segments_ = 1;
    }
    const bool output = messages_.back().output;
    // A literal field ('TEXT' or (name,'TEXT')) takes the literal's length unless LTH= gives
    // one, a system literal ((name,DATE2)) the length MFS gives it.
    const macro::Value* literal = nullptr;
    const SystemLiteral* system = nullptr;
    bool named = false;
    if (const auto* first = Positional(s, 0)) {
      const macro::Value& v = first->value;
      if (v.quoted) literal = &v;
      named = !v.quoted && (v.isList ? !v.items.empty() && !v.items[0].isList && !v.items[0].quoted &&
                                           !v.items[0].text.empty()
                                     : !v.text.empty());
      if (v.isList && v.items.size() > 1 && v.items[1].quoted) literal = &v.items[1];
      else if (v.isList && v.items.size() > 1 && !v.items[1].isList)
        system = FindSystemLiteral(Upper(v.items[1].text));
    }
    if (!MfldRules(s, output, literal, system, named)) return;
    long length = 0;
    if (const auto* lth = Keyword(s, "LTH")) {
      // LTH=n, or LTH=(pp,n) for an input field taken from position pp of its device field.
      auto words = Words(lth->value);
      auto n = words.empty() ? std::nullopt : Number(words.back(), 8000);
      if (!n || *n == 0 || words.size() > 2) {
        report_.Error(s, "MFLD LTH must be 1 to 8000, or (position,length) (DFS1707I)");
        return;
      }
      if (words.size() == 2) {
        auto pp = Number(words[0], 8000);
        if (output) {
          report_.Error(s, "MFLD LTH=(pp,nn) is for input messages only (DFS1452I)");
          return;
        }
        if (!pp || *pp == 0) {
          report_.Error(s, "MFLD LTH=(pp,nn) position must be 1 to 8000");
          return;
        }
      }
      length = *n;
    } else if (literal) {
      length = static_cast<long>(literal->text.size());
    } else if (system) {
      length = system->length;
    } else {
      report_.Error(s, "MFLD needs LTH= (or a literal) (DFS1460I)");
      return;
    }
    // The field's length holds its attribute bytes: 2 for ATTR=YES, 2 for each extended
    // attribute, and at least one byte of data (DFS1133I).
    if (const long bytes = AttributeBytes(s); bytes > 0 && length < bytes + 1) {
      report_.Error(s, "MFLD LTH=" + std::to_string(length) + " leaves no room for data after its " +
                           std::to_string(bytes) + " attribute bytes (DFS1133I)");
      return;
    }
    Message& m = messages_.back();
    m.length = std::min(kMaxLength, m.length + length);
    MessageField field;
    field.segment = segments_;
    field.length = length;
    if (const auto* first = Positional(s, 0)) {
      const macro::Value& v = first->value;
      if (v.quoted) field.literal = v.text;
      else if (!v.isList) field.dfld = Upper(v.text);
      else if (!v.items.empty()) {
        if (!v.items[0].isList && !v.items[0].quoted) field.dfld = Upper(v.items[0].text);
        if (v.items.size() > 1 && v.items[1].quoted) field.literal = v.items[1].text;
        else if (v.items.size() > 1 && !v.items[1].isList && FindSystemLiteral(Upper(v.items[1].text)))
          field.systemLiteral = Upper(v.items[1].text);
      }
    }
    if (const auto* attr = Keyword(s, "ATTR")) field.attr = FirstWord(attr->value) == "YES";
    if (doPass_ > 0 && !field.dfld.empty()) field.dfld += MfsDoSuffix(MfsDoGroup{}, doPass_ - 1);
    m.fields.push_back(std::move(field));
  }

  // The attribute bytes an MFLD's ATTR=YES|NO[,nn] reserves at the start of its field.
  static long AttributeBytes(const Statement& s) {
    const auto* attr = Keyword(s, "ATTR");
    if (!attr) return 0;
    long bytes = 0;
    for (const std::string& word : Words(attr->value))
      if (word == "YES") bytes += 2;
      else if (auto n = Number(word, 100)) bytes += 2 * *n;
    return bytes;
  }

  // IBM, MFS language utility: MFLD statement and its messages: a literal of an output message
  // needs its DFLD name, (dfldname,'literal') (DFS1451I); FILL= and EXIT= only in input
  // messages (DFS1453I, DFS1454I); a system literal takes no LTH= (DFS1457I), ATTR= or JUST=
  // (DFS1456I) and only output messages have them (DFS1458I); a literal takes no ATTR=
  // (DFS1706I); JUST=L|R; ATTR=YES|NO with the number of extended attributes; FILL= of
  // X'hh', C'c' or NULL. False after an error.
  bool MfldRules(const Statement& s, bool output, const macro::Value* literal, const SystemLiteral* system,
                 bool named) {
    const auto* lth = Keyword(s, "LTH");
    const auto* attr = Keyword(s, "ATTR");
    const auto* just = Keyword(s, "JUST");
    const auto* fill = Keyword(s, "FILL");
    std::string problem;
    if (system && !output)
      problem = "MFLD system literal " + std::string(system->name) + " is for output messages only (DFS1458I)";
    else if (system && lth)
      problem = "MFLD system literal " + std::string(system->name) + " takes no LTH=: its length is MFS's (DFS1457I)";
    else if (system && (attr || just))
      problem = "MFLD system literal " + std::string(system->name) + " takes no " + (attr ? "ATTR=" : "JUST=") +
                " (DFS1456I)";
    else if (literal && attr)
      problem = "MFLD ATTR= is not for a literal field (DFS1706I)";
    else if (literal && output && !named)
      problem = "MFLD literal of an output message needs its DFLD name: (dfldname,'literal') (DFS1451I)";
    else if (fill && output)
      problem = "MFLD FILL= is for input messages only (DFS1453I)";
    else if (Keyword(s, "EXIT") && output)
      problem = "MFLD EXIT= is for input messages only (DFS1454I)";
    if (problem.empty() && just) {
      const std::string side = FirstWord(just->value);
      if (side != "L" && side != "R") problem = "MFLD JUST=" + side + " must be L or R";
    }
    if (problem.empty() && attr) {
      auto words = Words(attr->value);
      const bool yesNo = !words.empty() && (words[0] == "YES" || words[0] == "NO" || words[0].empty());
      const bool count = words.size() < 2 || Number(words[1], 100).has_value();
      if (words.empty() || words.size() > 2 || (!yesNo && !(words.size() == 1 && Number(words[0], 100))) || !count)
        problem = "MFLD ATTR= must be YES or NO, and the number of extended attributes: ATTR=(YES,n)";
    }
    if (problem.empty() && fill) {
      bool emptyChar = false;
      if (!(FillFormOf(fill->value, &emptyChar) & kMfldFills)) problem = "MFLD FILL= must be " + FillFormsText(kMfldFills);
      else if (emptyChar) report_.Warning(s, "MFLD FILL=C'' gives no character; a blank is taken (DFS1378I)");
    }
    if (problem.empty()) return true;
    report_.Error(s, problem);
    return false;
  }

  Message* FindInput(const std::string& name) {
    for (auto& m : messages_)
      if (!m.output && m.name == name) return &m;
    return nullptr;
  }

  void Finish(const std::vector<Statement>& statements) {
    int lastLine = statements.empty() ? 0 : statements.back().line;
    if (messages_.empty()) report_.Add(lastLine, Severity::Error, "no MSG statement");
    for (const auto& [format, devices] : deviceBlocks_)
      for (const DeviceBlocks& d : devices)
        for (auto [block, size] : {std::pair{"DOF", d.output ? DofSize(d) : 0}, {"DIF", d.input ? DifSize(d) : 0}})
          if (size > kMaxDeviceBlock)
            report_.Add(d.line, Severity::Error,
                        std::string("the ") + block + " of FMT " + format + " for " + d.device + " is " +
                            std::to_string(size) + " bytes, more than a block may hold (32767, DFS1155I)");
    if (report_.HasErrors()) return;

    std::vector<const Message*> inputs;
    for (const auto& m : messages_)
      if (!m.output) inputs.push_back(&m);
    for (auto& mod : messages_) {
      if (!mod.output) continue;
      Message* mid = nullptr;
      if (!mod.next.empty()) {
        mid = FindInput(mod.next);
        // IBM, MFS language utility message DFS1127I: the NXT= of an output message names an
        // input message that uses the same format (SOR=); one the run does not define may be
        // in the library already, so only a warning here.
        const bool isOutput = std::any_of(messages_.begin(), messages_.end(),
                                          [&](const Message& x) { return x.output && x.name == mod.next; });
        if (isOutput)
          report_.Add(mod.line, Severity::Error,
                      "NXT=" + mod.next + " of MSG " + mod.name + " names an output message, not an input one (DFS1127I)");
        else if (mid && !mod.format.empty() && !mid->format.empty() && mid->format != mod.format)
          report_.Add(mod.line, Severity::Error,
                      "NXT=" + mod.next + " of MSG " + mod.name + " uses format " + mid->format + ", not " +
                          mod.format + " (DFS1127I)");
        else if (!mid)
          report_.Add(mod.line, Severity::Warning,
                      "NXT=" + mod.next + " of MSG " + mod.name + " is not an input MSG of this source");
      } else if (inputs.size() == 1) {
        mid = FindInput(inputs.front()->name);
      }
      if (mid) mid->used = true;
      Add(mod.name, &mod, mid);
    }
    // Input messages that no output message names stand as members of their own.
    for (const auto& mid : messages_)
      if (!mid.output && !mid.used) Add(mid.name, nullptr, &mid);
  }

  void Add(const std::string& name, const Message* mod, const Message* mid) {
    GeneratedObject object;
    object.file = store::File::MfsGens;
    object.name = name;
    object.member = Blank();
    namespace f = store::layout::mfs_member;
    const std::string format = mod && !mod->format.empty() ? mod->format : mid ? mid->format : "";
    PutText(object.member, f::kModName, name);
    PutNumber(object.member, f::kMidLength, mid ? mid->length : 0);
    PutNumber(object.member, f::kModLength, mod ? mod->length : 0);
    Stamp(object.member, f::kGenDate);
    PutText(object.member, f::kMidName, mid ? mid->name : "");
    using store::layout::SetLetter;
    namespace object_kind = store::layout::dbd_object;
    if (auto it = formats_.find(format); !format.empty() && it != formats_.end())
      for (const DeviceField& d : it->second) {
        namespace df = store::layout::mfs_dfld;
        Record r = Blank();
        PutText(r, df::kName, name);
        SetLetter(r, df::kKind, object_kind::kDfld);
        PutText(r, df::kFormat, format);
        PutText(r, df::kDevice, d.device);
        if (d.lines > 0) {
          PutNumber(r, df::kLines, d.lines);
          PutNumber(r, df::kColumns, d.columns);
        }
        PutNumber(r, df::kPage, d.page);
        PutText(r, df::kFieldName, d.name);
        if (d.line > 0) {
          PutNumber(r, df::kLine, d.line);
          PutNumber(r, df::kColumn, d.column);
        }
        PutNumber(r, df::kLength, d.length);
        PutText(r, df::kAttributes, d.attributes);
        PutText(r, df::kLiteral, d.literal);
        object.objects.push_back(r);
      }
    for (const Message* m : {mod, mid}) {
      if (!m) continue;
      int number = 0;
      for (const MessageField& field : m->fields) {
        namespace mf = store::layout::mfs_mfld;
        Record r = Blank();
        PutText(r, mf::kName, name);
        SetLetter(r, mf::kKind, object_kind::kMfld);
        PutText(r, mf::kMessage, m->name);
        SetLetter(r, mf::kDirection, m->output ? 'O' : 'I');
        PutNumber(r, mf::kSegment, field.segment);
        PutNumber(r, mf::kNumber, ++number);
        PutText(r, mf::kFieldName, field.dfld);
        PutNumber(r, mf::kLength, field.length);
        PutText(r, mf::kSystemLiteral, field.systemLiteral);
        SetLetter(r, mf::kAttr, field.attr ? 'Y' : 'N');
        PutText(r, mf::kLiteral, field.literal);
        object.objects.push_back(r);
      }
    }
    auto block = [&](const char* type, const std::string& blockName, const std::string& device, long size, long buffer) {
      namespace bf = store::layout::mfs_block;
      Record r = Blank();
      PutText(r, bf::kName, name);
      SetLetter(r, bf::kKind, object_kind::kMfsBlock);
      PutText(r, bf::kBlock, type);
      PutText(r, bf::kBlockName, blockName);
      PutText(r, bf::kDevice, device);
      PutNumber(r, bf::kSize, std::min(size, 999999L));
      PutNumber(r, bf::kBuffer, std::min(buffer, 999999L));
      object.objects.push_back(r);
    };
    if (mod) block("MOD", mod->name, "", MessageBlockSize(*mod), 0);
    if (mid) block("MID", mid->name, "", MessageBlockSize(*mid), MidBuffer(*mid));
    if (auto it = deviceBlocks_.find(format); !format.empty() && it != deviceBlocks_.end())
      for (const DeviceBlocks& d : it->second) {
        if (d.output) block("DOF", format, d.device, DofSize(d), DofBuffer(d));
        if (d.input) block("DIF", format, d.device, DifSize(d), 0);
      }
    result_->objects.push_back(std::move(object));
  }

  GenResult* result_;
  Reporter report_;
  std::vector<Message> messages_;
  bool open_ = false;
  int segments_ = 0;
  DeviceSize size_;  // of the current DEV; 0 lines: not known here
  const MfsDeviceSizes& devices_;
  std::string format_, device_;  // the current FMT's label, its DEV TYPE=
  int page_ = 0;                 // DPAGEs of the current DEV
  bool display_ = false;         // the current DEV is a 3270 display
  bool password_ = false;        // MFLDs of a PASSWORD statement follow
  bool inFormat_ = false, inDevice_ = false;  // between FMT and FMTEND; after a DEV
  int divs_ = 0;                               // the DIVs of the current DEV
  bool pageOpen_ = false, pageExplicit_ = false;  // a device page (a DPAGE's, or the DEV's own)
  int pageFields_ = 0, pageLine_ = 0;
  std::string pageText_;
  struct DeviceDoGroup {
    std::optional<std::size_t> start;  // its first statement
    MfsDoGroup rule;
  };
  DeviceDoGroup deviceDo_;              // an open DO of DFLDs
  std::string dfldSuffix_;              // the label suffix of its pass
  long lineOffset_ = 0, columnOffset_ = 0;
  std::optional<std::size_t> doStart_;  // the first statement of an open DO
  int doCount_ = 0, doPass_ = 0;        // its count; the pass MFLDs are read in (0: no DO)
  struct ControlField {
    std::string name;
    int line;
    std::string text;
    std::string what;
  };
  std::vector<ControlField> controlFields_;  // PFK= and CURSOR= field names of the current DEV
  std::vector<std::string> deviceLabels_;    // its DFLD labels
  std::map<std::string, std::vector<DeviceBlocks>> deviceBlocks_;  // the DEVs of each format
  std::map<std::string, std::vector<DeviceField>> formats_;  // the DFLDs of each format
};

}  // namespace

long MfsSystemLiteralLength(std::string_view name) {
  const SystemLiteral* literal = FindSystemLiteral(name);
  return literal ? literal->length : 0;
}

// IBM, MFS language utility: DO statement. In a format, DO count[,line-increment[,column-
// increment|MAX]][,SUF=nn] repeats the DFLDs up to ENDDO count times (1 to 99; DFS1705I: a
// count of 0 is taken as 1), each label given the suffix of its pass (from SUF=, 01 when
// none), each pass line-increment lines further down (1 when none; 2 digits, DFS1483I), or,
// with a column increment (3 digits, DFS1485I) or MAX (the group's own width), across the
// line first. In a message, DO count repeats the MFLDs, each DFLD name given the suffix 01,
// 02, ... of its pass. How passes go on to the next line when the line is full is IBM's
// description of MAX as read here: as many passes as fit on the line, then the next one.
MfsDoGroup ReadMfsDo(const Statement& s, bool message, std::vector<std::string>* problems) {
  MfsDoGroup group;
  auto number = [&](std::size_t i, long limit) -> std::optional<long> {
    const auto* operand = Positional(s, i);
    return operand && !operand->value.empty() ? Number(FirstWord(operand->value), limit) : std::nullopt;
  };
  group.count = number(0, 99).value_or(-1);
  if (group.count <= 0) {
    problems->push_back(group.count == 0 ? "DO count of 0; 1 is taken (DFS1705I)" : "DO count must be 1 to 99");
    group.count = 1;
  }
  if (message) return group;
  if (Positional(s, 1) && !Positional(s, 1)->value.empty()) {
    auto increment = number(1, 99);
    if (!increment) problems->push_back("DO line increment must be 0 to 99 (DFS1483I)");
    group.lineIncrement = increment.value_or(1);
  }
  if (const auto* column = Positional(s, 2); column && !column->value.empty()) {
    if (Upper(FirstWord(column->value)) == "MAX") {
      group.columnIncrement = -1;
    } else if (auto increment = number(2, 999); increment && *increment > 0) {
      group.columnIncrement = *increment;
    } else {
      problems->push_back("DO column increment must be 1 to 999 or MAX (DFS1485I)");
    }
  }
  if (const auto* suffix = Keyword(s, "SUF")) {
    auto first = Number(FirstWord(suffix->value), 99);
    if (!first) problems->push_back("DO SUF= must be 0 to 99");
    group.suffix = first.value_or(1);
  }
  return group;
}

std::string MfsDoSuffix(const MfsDoGroup& group, long pass) {
  const long n = group.suffix + pass;
  return (n < 10 ? "0" : "") + std::to_string(n % 100);
}

std::pair<long, long> MfsDoPassOffset(const MfsDoGroup& group, long pass, long first, long last, long deviceColumns) {
  const long across = group.columnIncrement == -1 ? last - first + 2 : group.columnIncrement;
  const long perLine = across <= 0           ? 1
                       : deviceColumns > 0 ? std::max(1L, 1 + (deviceColumns - last) / across)
                                           : group.count;
  return {(pass / perLine) * group.lineIncrement, (pass % perLine) * std::max(across, 0L)};
}

// IBM, MFS device characteristics table: made at system definition for the devices the TYPE or
// TERMINAL macros name TYPE=3270-An, with the screen size of their SIZE=.
MfsDeviceSizes MfsDeviceSizesFromStage1(const std::vector<Statement>& statements) {
  MfsDeviceSizes sizes;
  for (const Statement& s : statements) {
    if (!s.ok || (s.op != "TYPE" && s.op != "TERMINAL")) continue;
    const auto* type = Keyword(s, "TYPE");
    const auto* size = Keyword(s, "SIZE");
    if (!type || !size) continue;
    std::string t = Upper(FirstWord(type->value));
    if (t.rfind("3270-A", 0) != 0) continue;
    auto n = Number(t.substr(6), 15);
    auto words = Words(size->value);
    if (!n || words.size() != 2) continue;
    auto lines = Number(words[0], 255), columns = Number(words[1], 255);
    if (lines && columns && *lines > 0 && *columns > 0)
      sizes[static_cast<int>(*n)] = {static_cast<int>(*lines), static_cast<int>(*columns)};
  }
  return sizes;
}

bool ParseMfsDeviceSizes(std::string_view text, MfsDeviceSizes* sizes, std::string* error) {
  MfsDeviceSizes parsed;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of(", ", at);
    const std::string entry = Upper(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (entry.empty()) continue;
    const std::size_t eq = entry.find('='), x = entry.find('X', eq == std::string::npos ? 0 : eq);
    std::string device = eq == std::string::npos ? std::string() : entry.substr(0, eq);
    for (const char* prefix : {"3270-A", "A"})
      if (device.rfind(prefix, 0) == 0) {
        device = device.substr(std::strlen(prefix));
        break;
      }
    const std::optional<long> n = Number(device, 15);
    std::optional<long> lines, columns;
    if (eq != std::string::npos && x != std::string::npos) {
      lines = Number(entry.substr(eq + 1, x - eq - 1), 255);
      columns = Number(entry.substr(x + 1), 255);
    }
    if (!n || !lines || !columns || *n == 0 || *lines == 0 || *columns == 0) {
      *error = "'" + entry + "' is not 3270-An=LINESxCOLUMNS (n 1 to 15, lines and columns 1 to 255)";
      return false;
    }
    parsed[static_cast<int>(n.value())] = {static_cast<int>(lines.value()), static_cast<int>(columns.value())};
  }
  *sizes = std::move(parsed);
  return true;
}

GenResult GenerateMfs(const std::vector<Statement>& statements, const MfsDeviceSizes& devices) {
  GenResult result;
  result.kind = SourceKind::Mfs;
  MfsGenerator(&result, devices).Run(statements);
  if (result.returnCode >= 8) result.objects.clear();
  return result;
}

}  // namespace imsrt::gen
