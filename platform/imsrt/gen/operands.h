// operands.h - small helpers the generators use to read statement operands and report.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/gen/generators.h"

namespace imsrt::gen::detail {

// The first operand with this keyword (upper case), or nullptr.
const macro::Operand* Keyword(const Statement& statement, std::string_view keyword);
// The first of several spellings (e.g. PTR and POINTER).
const macro::Operand* Keyword(const Statement& statement,
                              std::initializer_list<std::string_view> keywords);
// The n-th positional operand, or nullptr.
const macro::Operand* Positional(const Statement& statement, std::size_t index);

// The word of a value, or of its first list item (descending into nested lists):
// NAME=X, NAME=(X,SEQ,U) and PARENT=((X,SNGL)) all give X.
std::string FirstWord(const macro::Value& value);
// The list items' words (a plain word gives one item).
std::vector<std::string> Words(const macro::Value& value);
// A decimal number made only of digits, within [0, limit]; nullopt otherwise.
std::optional<long> Number(std::string_view text, long limit = 99999999);
std::string Upper(std::string_view text);

// How deep an operand's value may nest: 0 a single value (also written (X)), 1 a list of
// values, 2 a list of lists.
struct OperandShape {
  const char* keyword;
  int depth;
};
// The depth of a value (a word 0, (A,B) 1, ((A)) 2, ...).
int Depth(const macro::Value& value);
// True when the value has the shape: no deeper than `depth`, and a single value at depth 0.
inline bool Fits(const macro::Value& value, int depth) {
  if (depth == 0 && value.isList) return value.items.size() <= 1 && (value.items.empty() || !value.items[0].isList);
  return Depth(value) <= depth;
}

// Collects diagnostics and the return code of one generation.
class Reporter {
 public:
  explicit Reporter(GenResult* result) : result_(result) {}
  void Error(const Statement& s, std::string message) { Add(s.line, Severity::Error, std::move(message), s.text); }
  void Warning(const Statement& s, std::string message) { Add(s.line, Severity::Warning, std::move(message), s.text); }
  void Info(const Statement& s, std::string message) { Add(s.line, Severity::Info, std::move(message), s.text); }
  void Add(int line, Severity severity, std::string message, std::string statement = {});
  bool HasErrors() const { return result_->returnCode >= 8; }
  // The assembler's answers to an operation no macro defines (ASMA057E, an error) and to a
  // source without its END statement (ASMA140W, a warning).
  void UndefinedOperation(const Statement& s) {
    Error(s, "undefined operation " + s.op + " (ASMA057E)");
  }
  // Each operand of `shapes` nested deeper than its macro allows (BYTES=((20)) where a number
  // or a list of numbers is taken) is an error of its statement; true when all are fine.
  bool Shapes(const Statement& s, std::initializer_list<OperandShape> shapes) {
    bool ok = true;
    for (const auto& operand : s.operands)
      for (const OperandShape& shape : shapes)
        if (operand.keyword == shape.keyword && !Fits(operand.value, shape.depth)) {
          Error(s, s.op + " " + operand.keyword + "= is nested deeper than the macro allows (" +
                       (shape.depth == 0 ? "a single value" : shape.depth == 1 ? "a list of values"
                                                                               : "a list of lists") +
                       ")");
          ok = false;
        }
    return ok;
  }
  void MissingEnd(const std::vector<Statement>& statements) {
    Add(statements.empty() ? 0 : statements.back().line, Severity::Warning,
        "END statement is missing (ASMA140W)");
  }

 private:
  GenResult* result_;
};

}  // namespace imsrt::gen::detail
