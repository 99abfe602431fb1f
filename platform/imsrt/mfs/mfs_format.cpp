// mfs_format.cpp - reads MFS statements into formats and message descriptors.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/mfs/mfs_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>

#include <dirent.h>

#include "platform/imsrt/gen/operands.h"

namespace imsrt::mfs {

using gen::detail::FirstWord;
using gen::detail::Keyword;
using gen::detail::Number;
using gen::detail::Positional;
using gen::detail::Upper;
using gen::detail::Words;
using macro::Diagnostic;
using macro::Severity;
using macro::Statement;

const Device* Format::Display() const {
  for (const Device& d : devices)
    if (d.lines > 0) return &d;
  return nullptr;
}

int MessageSegment::Length() const {
  int n = 0;
  for (const MessageField& f : fields) n += f.length + (f.attributeBytes ? 2 : 0);
  return n;
}

const Format* Source::FindFormat(std::string_view name) const {
  for (const Format& f : formats)
    if (f.name == name) return &f;
  return nullptr;
}

const MessageDescriptor* Source::FindMessage(std::string_view name) const {
  for (const MessageDescriptor& m : messages)
    if (m.name == name) return &m;
  return nullptr;
}

// IBM, MFS language utility: DEV statement TYPE=: (3270,1) is 12 lines of 40, (3270,2) 24 of
// 80; 3270-An is the device the system definition's TYPE/TERMINAL macro names with SIZE=.
bool DisplaySize(std::string_view type, const DeviceSizes& sizes, int* lines, int* columns) {
  std::string t(type);
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  if (t == "3270,1") { *lines = 12; *columns = 40; return true; }
  if (t == "3270,2") { *lines = 24; *columns = 80; return true; }
  if (t.rfind("3270-A", 0) == 0 && t.size() > 6) {
    auto n = Number(t.substr(6), 15);
    if (!n) return false;
    auto it = sizes.find(static_cast<int>(*n));
    *lines = it != sizes.end() ? it->second.first : 24;
    *columns = it != sizes.end() ? it->second.second : 80;
    return true;
  }
  return false;
}

namespace {

// IBM, MFS language utility: FILL=C'c' or X'hh' (an EBCDIC byte; taken here as its ASCII
// character where it has one, X'40' a blank), NULL, PT.
bool ReadFill(const macro::Value& value, char* fill, bool* isNull) {
  std::string text = value.isList && !value.items.empty() ? value.items[0].text : value.text;
  std::string upper = Upper(text);
  *isNull = false;
  if (upper == "NULL" || upper == "PT") { *isNull = true; return true; }
  if (upper.size() == 4 && upper[0] == 'C' && upper[1] == '\'' && upper[3] == '\'') { *fill = text[2]; return true; }
  if (upper.size() == 5 && upper[0] == 'X' && upper[1] == '\'' && upper[4] == '\'' &&
      std::isxdigit(static_cast<unsigned char>(upper[2])) && std::isxdigit(static_cast<unsigned char>(upper[3]))) {
    int byte = std::stoi(upper.substr(2, 2), nullptr, 16);
    *fill = byte == 0x40 ? ' ' : byte == 0xF0 ? '0' : byte == 0x5C ? '*' : byte == 0x00 ? '\0' : '?';
    return true;
  }
  if (value.quoted && text.size() == 1) { *fill = text[0]; return true; }
  return false;
}

class Reader {
 public:
  Reader(std::vector<Diagnostic>* diagnostics, const DeviceSizes& sizes) : diagnostics_(diagnostics), sizes_(sizes) {}

