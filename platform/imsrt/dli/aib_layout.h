// aib_layout.h - the application interface block (AIB) of AIBTDLI calls, laid out as IBM
// documents it ("IMS Application Programming: Specifying the AIB mask"): the fullwords are
// big-endian; the resource addresses are the platform's own pointers (8 bytes here, as a
// COBOL USAGE POINTER holds them), one after the other from offset 76.
//
//  0 AIBID "DFSAIB  " (8)   8 AIBLEN (4)   12 AIBSFUNC subfunction (8)   20 AIBRSNM1 PCB name (8)
// 28 AIBRSNM2 (8)   36 reserved (8)   44 AIBOALEN I/O area length (4)   48 AIBOAUSE length used (4)
// 52 reserved (12)   64 AIBRETRN (4)   68 AIBREASN (4)   72 AIBERRXT (4)   76 AIBRSA1, AIBRSA2, AIBRSA3
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imsrt::dli::aib {

inline constexpr std::size_t kId = 0, kLength = 8, kSubfunction = 12, kResourceName1 = 20, kResourceName2 = 28,
                             kAreaLength = 44, kAreaUsed = 48, kReturnCode = 64, kReasonCode = 68, kErrorExtension = 72,
                             kResourceAddress1 = 76, kResourceAddress2 = 76 + sizeof(void*);
// IBM's smallest AIB; it holds every field above, the three addresses of 8 bytes too.
inline constexpr std::uint32_t kMinimumLength = 128;
inline constexpr char kEyeCatcher[] = "DFSAIB  ";

// AIB return and reason codes (IBM, IMS Messages and Codes: AIB return and reason codes).
inline constexpr std::uint32_t kPartialData = 0x100, kPartialDataReason = 0x00C;  // the I/O area is too short (AG)
inline constexpr std::uint32_t kNoSuchPcb = 0x104, kNoSuchPcbReason = 0x208;     // AIBRSNM1 names no PCB of the PSB

inline void PutPointer(unsigned char* aib, std::size_t at, const void* address) { std::memcpy(aib + at, &address, sizeof address); }

}  // namespace imsrt::dli::aib
