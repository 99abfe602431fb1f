// tool_support.cpp - locations from the environment and utility keywords.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/gen/tool_support.h"

#include "catalog_key.h"
#include "location_directories.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace imsrt::gen {

std::string LocationText(int number) { return imsrt::LocationText(number); }

std::string CatalogKey(const std::string& name) { return imskey::CatalogKey(name); }

bool ParseUtilityWord(const std::string& text, UtilityWord* word) {
  *word = UtilityWord{};
  std::size_t open = text.find('(');
  std::string head = text.substr(0, open);
  for (char c : head) word->keyword.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (open == std::string::npos) return text.find(')') == std::string::npos && !head.empty();
  if (text.back() != ')' || head.empty()) return false;
  word->hasParentheses = true;
  std::string inner = text.substr(open + 1, text.size() - open - 2);
  if (inner.find_first_of("()") != std::string::npos) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = inner.find(',', start);
    word->arguments.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

std::optional<int> ParseInt(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<int> LocationNumber(const UtilityWord& word) {
  if (word.keyword != "IMSLIBNO" || word.arguments.size() != 1) return std::nullopt;
  return ParseInt(word.arguments[0], 1, 999);
}

std::string LocationNotSet(int number) {
  return "location " + std::to_string(number) + " is not set (IMSLIB" +
         (number == 1 ? std::string() : std::to_string(number)) + " or IMSDAT)";
}

void Echo::Message(int severity, const std::string& text) {
  if (!on || severity < level || written >= limit) return;
  ++written;
  std::fprintf(stderr, "%s\n", text.c_str());
}

void Echo::Configure(const UtilityWord& word) {
  on = !word.arguments.empty() && (word.arguments[0] == "MSGS" || word.arguments[0] == "msgs");
  if (word.arguments.size() > 1) level = ParseInt(word.arguments[1], 0, 99).value_or(4);
  if (word.arguments.size() > 2) limit = ParseInt(word.arguments[2], 0, 99999).value_or(50);
}

}  // namespace imsrt::gen
