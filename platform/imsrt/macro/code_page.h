// code_page.h - the EBCDIC code page of a source that comes from a mainframe: IBM-1047 built
// in, any other single-byte EBCDIC page (IBM037, IBM273, IBM500, IBM1140, ...) through iconv.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <memory>
#include <string>

namespace imsrt::macro {

// A single-byte EBCDIC code page as a table to Latin-1, the reader's character set. The
// national characters of names are taken by code point ($ 0x5B, # 0x7B, @ 0x7C, as the
// assembler takes them); a printable character the page has and Latin-1 lacks (the euro sign
// of IBM1140) reads as an inverted question mark (0xBF), which comments may hold and names
// may not.
struct CodePage {
  std::string name;                      // as the user gave it, "IBM273"
  std::array<unsigned char, 256> toLatin1;
};

// The page called `name` (case does not matter; "ibm1047", "IBM-1047", "1047" and "cp1047" are
// the built-in table). Null, with the reason, when iconv does not know the name or the page is
// not a single-byte EBCDIC page (its blank, A and 0 are not at 0x40, 0xC1 and 0xF0).
std::shared_ptr<const CodePage> FindCodePage(const std::string& name, std::string* error);

// Each of the 256 bytes of the single-byte page `name` converted on its own to `to` ("UTF-8",
// "ISO-8859-1") by iconv, empty where iconv has no conversion; false with the reason when the
// name is none or iconv does not know it.
bool EachByteThroughIconv(const std::string& name, const char* to, std::array<std::string, 256>* bytes,
                          std::string* error);

}  // namespace imsrt::macro
