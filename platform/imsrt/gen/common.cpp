// common.cpp - record field helpers, source recognition and the generator entry points.
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/gen/operands.h"

namespace imsrt::gen {

namespace detail {

const macro::Operand* Keyword(const Statement& statement, std::string_view keyword) {
  for (const auto& operand : statement.operands)
    if (operand.keyword == keyword) return &operand;
  return nullptr;
}

const macro::Operand* Keyword(const Statement& statement,
                              std::initializer_list<std::string_view> keywords) {
  for (auto keyword : keywords)
    if (const auto* operand = Keyword(statement, keyword)) return operand;
  return nullptr;
}

const macro::Operand* Positional(const Statement& statement, std::size_t index) {
  for (const auto& operand : statement.operands) {
    if (!operand.keyword.empty()) continue;
    if (index == 0) return &operand;
    --index;
  }
  return nullptr;
}

std::string FirstWord(const macro::Value& value) {
  const macro::Value* v = &value;
  // Nesting is bounded by the reader, but guard anyway against hostile depth.
  for (int depth = 0; v->isList && depth < 64; ++depth) {
    if (v->items.empty()) return {};
    v = &v->items.front();
  }
  return v->isList ? std::string() : Upper(v->text);
}

int Depth(const macro::Value& value) {
  if (!value.isList) return 0;
  int deepest = 0;
  for (const auto& item : value.items) deepest = std::max(deepest, Depth(item));
  return deepest + 1;
}

std::vector<std::string> Words(const macro::Value& value) {
  std::vector<std::string> words;
  if (!value.isList) {
    words.push_back(Upper(value.text));
    return words;
  }
  for (const auto& item : value.items) words.push_back(FirstWord(item));
  return words;
}

std::optional<long> Number(std::string_view text, long limit) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void Reporter::Add(int line, Severity severity, std::string message, std::string statement) {
  result_->diagnostics.push_back({line, severity, std::move(message), std::move(statement)});
  result_->returnCode = std::max(result_->returnCode, static_cast<int>(severity));
}

}  // namespace detail

using namespace detail;

const char* SourceKindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::Dbd: return "DBD";
    case SourceKind::Psb: return "PSB";
    case SourceKind::Mfs: return "MFS";
    case SourceKind::Unknown: break;
  }
  return "unknown";
}

SourceKind DetectKind(const std::vector<Statement>& statements) {
  for (const auto& s : statements) {
    if (s.op == "DBD" || s.op == "SEGM" || s.op == "DBDGEN") return SourceKind::Dbd;
    if (s.op == "PCB" || s.op == "PSBGEN" || s.op == "SENSEG") return SourceKind::Psb;
    if (s.op == "MSG" || s.op == "FMT" || s.op == "MFLD") return SourceKind::Mfs;
  }
  return SourceKind::Unknown;
}

GenResult Generate(const std::vector<Statement>& statements, const MfsDeviceSizes& devices) {
  switch (DetectKind(statements)) {
    case SourceKind::Dbd: return GenerateDbd(statements);
    case SourceKind::Psb: return GeneratePsb(statements);
    case SourceKind::Mfs: return GenerateMfs(statements, devices);
    case SourceKind::Unknown: break;
  }
  GenResult result;
  Reporter(&result).Add(statements.empty() ? 0 : statements.front().line, Severity::Error,
                        "not a DBD, PSB or MFS source: no DBD, SEGM, PCB, PSBGEN, MSG or FMT "
                        "statement found");
  return result;
}

bool IsValidName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  if (name[0] >= '0' && name[0] <= '9') return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '#' || c == '@';
    if (!ok) return false;
  }
  return true;
}

bool IsValidProcopt(std::string_view letters) {
  if (letters.empty() || letters.size() > 4) return false;
  constexpr std::string_view kLetters = "AGIRDKPONTELSHM";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (kLetters.find(letters[i]) == std::string_view::npos) return false;
    if (letters.find(letters[i]) != i) return false;  // a letter given twice
  }
  return true;
}

namespace layout = store::layout;

Record Blank() { return store::BlankRecord(); }

void PutText(Record& record, Field field, std::string_view text) {
  layout::SetText(record, field, text);
}

void PutNumber(Record& record, Field field, long value) { layout::SetNumber(record, field, value); }

std::string GetText(const Record& record, Field field) { return layout::Text(record, field); }

long GetNumber(const Record& record, Field field) { return layout::Number(record, field); }

void Stamp(Record& record, Field date) { store::StampGeneration(record, date.offset); }

namespace {
const char* SeverityWord(Severity severity) {
  return severity == Severity::Error ? "error" : severity == Severity::Warning ? "warning" : "info";
}
}  // namespace

std::string FormatDiagnostic(const Diagnostic& d) {
  return "line " + std::to_string(d.line) + ": " + SeverityWord(d.severity) + ": " + d.message;
}

std::string FormatDiagnostic(const Diagnostic& d, const std::string& file) {
  // Line 0 is the file as a whole (it cannot be read, it is too large): no line to point at.
  const std::string where = d.line > 0 ? file + ":" + std::to_string(d.line) : file;
  return where + ": " + SeverityWord(d.severity) + ": " + d.message;
}

}  // namespace imsrt::gen
