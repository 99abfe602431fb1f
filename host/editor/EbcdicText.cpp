// EbcdicText.cpp - EBCDIC sources in the editor: a code page's 256 bytes as UTF-8 through
// iconv, and back by the same table, so that an unchanged file is saved as it was read.
// SPDX-License-Identifier: Apache-2.0
#include "EbcdicText.h"

#include <algorithm>
#include <array>
#include <map>

#include "code_page.h"

namespace {
constexpr std::size_t kRecordLength = 80;
constexpr std::size_t kHeadSize = 8192;  // as much as the source reader looks at

struct Table {
  std::array<std::string, 256> toUtf8;  // empty: the byte has no character in the page
  std::map<std::string, char> fromUtf8;
};

bool MakeTable(const std::string& page, Table* table, std::string* error) {
  std::array<std::string, 256> bytes;
  if (!imsrt::macro::EachByteThroughIconv(page, "UTF-8", &bytes, error)) return false;
  for (std::size_t b = 0; b < 256; ++b) {
    // A page that gives two bytes one character could not be saved as read: the first keeps it.
    if (bytes[b].empty() || !table->fromUtf8.emplace(bytes[b], static_cast<char>(b)).second) continue;
    table->toUtf8[b] = bytes[b];
  }
  if (table->toUtf8[0x40] != " " || table->toUtf8[0xC1] != "A" || table->toUtf8[0xF0] != "0") {
    *error = "the code page " + page + " is not a single-byte EBCDIC page";
    return false;
  }
  return true;
}

std::string Hex(unsigned char b) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[b >> 4] + digits[b & 15];
}
}  // namespace

bool LooksLikeEbcdic(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, kHeadSize);
  return !head.empty() && head.find('\n') == std::string_view::npos &&
         std::count(head.begin(), head.end(), '\x40') > std::count(head.begin(), head.end(), ' ');
}

bool EbcdicToUtf8(std::string_view bytes, const std::string& codePage, EbcdicForm* form, std::string* text,
                  std::string* error) {
  Table table;
  if (!MakeTable(codePage, &table, error)) return false;
  form->codePage = codePage;
  // z/OS writes a file with line ends as lines ended by NL or LF; the first line end within a
  // record's length tells which, as the source reader takes it.
  const std::size_t end = bytes.substr(0, kRecordLength + 1).find_first_of(std::string_view("\x15\x25", 2));
  form->lineEnd = end == std::string_view::npos ? 0 : bytes[end];
  text->clear();
  text->reserve(bytes.size() + bytes.size() / 40);
  int line = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (form->lineEnd != 0 && bytes[i] == form->lineEnd) {
      *text += '\n';
      ++line;
      continue;
    }
    const std::string& c = table.toUtf8[b];
    // A line end of the other kind inside a line would split it, and the save would not give
    // the file back.
    if (c.empty() || c == "\n") {
      *error = "line " + std::to_string(line) + " holds the byte " + Hex(b) + ", which is no character of " +
               codePage + " that can be edited as text";
      return false;
    }
    *text += c;
    if (form->lineEnd == 0 && (i + 1) % kRecordLength == 0) {
      *text += '\n';
      ++line;
    }
  }
  if (form->lineEnd == 0 && bytes.size() % kRecordLength != 0) *text += '\n';
  return true;
}

bool Utf8ToEbcdic(std::string_view text, const EbcdicForm& form, std::string* bytes, std::string* error) {
  Table table;
  if (!MakeTable(form.codePage, &table, error)) return false;
  std::string out;
  out.reserve(text.size());
  int line = 1;
  std::size_t lineStart = 0;
  auto endRecord = [&] {
    const std::size_t length = out.size() - lineStart;
    if (length > kRecordLength) {
      *error = "line " + std::to_string(line) + " has " + std::to_string(length) +
               " columns; the file's records hold 80";
      return false;
    }
    out.append(kRecordLength - length, '\x40');
    return true;
  };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      if (form.lineEnd != 0) {
        out += form.lineEnd;
      } else if (!endRecord()) {
        return false;
      }
      ++line;
      lineStart = out.size();
      ++i;
      continue;
    }
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    auto found = table.fromUtf8.find(std::string(text.substr(i, n)));
    if (found == table.fromUtf8.end()) {
      *error = "line " + std::to_string(line) + " has a character that the file's code page " + form.codePage +
               " cannot hold";
      return false;
    }
    out += found->second;
    i += n;
  }
  // The last record, when the text does not end with a line end.
  if (form.lineEnd == 0 && out.size() != lineStart && !endRecord()) return false;
  *bytes = std::move(out);
  return true;
}
