// common.cpp - record field helpers, source recognition and the generator entry points.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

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

GenResult Generate(const std::vector<Statement>& statements) {
  switch (DetectKind(statements)) {
    case SourceKind::Dbd: return GenerateDbd(statements);
    case SourceKind::Psb: return GeneratePsb(statements);
    case SourceKind::Mfs: return GenerateMfs(statements);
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

Record Blank() {
  Record record;
  record.fill(' ');
  return record;
}

void PutText(Record& record, std::size_t offset, std::size_t width, std::string_view text) {
  for (std::size_t i = 0; i < width && offset + i < record.size(); ++i)
    record[offset + i] = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
}

void PutNumber(Record& record, std::size_t offset, std::size_t width, long value) {
  if (value < 0) value = 0;
  for (std::size_t i = width; i-- > 0;) {
    if (offset + i < record.size()) record[offset + i] = static_cast<unsigned char>('0' + value % 10);
    value /= 10;
  }
}

std::string GetText(const Record& record, std::size_t offset, std::size_t width) {
  std::string text;
  for (std::size_t i = 0; i < width && offset + i < record.size(); ++i)
    text.push_back(static_cast<char>(record[offset + i]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

long GetNumber(const Record& record, std::size_t offset, std::size_t width) {
  std::size_t i = 0;
  while (i < width && record[offset + i] == ' ') ++i;
  bool negative = false;
  if (i < width && (record[offset + i] == '-' || record[offset + i] == '+')) {
    negative = record[offset + i] == '-';
    ++i;
  }
  long value = 0;
  for (; i < width && record[offset + i] >= '0' && record[offset + i] <= '9'; ++i)
    value = value * 10 + (record[offset + i] - '0');
  return negative ? -value : value;
}

void Stamp(Record& record, std::size_t offset) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  std::tm local{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_usec / 10000));
  PutText(record, offset, 16, text);
}

Segment ParseSegment(const Record& r) {
  Segment s;
  s.dbd = GetText(r, 0, 8);
  s.name = GetText(r, 9, 8);
  s.number = static_cast<int>(GetNumber(r, 17, 3));
  s.level = static_cast<int>(GetNumber(r, 20, 2));
  s.parent = GetText(r, 22, 8);
  s.minLength = static_cast<int>(GetNumber(r, 30, 5));
  s.length = static_cast<int>(GetNumber(r, 35, 5));
  s.keyName = GetText(r, 45, 8);
  s.keyLength = static_cast<int>(GetNumber(r, 53, 5));
  s.keyStart = static_cast<int>(GetNumber(r, 58, 5));
  s.fieldCount = static_cast<int>(GetNumber(r, 63, 3));
  return s;
}

Pcb ParsePcb(const Record& r) {
  Pcb p;
  p.psb = GetText(r, 0, 8);
  p.kind = static_cast<char>(r[8]);
  p.number = static_cast<int>(GetNumber(r, 9, 5));
  p.pcbName = GetText(r, 14, 8);
  p.senseg = GetText(r, 22, 8);
  p.parent = GetText(r, 30, 8);
  p.procopt = GetText(r, 38, 4);
  p.procseq = GetText(r, 42, 8);
  p.keyLength = static_cast<int>(GetNumber(r, 50, 5));
  p.target = GetText(r, 56, 8);
  p.modify = r[64] == 'Y';
  p.express = r[65] == 'Y';
  p.pos = static_cast<char>(r[66]);
  return p;
}

DbdMember ParseDbdMember(const Record& r) {
  DbdMember m;
  m.name = GetText(r, 0, 8);
  m.access = GetText(r, 9, 8);
  m.organisation = GetText(r, 17, 8);
  m.segmentCount = static_cast<int>(GetNumber(r, 25, 3));
  m.maxLevel = static_cast<int>(GetNumber(r, 28, 2));
  m.date = GetText(r, 98, 8);
  m.time = GetText(r, 106, 8);
  return m;
}

PsbMember ParsePsbMember(const Record& r) {
  PsbMember m;
  m.name = GetText(r, 0, 8);
  m.language = GetText(r, 9, 8);
  m.cmpat = r[17] == 'Y';
  m.pcbCount = static_cast<int>(GetNumber(r, 18, 5));
  m.date = GetText(r, 72, 8);
  m.time = GetText(r, 80, 8);
  return m;
}

MfsMember ParseMfsMember(const Record& r) {
  MfsMember m;
  m.modName = GetText(r, 0, 8);
  m.midLength = GetNumber(r, 8, 8);
  m.modLength = GetNumber(r, 16, 8);
  m.date = GetText(r, 24, 8);
  m.time = GetText(r, 32, 8);
  m.midName = GetText(r, 41, 8);
  return m;
}

std::string FormatDiagnostic(const Diagnostic& d) {
  const char* severity = d.severity == Severity::Error     ? "error"
                         : d.severity == Severity::Warning ? "warning"
                                                           : "info";
  std::string text = "line " + std::to_string(d.line) + ": " + severity + ": " + d.message;
  return text;
}

}  // namespace imsrt::gen
