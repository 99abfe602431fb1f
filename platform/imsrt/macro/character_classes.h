// character_classes.h - the character tables the macro reader looks bytes up in.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>

namespace imsrt::macro::chars {

// A set of characters, looked up by byte.
struct Set {
  bool has[256] = {};
  constexpr Set() = default;
  constexpr explicit Set(std::string_view characters) {
    for (char c : characters) has[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};

constexpr Set Letters() {
  Set set;
  for (int c = 'A'; c <= 'Z'; ++c) set.has[c] = set.has[c - 'A' + 'a'] = true;
  for (char c : std::string_view("@#$_")) set.has[static_cast<unsigned char>(c)] = true;
  return set;
}
constexpr Set LettersAndDigits() {
  Set set = Letters();
  for (int c = '0'; c <= '9'; ++c) set.has[c] = true;
  return set;
}

// What a keyword starts with, and goes on with.
inline constexpr Set kNameStart = Letters();
inline constexpr Set kNamePart = LettersAndDigits();
// What ends or changes the scan of an operand word.
inline constexpr Set kWordStop(",()'");
// What ends a run of operand text on a line: a blank or a quote.
inline constexpr Set kBlankOrQuote(" '");
// What only operands hold: = ( ' and the comma.
inline constexpr Set kOperandCharacters("=(',");

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace imsrt::macro::chars
