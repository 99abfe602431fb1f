// ibm1047.h - converts IBM-1047 EBCDIC text, as it comes from a mainframe, to Latin-1.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace imsrt::macro {

unsigned char Ibm1047ToLatin1(unsigned char ebcdic);
std::string Ibm1047ToLatin1(std::string_view ebcdic);
// The other way (the table is one-to-one): Latin-1 text as a mainframe holds it.
std::string Latin1ToIbm1047(std::string_view latin1);

}  // namespace imsrt::macro
