// imstrx_block.h - the two blocks the stage 1 entry IMSDEV is called with: the 8-byte
// function block and the 545-byte request of function "IMSTRX", field by field.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>

#include "record_layout.h"

namespace imsrt::imsdev {

// The function block: the function name, blank padded.
inline constexpr std::size_t kFunctionSize = 8;
inline constexpr char kTransactionFunction[kFunctionSize + 1] = "IMSTRX  ";

// The request of IMSTRX.
namespace request {
using store::layout::Field;
inline constexpr std::size_t kSize = 545;
inline constexpr Field kJob{0, 1};               // kExtract or kImport (the digit is taken too)
inline constexpr Field kResult{1, 2};            // set by the entry: both 0 when all went well
inline constexpr Field kStage1File{3, 260};      // "name", a zero byte, blanks
inline constexpr Field kTransactionFile{263, 260};
inline constexpr Field kReplaceExisting{523, 1}; // import: 1 replaces transactions already there
inline constexpr Field kDeleteExisting{524, 1};  // import: 1 deletes every transaction first
inline constexpr Field kReserved{525, 20};       // zero
static_assert(kReserved.End() == kSize);

inline constexpr unsigned char kExtract = 1;
inline constexpr unsigned char kImport = 2;
}  // namespace request

// The second result byte: why the job had errors (the first is 1 then, else 0).
enum Reason : unsigned char {
  kNone = 0,
  kInputErrors = 1,  // some statements or lines were rejected
  kJobFailed = 2,    // a file or the catalog could not be used
  kBadRequest = 3,   // unknown function or job, or a missing file name
  kInternal = 4,
};

}  // namespace imsrt::imsdev
