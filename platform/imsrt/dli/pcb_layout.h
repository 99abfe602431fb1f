// pcb_layout.h - the PCB masks a program's calls are answered in, laid out as IMS lays them
// out. Binary fields are big-endian fullwords, as a COBOL COMP field holds them.
//
// Database PCB:  0 DBD name (8)     8 segment level (2 digits)   10 status code (2)
//               12 processing options (4)   16 reserved (4)   20 segment name feedback (8)
//               28 length of the key feedback area (4)   32 number of sensitive segments (4)
//               36 key feedback area (KEYLEN bytes)
// I/O PCB:       0 logical terminal (8)   8 reserved (2)   10 status code (2)
//               12 date, packed 0CYYDDDF (4)   16 time, packed HHMMSSTH (4)
//               20 input message sequence number (4)   24 MOD name (8)   32 user id (8)
//               40 group name (8)
// Alternate PCB: 0 destination (8)   8 reserved (2)   10 status code (2)
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace imsrt::dli::pcb {

inline constexpr std::size_t kStatus = 10;

namespace database {
inline constexpr std::size_t kDbdName = 0, kLevel = 8, kProcopt = 12, kReserved = 16, kSegmentName = 20,
                             kKeyLength = 28, kSensitive = 32, kKeyFeedback = 36;
}
namespace io {
inline constexpr std::size_t kLterm = 0, kDate = 12, kTime = 16, kSequence = 20, kModName = 24, kUserId = 32,
                             kGroup = 40, kSize = 48;
}
namespace alternate {
inline constexpr std::size_t kDestination = 0, kSize = 12;
}

inline void PutText(unsigned char* pcb, std::size_t at, std::size_t width, const std::string& text) {
  std::memset(pcb + at, ' ', width);
  std::memcpy(pcb + at, text.data(), text.size() < width ? text.size() : width);
}
inline void PutFullword(unsigned char* pcb, std::size_t at, std::uint32_t value) {
  pcb[at] = static_cast<unsigned char>(value >> 24);
  pcb[at + 1] = static_cast<unsigned char>(value >> 16);
  pcb[at + 2] = static_cast<unsigned char>(value >> 8);
  pcb[at + 3] = static_cast<unsigned char>(value);
}
inline std::uint32_t Fullword(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
inline std::uint16_t Halfword(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline void PutStatus(unsigned char* pcb, const std::string& status) { PutText(pcb, kStatus, 2, status); }
inline std::string Status(const unsigned char* pcb) { return std::string(reinterpret_cast<const char*>(pcb + kStatus), 2); }

}  // namespace imsrt::dli::pcb
