// code_page.cpp - EBCDIC code pages: the built-in IBM-1047 table, or a table made with iconv.
// SPDX-License-Identifier: Apache-2.0
#include "code_page.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "ibm1047.h"

namespace imsrt::macro {
namespace {

constexpr unsigned char kSub = 0x1A;
constexpr unsigned char kNoLatin1 = 0xBF;

bool IsBuiltIn(const std::string& name) {
  std::string key;
  for (char c : name)
    if (c != '-' && c != '_') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key == "IBM1047" || key == "1047" || key == "CP1047";
}

}  // namespace

bool EachByteThroughIconv(const std::string& name, const char* to, std::array<std::string, 256>* bytes,
                          std::string* error) {
  if (name.empty() || name.find('/') != std::string::npos) {
    *error = "'" + name + "' is not a code page name";
    return false;
  }
  iconv_t cd = iconv_open(to, name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *error = "the code page " + name + " is not known to iconv (iconv -l lists the ones it knows)";
    return false;
  }
  // Byte by byte: a single-byte page converts each byte on its own.
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b), out[8];
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    (*bytes)[static_cast<std::size_t>(b)] =
        rc != static_cast<std::size_t>(-1) && inLeft == 0 ? std::string(out, sizeof out - outLeft) : std::string();
  }
  iconv_close(cd);
  return true;
}

std::shared_ptr<const CodePage> FindCodePage(const std::string& name, std::string* error) {
  auto page = std::make_shared<CodePage>();
  page->name = name;
  if (IsBuiltIn(name)) {
    for (int b = 0; b < 256; ++b) page->toLatin1[b] = Ibm1047ToLatin1(static_cast<unsigned char>(b));
    return page;
  }
  std::array<std::string, 256> bytes;
  if (!EachByteThroughIconv(name, "ISO-8859-1", &bytes, error)) return nullptr;
  for (int b = 0; b < 256; ++b) {
    const std::string& c = bytes[static_cast<std::size_t>(b)];
    page->toLatin1[static_cast<std::size_t>(b)] = c.size() == 1 ? static_cast<unsigned char>(c[0]) : kSub;
  }
  if (page->toLatin1[0x40] != ' ' || page->toLatin1[0xC1] != 'A' || page->toLatin1[0xF0] != '0') {
    *error = "the code page " + name + " is not a single-byte EBCDIC page";
    return nullptr;
  }
  // The assembler takes the national characters of names by code point, whatever glyph the
  // page shows there (IBM273's 0x7C is a section sign, IBM277's 0x5B an A with a ring):
  // IBM, HLASM Language Reference, character set: $ 0x5B, # 0x7B, @ 0x7C.
  page->toLatin1[0x5B] = '$';
  page->toLatin1[0x7B] = '#';
  page->toLatin1[0x7C] = '@';
  // A printable character Latin-1 lacks (the euro sign of IBM1140 and IBM1141) reads as an
  // inverted question mark: a comment or remark may hold it, a name may not.
  for (int b = 0x41; b < 0xFF; ++b)
    if (page->toLatin1[b] == kSub) page->toLatin1[b] = kNoLatin1;
  return page;
}

}  // namespace imsrt::macro
