// function_code.cpp - the table of DL/I function codes.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/function_code.h"

#include <cstring>

namespace imsrt::dli {

namespace {

// In the enumeration's order, from Function::GU on.
constexpr const char* kCodes[] = {"GU  ", "GN  ", "GNP ", "GHU ", "GHN ", "GHNP", "ISRT", "REPL", "DLET",
                                  "PURG", "CHNG", "CHKP", "ROLB", "ROLS", "ROLL", "SYNC", "XRST", "INQY",
                                  "INIT", "LOG ", "SETS", "SETU", "OPEN", "CLSE"};
constexpr int kCount = static_cast<int>(sizeof kCodes / sizeof kCodes[0]);

}  // namespace

Function ReadFunction(const unsigned char* code) {
  if (!code) return Function::Unknown;
  for (int i = 0; i < kCount; ++i)
    if (std::memcmp(code, kCodes[i], 4) == 0) return static_cast<Function>(i + 1);
  return Function::Unknown;
}

const char* FunctionCode(Function function) {
  const int i = static_cast<int>(function) - 1;
  return i >= 0 && i < kCount ? kCodes[i] : "????";
}

}  // namespace imsrt::dli