  Source Read(const std::vector<Statement>& statements) {
    for (const Statement& s : statements) {
      if (!s.ok) continue;
      if (s.op == "FMT" || s.op == "FMTEND" || s.op == "MSG" || s.op == "MSGEND") OpenDoEnds(s);
      if (s.op == "FMT") { source_.formats.push_back({}); source_.formats.back().name = s.label; message_ = nullptr; }
      else if (s.op == "DEV") Dev(s);
      else if (s.op == "DO") Do(s);
      else if (s.op == "ENDDO") EndDo(s);
      else if (s.op == "DPAGE") Dpage(s);
      else if (s.op == "DFLD") Dfld(s);
      else if (s.op == "MSG") Msg(s);
      else if (s.op == "LPAGE") Lpage(s);
      else if (s.op == "SEG") Seg(s);
      else if (s.op == "MFLD") Mfld(s);
      else if (s.op == "MSGEND") { CheckConditions(); message_ = nullptr; }
    }
    return std::move(source_);
  }

 private:
  void Error(const Statement& s, std::string message) {
    diagnostics_->push_back({s.line, Severity::Error, std::move(message), s.text});
  }

  Device* CurrentDevice(const Statement& s) {
    if (source_.formats.empty() || source_.formats.back().devices.empty()) {
      Error(s, s.op + " outside a FMT and DEV");
      return nullptr;
    }
    return &source_.formats.back().devices.back();
  }

  void Dev(const Statement& s) {
    if (source_.formats.empty()) { Error(s, "DEV outside a FMT"); return; }
    Device d;
    if (const auto* type = Keyword(s, "TYPE")) {
      auto words = Words(type->value);
      for (std::size_t i = 0; i < words.size(); ++i) d.type += (i ? "," : "") + words[i];
    }
    if (!DisplaySize(d.type, sizes_, &d.lines, &d.columns)) d.lines = d.columns = 0;
    // IBM, MFS language utility: DEV PFK=(name,'lit1','lit2',...) in key order, or
    // PFK=(name,n='lit',...) by key number (1-36).
    if (const auto* pfk = Keyword(s, "PFK"); pfk && pfk->value.isList && !pfk->value.items.empty()) {
      d.pfkField = Upper(pfk->value.items[0].text);
      int next = 1;
      for (std::size_t i = 1; i < pfk->value.items.size(); ++i, ++next) {
        const macro::Value& item = pfk->value.items[i];
        std::string text = item.text;
        auto eq = item.quoted ? std::string::npos : text.find('=');
        if (eq != std::string::npos) {
          auto n = Number(text.substr(0, eq), 36);
          std::string lit = text.substr(eq + 1);
          if (lit.size() >= 2 && lit.front() == '\'' && lit.back() == '\'') lit = lit.substr(1, lit.size() - 2);
          if (!n || *n == 0) { Error(s, "DEV PFK= key number must be 1 to 36"); continue; }
          next = static_cast<int>(*n);
          d.pfk[next] = lit;
        } else if (!text.empty()) {
          d.pfk[next] = text;
        }
      }
    }
    source_.formats.back().devices.push_back(std::move(d));
  }

  void Dpage(const Statement& s) {
    Device* d = CurrentDevice(s);
    if (!d) return;
    DevicePage page;
    page.name = s.label;
    // IBM, MFS language utility: DPAGE CURSOR=((lll,ccc[,dfld]),...): the first pair places the cursor.
    if (const auto* cursor = Keyword(s, "CURSOR")) {
      const macro::Value* pair = &cursor->value;
      if (pair->isList && !pair->items.empty() && pair->items[0].isList) pair = &pair->items[0];
      auto words = Words(*pair);
      if (words.size() >= 2) {
        page.cursorLine = static_cast<int>(Number(words[0], 999).value_or(0));
        page.cursorColumn = static_cast<int>(Number(words[1], 999).value_or(0));
      }
    }
    d->pages.push_back(std::move(page));
  }

