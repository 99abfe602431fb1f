// statement_builder.h - builds macro statements from one-line text for generator tests.
//
// A test stand-in for the macro reader: each line is "[LABEL] OP operands", a label only
// when the line starts with a non-blank. Operands are split at commas outside parentheses
// and quotes; values may be words, 'quoted' or nested (lists). No continuation, no remarks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/macro/macro_source.h"

namespace imsrt::gen::test {

inline macro::Value ParseValue(std::string_view text, std::size_t& pos) {
  macro::Value value;
  if (pos < text.size() && text[pos] == '(') {
    value.isList = true;
    ++pos;
    while (pos < text.size()) {
      value.items.push_back(ParseValue(text, pos));
      if (pos < text.size() && text[pos] == ',') { ++pos; continue; }
      if (pos < text.size() && text[pos] == ')') { ++pos; break; }
    }
    return value;
  }
  if (pos < text.size() && text[pos] == '\'') {
    value.quoted = true;
    ++pos;
    while (pos < text.size() && text[pos] != '\'') value.text.push_back(text[pos++]);
    ++pos;
    return value;
  }
  while (pos < text.size() && text[pos] != ',' && text[pos] != ')') value.text.push_back(text[pos++]);
  return value;
}

inline std::vector<macro::Statement> Build(std::string_view source) {
  std::vector<macro::Statement> statements;
  int line = 0;
  std::size_t start = 0;
  while (start <= source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view text = source.substr(start, end - start);
    start = end + 1;
    ++line;
    if (text.find_first_not_of(' ') == std::string_view::npos || text[0] == '*') continue;
    macro::Statement s;
    s.line = line;
    s.text = std::string(text);
    std::size_t pos = 0;
    auto word = [&] {
      std::string w;
      while (pos < text.size() && text[pos] != ' ') w.push_back(text[pos++]);
      while (pos < text.size() && text[pos] == ' ') ++pos;
      return w;
    };
    if (text[0] != ' ') s.label = word();
    else while (pos < text.size() && text[pos] == ' ') ++pos;
    s.op = word();
    std::string_view operands = text.substr(pos);
    std::size_t p = 0;
    while (p < operands.size()) {
      macro::Operand operand;
      std::size_t eq = p;
      while (eq < operands.size() && std::string_view("=,(").find(operands[eq]) == std::string_view::npos) ++eq;
      if (eq < operands.size() && operands[eq] == '=') {
        operand.keyword = std::string(operands.substr(p, eq - p));
        p = eq + 1;
      }
      operand.value = ParseValue(operands, p);
      s.operands.push_back(std::move(operand));
      if (p < operands.size() && operands[p] == ',') ++p;
      else break;
    }
    statements.push_back(std::move(s));
  }
  return statements;
}

}  // namespace imsrt::gen::test
