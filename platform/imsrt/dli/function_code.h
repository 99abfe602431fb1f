// function_code.h - the DL/I function codes, read once per call from the 4 bytes a program
// passes and handed on as a value, so that no part compares the text again.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>

namespace imsrt::dli {

enum class Function : std::uint8_t {
  Unknown,
  // Database calls (IBM, DL/I calls for database management).
  GU, GN, GNP, GHU, GHN, GHNP, ISRT, REPL, DLET,
  // Message and system calls (IBM, DL/I calls for transaction management and system services).
  PURG, CHNG, CHKP, ROLB, ROLS, ROLL, SYNC, XRST, INQY, INIT, LOG, SETS, SETU, OPEN, CLSE,
};

// The function of a 4-byte code; Unknown for any other bytes (a null pointer too).
Function ReadFunction(const unsigned char* code);
// The 4-byte code of a function ("????" for Unknown).
const char* FunctionCode(Function function);

inline bool IsGet(Function f) { return f >= Function::GU && f <= Function::GHNP; }
inline bool IsHold(Function f) { return f == Function::GHU || f == Function::GHN || f == Function::GHNP; }
inline bool IsDatabaseCall(Function f) { return f >= Function::GU && f <= Function::DLET; }
// GU, GN or GNP for a get call and its hold form alike.
inline Function WithoutHold(Function f) {
  switch (f) {
    case Function::GHU: return Function::GU;
    case Function::GHN: return Function::GN;
    case Function::GHNP: return Function::GNP;
    default: return f;
  }
}

}  // namespace imsrt::dli