  void Dfld(const Statement& s) {
    Device* d = CurrentDevice(s);
    if (!d) return;
    if (d->pages.empty()) d->pages.push_back({});  // no DPAGE: one page
    DeviceField f;
    f.name = s.label;
    if (do_ && !do_->message && !f.name.empty()) f.name += do_->suffix;
    if (const auto* first = Positional(s, 0); first && first->value.quoted) {
      f.literal = first->value.text;
      f.length = static_cast<int>(f.literal.size());
      // IBM, MFS language utility: DFLD, a literal field is always protected.
      f.attributes.protect = true;
    }
    if (const auto* lth = Keyword(s, "LTH")) f.length = static_cast<int>(Number(FirstWord(lth->value), 8000).value_or(0));
    if (const auto* pos = Keyword(s, "POS")) {
      auto words = Words(pos->value);
      if (words.size() >= 2) {
        f.line = static_cast<int>(Number(words[0], 999).value_or(0));
        f.column = static_cast<int>(Number(words[1], 999).value_or(0));
      }
    }
    if (f.line == 0 || f.column == 0) { Error(s, "DFLD POS= must be (line,column)"); return; }
    if (f.length == 0) { Error(s, "DFLD needs LTH= (or a literal)"); return; }
    // IBM, MFS language utility: DFLD ATTR=, defaults NOPROT, ALPHA, NORM, NOMOD.
    if (const auto* attr = Keyword(s, "ATTR"))
      for (const std::string& w : Words(attr->value)) {
        if (w == "PROT") f.attributes.protect = true;
        else if (w == "NOPROT") f.attributes.protect = !f.literal.empty();
        else if (w == "NUM") f.attributes.numeric = true;
        else if (w == "HI") f.attributes.high = true;
        else if (w == "NODISP") f.attributes.nodisplay = true;
        else if (w == "MOD") f.attributes.modified = true;
      }
    if (!Fits(*d, f)) {
      Error(s, "DFLD does not fit the device's " + std::to_string(d->lines) + " lines of " + std::to_string(d->columns));
      return;
    }
    d->pages.back().fields.push_back(std::move(f));
  }

  static bool Fits(const Device& d, const DeviceField& f) {
    return d.lines == 0 || (f.line <= d.lines && f.column <= d.columns &&
                            (f.line - 1) * d.columns + f.column - 1 + f.length <= d.lines * d.columns);
  }

  // IBM, MFS language utility: DO statement, ENDDO statement: the DFLDs of a format or the
  // MFLDs of a message between them repeat, laid out as the generator lays them out
  // (gen::ReadMfsDo, gen::MfsDoSuffix, gen::MfsDoPassOffset). The first pass is read as the
  // statements come, its names given the first suffix; ENDDO copies it for the others.
  void Do(const Statement& s) {
    if (do_) Error(s, "DO inside a DO: ENDDO is missing");
    do_.reset();
    std::vector<std::string> problems;
    OpenDo group;
    group.message = message_ != nullptr;
    group.rule = gen::ReadMfsDo(s, group.message, &problems);
    for (std::string& problem : problems) Error(s, std::move(problem));
    group.suffix = gen::MfsDoSuffix(group.rule, 0);
    if (group.message) {
      group.start = MessageFields().size();
    } else {
      Device* d = CurrentDevice(s);
      if (!d) return;
      if (d->pages.empty()) d->pages.push_back({});
      group.start = d->pages.back().fields.size();
    }
    group.where = Where();
    do_ = group;
  }

