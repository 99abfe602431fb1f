// catalog_key.h - the key of a catalog record: the one padding rule and the one rule for which
// name a transaction is filed under, for the plug-in and the run-time alike.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace imskey {

inline constexpr std::size_t kKeyWidth = 8;

// A name as a catalog key: ASCII letters in upper case, cut after 8 characters, blanks after
// it up to 8.
inline std::string CatalogKey(std::string_view name) {
  std::string key(kKeyWidth, ' ');
  for (std::size_t i = 0; i < kKeyWidth && i < name.size(); ++i) {
    const char c = name[i];
    key[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return key;
}

// Writes CatalogKey(name) into an 8-byte key field (no terminator); a null name is all blanks.
inline void FillCatalogKey(char* field, const char* name) {
  const std::string key = CatalogKey(name ? std::string_view(name) : std::string_view());
  key.copy(field, kKeyWidth);
}

// A transaction of program type BMP or DLI is filed under its program name, any other under its
// transaction name. The type as stored: upper case, blanks after it ignored.
inline bool KeyedByProgram(std::string_view programType) {
  while (!programType.empty() && programType.back() == ' ') programType.remove_suffix(1);
  return programType == "BMP" || programType == "DLI";
}

}  // namespace imskey
