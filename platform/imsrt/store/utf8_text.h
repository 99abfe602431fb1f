// utf8_text.h - UTF-8 in the texts the programs show: where a valid character starts, so that
// a name written with Ü shows as written and only bytes that are no text are escaped.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>

namespace imsrt {

// The length (2 to 4) of the valid multi-byte UTF-8 character at text[at], in its shortest
// form and not a surrogate; 0 when the byte there starts none (ASCII or a stray byte).
inline std::size_t Utf8CharacterLength(const std::string& text, std::size_t at) {
  auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(at);
  std::size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
  const unsigned second = byte(at + 1);
  if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) ||
      (lead == 0xf4 && second > 0x8f))
    return 0;  // overlong, a surrogate, or past U+10FFFF
  return length;
}

// The number of characters of `text` as a terminal shows them: one for each UTF-8 character
// and for each other byte.
inline std::size_t Utf8Columns(const std::string& text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size(); ++columns) {
    const std::size_t n = Utf8CharacterLength(text, i);
    i += n ? n : 1;
  }
  return columns;
}

// The bytes of `text` from `from` on that make its first `columns` characters (a UTF-8
// character or any other byte is one): where a line may be cut without splitting a character.
inline std::size_t Utf8Prefix(const std::string& text, std::size_t from, std::size_t columns) {
  std::size_t at = from;
  for (; at < text.size() && columns > 0; --columns) {
    const std::size_t n = Utf8CharacterLength(text, at);
    at += n ? n : 1;
  }
  return at - from;
}

// A key, a code or a name as a message shows it: trailing blanks dropped, UTF-8 characters as
// written (a person's MÜLLER reads MÜLLER), any other byte that is no printable ASCII as \xNN.
// `keepUtf8` false: every byte past ASCII as \xNN, for a message field that holds ASCII only.
inline std::string ShowBytes(const std::string& text, bool keepUtf8 = true) {
  std::string shown;
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  for (std::size_t i = 0; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c >= 0x80 && keepUtf8 ? Utf8CharacterLength(text, i) : 0;
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else if (n && i + n <= end) {
      shown.append(text, i, n);
      i += n - 1;
    } else {
      static const char digits[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += digits[c >> 4];
      shown += digits[c & 15];
    }
  }
  return shown;
}

}  // namespace imsrt
