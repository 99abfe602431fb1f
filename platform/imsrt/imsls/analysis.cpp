// analysis.cpp - one source read, generated and checked (see analysis.h).
// SPDX-License-Identifier: Apache-2.0
#include "analysis.h"

#include <algorithm>
#include <cctype>

#include "platform/imsrt/stage1/stage1.h"

namespace imsls {

namespace macro = imsrt::macro;
namespace gen = imsrt::gen;

namespace {

bool WordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '#' || c == '@';
}

// True when `word` stands in `text` on its own (not inside a longer name).
bool Mentions(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    bool before = at == 0 || !WordChar(text[at - 1]);
    std::size_t end = at + word.size();
    bool after = end >= text.size() || !WordChar(text[end]);
    if (before && after) return true;
  }
  return false;
}

Range WholeLine(const CardLayout& layout, int line) {
  int len = line >= 0 && line < static_cast<int>(layout.lines.size())
                ? static_cast<int>(std::min<std::size_t>(layout.lines[line].size(), 71)) : 0;
  return {{line, 0}, {line, len}};
}

// Where in statement `s` a message belongs: the operand whose keyword it names ("BYTES=",
// then the bare keyword), else a value it names, else the operation.
std::optional<Range> OperandNamed(const StatementLayout& s, std::string_view message) {
  for (const auto& o : s.operands)
    if (!o.keyword.empty() && message.find(o.keyword + "=") != std::string_view::npos) return o.range;
  for (const auto& o : s.operands)
    if (o.keyword.size() > 1 && Mentions(message, o.keyword)) return o.range;
  for (const auto& o : s.operands)
    for (const auto& w : o.words)
      if (w.text.size() > 1 && Mentions(message, w.text)) return w.range;
  return std::nullopt;
}

Range Place(const CardLayout& layout, const StatementLayout* s, int line0, std::string_view message) {
  if (!s) return WholeLine(layout, line0);
  if (auto r = OperandNamed(*s, message)) return *r;
  if (s->hasOp) return s->opRange;
  return WholeLine(layout, s->firstLine);
}

int LspSeverity(macro::Severity s) {
  return s == macro::Severity::Error ? 1 : s == macro::Severity::Warning ? 2 : 3;
}

Kind KindOf(const std::vector<macro::Statement>& statements) {
  switch (gen::DetectKind(statements)) {
    case gen::SourceKind::Dbd: return Kind::Dbd;
    case gen::SourceKind::Psb: return Kind::Psb;
    case gen::SourceKind::Mfs: return Kind::Mfs;
    case gen::SourceKind::Unknown: break;
  }
  // The system definition macros that define transactions (IBM, IMS system definition).
  for (const auto& s : statements)
    if (s.op == "APPLCTN" || s.op == "TRANSACT" || s.op == "IMSCTRL") return Kind::Stage1;
  return Kind::Unknown;
}

void PsbChecks(Analysis& a, const imsrt::psbverify::DbdLookup& dbds) {
  std::vector<const StatementLayout*> pcbs;
  for (const auto& s : a.layout.statements)
    if (s.op == "PCB") pcbs.push_back(&s);
  for (const auto& f : imsrt::psbverify::CheckPsb(a.pcbRecords, dbds)) {
    if (f.severity == macro::Severity::Info) continue;  // the description of each PCB
    const StatementLayout* pcb =
        f.pcb >= 1 && f.pcb <= static_cast<int>(pcbs.size()) ? pcbs[f.pcb - 1] : nullptr;
    std::optional<Range> where;
    if (!pcb) where = WholeLine(a.layout, 0);
    // A keyword of the PCB it names (KEYLEN), else the sensitive segment or field it names.
    for (const auto& o : pcb ? pcb->operands : std::vector<OperandLayout>{})
      if (!where && !o.keyword.empty() && Mentions(f.message, o.keyword)) where = o.range;
    // A field before its segment: a SENFLD finding names both.
    const StatementLayout* end = a.layout.statements.data() + a.layout.statements.size();
    for (const char* op : {"SENFLD", "SENSEG"})
      for (const StatementLayout* s = pcb ? pcb + 1 : end; !where && s < end && s->op != "PCB"; ++s) {
        if (s->op != op) continue;
        if (const OperandLayout* n = s->Find("NAME"); n && !n->words.empty() && Mentions(f.message, n->words[0].text))
          where = n->words[0].range;
      }
    if (!where) where = Place(a.layout, pcb, pcb->firstLine, f.message);
    a.findings.push_back({*where, LspSeverity(f.severity), f.message, "PSBVERIFY"});
  }
}

}  // namespace

