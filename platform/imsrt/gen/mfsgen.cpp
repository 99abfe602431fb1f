// mfsgen.cpp - MFS generation of what the catalog holds: message descriptors and their lengths.
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/gen/operands.h"

namespace imsrt::gen {

using namespace detail;

namespace {

constexpr long kMaxLength = 99999999;

// IBM, MFS language utility: MFLD statement, system literals an output message field may
// take in place of a literal, with the lengths MFS gives them.
struct SystemLiteral {
  const char* name;
  long length;
};
constexpr SystemLiteral kSystemLiterals[] = {
    {"LTSEQ", 5},    {"LTNAME", 8},    {"TIME", 8},      {"DATE1", 6},     {"DATE2", 8},
    {"DATE3", 8},    {"DATE4", 8},     {"DATE1Y4", 8},   {"DATE2Y4", 10},  {"DATE3Y4", 10},
    {"DATE4Y4", 10}, {"DATEJUL", 6},   {"DATEUSA", 8},   {"DATEEUR", 8},   {"DATEISO", 10},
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
  int line = 0;
  bool ended = false;
  bool used = false;
  std::vector<MessageField> fields;
};

class MfsGenerator {
 public:
  MfsGenerator(GenResult* result, const MfsDeviceSizes& devices) : result_(result), report_(result), devices_(devices) {}

  void Run(const std::vector<Statement>& statements) {
    bool ended = false;
    for (const auto& s : statements) {
      if (ended) {
        report_.Warning(s, "statement after END is ignored");
        continue;
      }
      if (s.op == "MSG") Msg(s);
      else if (s.op == "SEG") Seg(s);
      else if (s.op == "MFLD") Mfld(s);
      else if (s.op == "MSGEND") MsgEnd(s);
      else if (s.op == "END") ended = true;
      else if (s.op == "DEV") Dev(s);
      else if (s.op == "DFLD") Dfld(s);
      else if (s.op == "FMT" || s.op == "FMTEND" || s.op == "DIV" ||
               s.op == "DPAGE" || s.op == "PPAGE" || s.op == "LPAGE" ||
               s.op == "PASSWORD" || s.op == "DO" || s.op == "ENDDO" || s.op == "TITLE" ||
               s.op == "PRINT" || s.op == "SPACE" || s.op == "EJECT" || s.op == "STACK" ||
               s.op == "UNSTACK" || s.op == "COPY" || s.op == "EQU" || s.op == "ALPHA" ||
               s.op == "TABLE" || s.op == "IF" || s.op == "TABLEEND" || s.op == "RCD" ||
               s.op == "RESCAN" || s.op == "PDB" || s.op == "PD" || s.op == "PDBEND") {
        if (s.op == "FMT" && open_) CloseOpen(s, "FMT");
        if (s.op == "FMT") {
          format_ = s.label;
          device_.clear();
          page_ = 0;
        }
        if (s.op == "DPAGE") ++page_;
      } else {
        report_.UndefinedOperation(s);
      }
    }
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

  void Dev(const Statement& s) {
    size_ = DeviceSize{};
    page_ = 0;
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
  }

  // IBM, MFS language utility: DFLD statement: POS=(line,column[,page]) on the device, LTH=
  // 1 to the screen's size, the field within the screen; ATTR= of PROT/NOPROT, ALPHA/NUM,
  // NORM/HI/NODISP, NOMOD/MOD; a literal field takes its literal's length.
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
      static const char* const kAttributes[] = {"PROT", "NOPROT", "ALPHA", "NUM", "NORM", "HI", "NODISP", "NOMOD", "MOD"};
      for (const std::string& word : Words(attr->value))
        if (std::none_of(std::begin(kAttributes), std::end(kAttributes), [&](const char* a) { return word == a; })) {
          report_.Error(s, "DFLD ATTR=" + word + " is not PROT, NOPROT, ALPHA, NUM, NORM, HI, NODISP, NOMOD or MOD");
          return;
        }
    }
    DeviceField field;
    field.device = device_;
    field.lines = size_.lines;
    field.columns = size_.columns;
    field.page = std::max(page_, 1);
    field.name = s.label;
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
    if (const auto* next = Keyword(s, "NXT")) m.next = FirstWord(next->value);
    if (const auto* sor = Keyword(s, "SOR")) m.format = FirstWord(sor->value);
    messages_.push_back(std::move(m));
    open_ = true;
    segments_ = 0;
  }

