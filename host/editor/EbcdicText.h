// EbcdicText.h - sources as z/OS writes them for the editor: EBCDIC text in lines ended by NL
// (0x15) or LF (0x25), or in 80-byte records, shown as UTF-8 and written back byte for byte.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

// How an EBCDIC file was written, so that saving writes it the same way.
struct EbcdicForm {
  std::string codePage;  // as iconv names it: "IBM1047", "IBM273", ...
  char lineEnd = 0;      // '\x15' or '\x25'; 0 for 80-byte records
};

// The source reader's rule: no ASCII line end in the first bytes and more EBCDIC blanks (0x40)
// than ASCII ones.
bool LooksLikeEbcdic(std::string_view bytes);
// The text of an EBCDIC file in `codePage`, lines ended by '\n'; false with the reason when
// the page is no single-byte EBCDIC page iconv knows or a byte cannot be shown as text.
bool EbcdicToUtf8(std::string_view bytes, const std::string& codePage, EbcdicForm* form, std::string* text,
                  std::string* error);
// The text written back in `form`; false with the reason (a character the page lacks, a line
// longer than a record) and nothing made.
bool Utf8ToEbcdic(std::string_view text, const EbcdicForm& form, std::string* bytes, std::string* error);