const macro::Statement* Analysis::StatementOf(const StatementLayout& s) const {
  auto it = std::lower_bound(statements.begin(), statements.end(), s.firstLine + 1,
                             [](const macro::Statement& st, int line) { return st.line < line; });
  return it != statements.end() && it->line == s.firstLine + 1 ? &*it : nullptr;
}

std::string NameOf(const macro::Statement& s) {
  const macro::Operand* name = s.Find("NAME");
  if (!name) return {};
  if (!name->value.isList) return name->value.text;
  return name->value.items.empty() ? std::string() : name->value.items[0].text;
}

int PcbNumberAt(const Analysis& a, int line) {
  int number = 0;
  for (const auto& s : a.layout.statements) {
    if (s.firstLine > line) break;
    if (s.op == "PCB") ++number;
  }
  return number;
}

Analysis Analyse(std::string_view text, const imsrt::psbverify::DbdLookup& dbds) {
  Analysis a;
  a.layout = LayOut(text);
  std::vector<macro::Diagnostic> readerFindings;
  macro::ReadOptions options;
  options.encoding = macro::Encoding::Ascii;  // an editor's text is lines of characters
  a.statements = macro::ReadSource(text, options, &readerFindings);
  a.kind = KindOf(a.statements);

  auto add = [&](int line1, int severity, const std::string& message, const char* source) {
    const int line0 = std::max(0, line1 - 1);
    const StatementLayout* s = a.layout.StatementAt(line0);
    a.findings.push_back({line1 > 0 ? Place(a.layout, s, line0, message) : WholeLine(a.layout, 0), severity,
                          message, source});
  };

  if (a.kind == Kind::Stage1) {
    for (const auto& d : readerFindings) add(d.line, LspSeverity(d.severity), d.message, "stage 1 extract");
    std::vector<imsrt::stage1::Problem> problems;
    imsrt::stage1::ExtractFromSource(text, &problems);
    for (const auto& p : problems) {
      if (p.note) continue;
      // The reader's own findings come back from the extract; they are listed once.
      bool again = std::any_of(readerFindings.begin(), readerFindings.end(),
                               [&](const macro::Diagnostic& d) { return d.line == p.line && d.message == p.message; });
      if (!again) add(p.line, p.error ? 1 : 2, p.message, "stage 1 extract");
    }
    return a;
  }

  if (a.kind == Kind::Unknown) {
    for (const auto& d : readerFindings) add(d.line, LspSeverity(d.severity), d.message, "imscat gen");
    return a;
  }
  gen::GenResult result = gen::Generate(a.statements);
  for (const auto& d : readerFindings) add(d.line, LspSeverity(d.severity), d.message, "imscat gen");
  for (const auto& d : result.diagnostics) add(d.line, LspSeverity(d.severity), d.message, "imscat gen");
  if (!result.objects.empty()) {
    const gen::GeneratedObject& o = result.objects.front();
    a.name = o.name;
    if (a.kind == Kind::Dbd) a.dbd = imsrt::psbverify::DbdInfoOf(o.member, o.objects);
    if (a.kind == Kind::Psb) a.pcbRecords = o.objects;
  } else {
    for (const auto& s : a.statements)
      if (s.op == "DBD" || s.op == "PSBGEN") {
        const macro::Operand* n = s.Find(s.op == "DBD" ? "NAME" : "PSBNAME");
        if (n) a.name = n->value.text;
      }
  }
  if (a.kind == Kind::Psb && dbds && !a.pcbRecords.empty()) PsbChecks(a, dbds);
  return a;
}

}  // namespace imsls
