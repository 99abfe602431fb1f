// operands.h - small helpers the generators use to read statement operands and report.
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
  void MissingEnd(const std::vector<Statement>& statements) {
    Add(statements.empty() ? 0 : statements.back().line, Severity::Warning,
        "END statement is missing (ASMA140W)");
  }

 private:
  GenResult* result_;
};

}  // namespace imsrt::gen::detail
