// segment_bytes.h - a segment's bytes as the database utility window shows them: as text
// (bytes that do not print as '.') and as a hex dump, sixteen bytes a line.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace imsrt::imsutilwin {

// Printable ASCII as it is, every other byte as '.'.
std::string BytesAsText(std::string_view data);

// "0000  43 30 30 30 31 20 41 6C  69 63 65 20 20 20 20 20  C0001 Alice     " lines, one per
// sixteen bytes, each ending in a line feed.
std::string HexDump(std::string_view data);

}  // namespace imsrt::imsutilwin