  void EndDo(const Statement& s) {
    if (!do_) { Error(s, "ENDDO without DO"); return; }
    const OpenDo group = *do_;
    do_.reset();
    if (Where() != group.where) { Error(s, "a DPAGE, SEG or LPAGE inside a DO: the group is not repeated"); return; }
    // A name of the first pass without its suffix, given pass `pass`'s.
    auto renamed = [&](const std::string& name, long pass) {
      return name.empty() ? name : name.substr(0, name.size() - group.suffix.size()) + gen::MfsDoSuffix(group.rule, pass);
    };
    if (group.message) {
      std::vector<MessageField>& fields = MessageFields();
      const std::vector<MessageField> first(fields.begin() + static_cast<long>(group.start), fields.end());
      for (long pass = 1; pass < group.rule.count; ++pass)
        for (MessageField f : first) {
          f.deviceField = renamed(f.deviceField, pass);
          fields.push_back(std::move(f));
        }
      return;
    }
    Device& d = source_.formats.back().devices.back();
    std::vector<DeviceField>& fields = d.pages.back().fields;
    const std::vector<DeviceField> first(fields.begin() + static_cast<long>(group.start), fields.end());
    // The group's extent on its line: its first column and the last it fills.
    long from = 0, to = 0;
    for (const DeviceField& f : first) {
      from = from == 0 ? f.column : std::min<long>(from, f.column);
      to = std::max<long>(to, f.column + f.length - 1);
    }
    for (long pass = 1; pass < group.rule.count; ++pass) {
      const auto [down, across] = gen::MfsDoPassOffset(group.rule, pass, from, to, d.columns);
      for (DeviceField f : first) {
        f.name = renamed(f.name, pass);
        f.line += static_cast<int>(down);
        f.column += static_cast<int>(across);
        if (!Fits(d, f)) {
          Error(s, "DFLD " + (f.name.empty() ? std::string("'") + f.literal + "'" : f.name) + " at (" +
                       std::to_string(f.line) + "," + std::to_string(f.column) + ") does not fit the device's " +
                       std::to_string(d.lines) + " lines of " + std::to_string(d.columns));
          continue;
        }
        fields.push_back(std::move(f));
      }
    }
  }

  // A FMT, FMTEND, MSG or MSGEND closes what a DO left open.
  void OpenDoEnds(const Statement& s) {
    if (do_) Error(s, s.op + " inside a DO: ENDDO is missing");
    do_.reset();
  }

  // The MFLDs of the message's current segment (made when there is none yet).
  std::vector<MessageField>& MessageFields() {
    if (message_->pages.empty()) message_->pages.push_back({});
    if (message_->pages.back().segments.empty()) message_->pages.back().segments.push_back({});
    return message_->pages.back().segments.back().fields;
  }

  // Where fields go now: the counts of formats, devices and pages, or of messages, logical
  // pages and segments (a DO's fields are repeated only where they began).
  std::array<std::size_t, 3> Where() const {
    if (message_) {
      return {source_.messages.size(), message_->pages.size(),
              message_->pages.empty() ? 0 : message_->pages.back().segments.size()};
    }
    if (source_.formats.empty()) return {0, 0, 0};
    const Format& f = source_.formats.back();
    return {source_.formats.size(), f.devices.size(), f.devices.empty() ? 0 : f.devices.back().pages.size()};
  }

  void Msg(const Statement& s) {
    MessageDescriptor m;
    m.name = s.label;
    if (const auto* type = Keyword(s, "TYPE")) m.output = FirstWord(type->value) == "OUTPUT";
    if (const auto* sor = Keyword(s, "SOR")) m.source = FirstWord(sor->value);
    if (const auto* next = Keyword(s, "NXT")) m.next = FirstWord(next->value);
    if (const auto* opt = Keyword(s, "OPT")) {
      auto n = Number(FirstWord(opt->value), 3);
      if (!n || *n == 0) Error(s, "MSG OPT= must be 1, 2 or 3");
      else m.option = static_cast<int>(*n);
    }
    if (const auto* fill = Keyword(s, "FILL")) {
      bool isNull = false;
      if (ReadFill(fill->value, &m.fill, &isNull) && isNull) m.fill = '\0';
    }
    source_.messages.push_back(std::move(m));
    message_ = &source_.messages.back();
  }

  void Lpage(const Statement& s) {
    if (!message_) { Error(s, "LPAGE outside a MSG"); return; }
    LogicalPage page;
    page.name = s.label;
    if (const auto* sor = Keyword(s, "SOR")) page.sourcePage = FirstWord(sor->value);
    if (const auto* cond = Keyword(s, "COND")) Condition(s, cond->value, &page.condition);
    message_->pages.push_back(std::move(page));
  }