  void Seg(const Statement& s) {
    if (!open_) report_.Error(s, "SEG outside a MSG");
    else ++segments_;
  }

  void MsgEnd(const Statement& s) {
    if (!open_) report_.Error(s, "MSGEND without MSG");
    open_ = false;
  }

  void Mfld(const Statement& s) {
    if (!open_) {
      report_.Error(s, "MFLD outside a MSG");
      return;
    }
    if (segments_ == 0) {
      report_.Warning(s, "MFLD before any SEG; a segment is assumed");
      segments_ = 1;
    }
    long length = 0;
    if (const auto* lth = Keyword(s, "LTH")) {
      // LTH=n, or LTH=(position,n) for an output field taken from a position.
      auto words = Words(lth->value);
      auto n = words.empty() ? std::nullopt : Number(words.back(), 8000);
      if (!n || *n == 0) {
        report_.Error(s, "MFLD LTH must be 1 to 8000");
        return;
      }
      length = *n;
    } else if (const auto* first = Positional(s, 0)) {
      // A literal field ('TEXT' or (name,'TEXT')) takes the literal's length, a system
      // literal ((name,DATE2)) the length MFS gives it.
      const macro::Value* literal = nullptr;
      const SystemLiteral* system = nullptr;
      if (first->value.quoted) literal = &first->value;
      else if (first->value.isList && first->value.items.size() > 1 && first->value.items[1].quoted)
        literal = &first->value.items[1];
      else if (first->value.isList && first->value.items.size() > 1 && !first->value.items[1].isList)
        system = FindSystemLiteral(Upper(first->value.items[1].text));
      if (literal) {
        length = static_cast<long>(literal->text.size());
      } else if (system) {
        if (!messages_.back().output) {
          report_.Error(s, "MFLD system literal " + std::string(system->name) + " is for output messages only");
          return;
        }
        length = system->length;
      } else {
        report_.Error(s, "MFLD needs LTH= (or a literal)");
        return;
      }
    } else {
      report_.Error(s, "MFLD needs LTH= (or a literal)");
      return;
    }
    if (const auto* attr = Keyword(s, "ATTR")) {
      auto words = Words(attr->value);
      if (!words.empty() && words[0] == "YES") length += 2;
      if (words.size() > 1) {
        auto extra = Number(words[1], 100);
        if (extra) length += 2 * *extra;
      }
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
    m.fields.push_back(std::move(field));
  }

  Message* FindInput(const std::string& name) {
    for (auto& m : messages_)
      if (!m.output && m.name == name) return &m;
    return nullptr;
  }

  void Finish(const std::vector<Statement>& statements) {
    int lastLine = statements.empty() ? 0 : statements.back().line;
    if (messages_.empty()) report_.Add(lastLine, Severity::Error, "no MSG statement");
    if (report_.HasErrors()) return;

    std::vector<const Message*> inputs;
    for (const auto& m : messages_)
      if (!m.output) inputs.push_back(&m);
    for (auto& mod : messages_) {
      if (!mod.output) continue;
      Message* mid = nullptr;
      if (!mod.next.empty()) {
        mid = FindInput(mod.next);
        if (!mid)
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
  std::map<std::string, std::vector<DeviceField>> formats_;  // the DFLDs of each format
};

}  // namespace

long MfsSystemLiteralLength(std::string_view name) {
  const SystemLiteral* literal = FindSystemLiteral(name);
  return literal ? literal->length : 0;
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

GenResult GenerateMfs(const std::vector<Statement>& statements, const MfsDeviceSizes& devices) {
  GenResult result;
  result.kind = SourceKind::Mfs;
  MfsGenerator(&result, devices).Run(statements);
  if (result.returnCode >= 8) result.objects.clear();
  return result;
}

}  // namespace imsrt::gen