  // IBM, MFS language utility, LPAGE statement: COND=(mfldname|mfldname(pp)|segoffset,
  // operator,'literal'); the operators >, <, >=, <=, =, ¬=; a literal left out is one blank
  // (DFS1399I). The field named must be an MFLD of the message (DFS1112I), checked at MSGEND.
  void Condition(const Statement& s, const macro::Value& v, PageCondition* c) {
    if (!v.isList || v.items.size() < 2) { Error(s, "LPAGE COND= must be (mfldname or offset,operator,'literal')"); return; }
    std::string where = v.items[0].text;
    if (v.items[0].isList && !v.items[0].items.empty()) where = v.items[0].items[0].text;
    const std::size_t paren = where.find('(');
    if (!where.empty() && std::all_of(where.begin(), where.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
      c->offset = std::stoi(where.substr(0, 6));
    } else if (paren != std::string::npos && where.back() == ')') {
      c->field = Upper(where.substr(0, paren));
      auto pp = Number(where.substr(paren + 1, where.size() - paren - 2), 8000);
      if (!pp || *pp < 1) { Error(s, "LPAGE COND= " + where + ": the position in the field must be 1 or more"); return; }
      c->fieldOffset = static_cast<int>(*pp);
    } else {
      c->field = Upper(where);
    }
    std::string op = Upper(v.items[1].text);
    if (op == "NE" || op == "!=" || op == "\xc2\xac=") op = "NE";
    else if (op == "EQ") op = "=";
    else if (op == "LT") op = "<";
    else if (op == "LE") op = "<=";
    else if (op == "GT") op = ">";
    else if (op == "GE") op = ">=";
    if (op != "=" && op != "NE" && op != "<" && op != "<=" && op != ">" && op != ">=") {
      Error(s, "LPAGE COND= operator '" + v.items[1].text + "' is none of >, <, >=, <=, =, NE");
      return;
    }
    c->op = op;
    c->literal = v.items.size() > 2 && !v.items[2].text.empty() ? v.items[2].text : std::string(" ");
    c->given = true;
    conditions_.push_back({s, message_->pages.size()});
  }

  // At the end of a MSG: every COND= names an MFLD of it.
  void CheckConditions() {
    if (!message_) return;
    for (const auto& [statement, index] : conditions_) {
      const PageCondition& c = index < message_->pages.size() ? message_->pages[index].condition : PageCondition{};
      if (c.field.empty()) continue;
      bool found = false;
      for (const LogicalPage& page : message_->pages)
        for (const MessageSegment& seg : page.segments)
          for (const MessageField& f : seg.fields) found = found || f.name == c.field;
      if (!found) Error(statement, "LPAGE COND= names " + c.field + ", which is no MFLD of message " + message_->name);
    }
    conditions_.clear();
  }

  void Seg(const Statement& s) {
    if (!message_) { Error(s, "SEG outside a MSG"); return; }
    if (message_->pages.empty()) message_->pages.push_back({});
    message_->pages.back().segments.push_back({});
  }

  void Mfld(const Statement& s) {
    if (!message_) { Error(s, "MFLD outside a MSG"); return; }
    std::vector<MessageField>& fields = MessageFields();
    MessageField f;
    f.name = Upper(s.label);
    // MFLD 'lit' | name | (name,'lit') | (name,SYSLIT) | (,SYSLIT)
    if (const auto* first = Positional(s, 0)) {
      const macro::Value& v = first->value;
      if (v.quoted) f.literal = v.text;
      else if (!v.isList) f.deviceField = Upper(v.text);
      else {
        if (!v.items.empty()) f.deviceField = Upper(v.items[0].text);
        if (v.items.size() > 1) {
          if (v.items[1].quoted) f.literal = v.items[1].text;
          else f.system = Upper(v.items[1].text);
        }
      }
    }
    f.length = static_cast<int>(f.literal.size());
    if (const auto* lth = Keyword(s, "LTH")) {
      auto words = Words(lth->value);
      if (!words.empty()) f.length = static_cast<int>(Number(words.back(), 8000).value_or(0));
    } else if (!f.system.empty()) {
      f.length = SystemLiteralLength(f.system);
    }
    if (f.length == 0) { Error(s, "MFLD needs LTH= (or a literal)"); return; }
    if (const auto* just = Keyword(s, "JUST")) f.justify = FirstWord(just->value) == "R" ? Justify::Right : Justify::Left;
    if (const auto* fill = Keyword(s, "FILL")) {
      if (!ReadFill(fill->value, &f.fill, &f.fillNull)) Error(s, "MFLD FILL= must be C'c', X'hh', NULL or PT");
      f.fillGiven = true;
    }
    // IBM, MFS: an ATTR=YES field's length holds its 2 attribute bytes; `length` is its data.
    if (const auto* attr = Keyword(s, "ATTR")) f.attributeBytes = FirstWord(attr->value) == "YES";
    if (f.attributeBytes && f.length > 2) f.length -= 2;
    if (do_ && do_->message && !f.deviceField.empty()) f.deviceField += do_->suffix;
    fields.push_back(std::move(f));
  }

  static int SystemLiteralLength(const std::string& name) {
    return static_cast<int>(gen::MfsSystemLiteralLength(name));
  }

  std::vector<Diagnostic>* diagnostics_;
  Source source_;
  MessageDescriptor* message_ = nullptr;
  std::vector<std::pair<Statement, std::size_t>> conditions_;  // LPAGE COND= of the MSG and its page
  struct OpenDo {
    bool message = false;       // of MFLDs; else of DFLDs
    gen::MfsDoGroup rule;
    std::string suffix;         // the first pass's
    std::size_t start = 0;      // the first field of the group where it began
    std::array<std::size_t, 3> where{};
  };
  std::optional<OpenDo> do_;
  const DeviceSizes& sizes_;
};

}  // namespace

DeviceSizes SizesFromStage1(const std::vector<Statement>& statements) {
  return gen::MfsDeviceSizesFromStage1(statements);
}

Source ReadSource(const std::vector<Statement>& statements, std::vector<Diagnostic>* diagnostics,
                  const DeviceSizes& sizes) {
  return Reader(diagnostics, sizes).Read(statements);
}

DeviceSizes SizesFromDecksIn(const std::string& directory) {
  std::vector<std::string> decks;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string upper = Upper(e->d_name);
      for (const char* tail : {".ASM", ".S1", ".STAGE1"})
        if (upper.size() > std::strlen(tail) && upper.compare(upper.size() - std::strlen(tail), std::string::npos, tail) == 0)
          decks.push_back(directory + "/" + e->d_name);
    }
    closedir(d);
  }
  std::sort(decks.begin(), decks.end());
  DeviceSizes sizes;
  for (const std::string& deck : decks) {
    std::vector<Statement> statements;
    std::vector<Diagnostic> ignored;
    std::string ignoredError;
    if (macro::ReadSourceFile(deck, macro::ReadOptions{}, &statements, &ignored, &ignoredError))
      sizes.merge(SizesFromStage1(statements));
  }
  return sizes;
}

bool ReadSourceFile(const std::string& path, Source* source, std::vector<Diagnostic>* diagnostics,
                    std::string* error, const DeviceSizes& sizes) {
  std::vector<Statement> statements;
  if (!macro::ReadSourceFile(path, macro::ReadOptions{}, &statements, diagnostics, error)) return false;
  *source = ReadSource(statements, diagnostics, sizes);
  return true;
}

}  // namespace imsrt::mfs
