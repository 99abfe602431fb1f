// dbd_chart.h - draws the hierarchy chart of a generated DBD for the DBDMAP report.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imsrt/gen/generators.h"

namespace imsrt::dbdmap {

enum class Eject { None, Initial, Trailing, Both };  // NOFF, INITFF, TRAILFF, INITTRAILFF

struct ChartOptions {
  int width = 80;       // print columns
  int vertSpaces = 3;   // blank lines between levels (the connectors are drawn in them)
  int horzSpaces = 3;   // blank columns between boxes
  int topBlanks = 1;    // blank lines at the top of each page
  Eject eject = Eject::None;
};

// Columns of one segment box.
inline constexpr int kBoxWidth = 18;
// The largest chart drawn, in characters (columns times lines).
inline constexpr std::uint64_t kMaxChartBytes = 64ull * 1024 * 1024;

// The chart: one box per segment (name, segment number and level, length, key name, key
// length and start), children below their parent, joined by lines. A chart wider than
// `width` is printed in parts of whole box columns, one after the other (each on a new page
// when ejects are on). False with a message when `width` cannot hold one box, or when the
// chart would be larger than kMaxChartBytes.
bool RenderChart(const gen::DbdMember& dbd, const std::vector<gen::Segment>& segments,
                 const ChartOptions& options, std::string* chart, std::string* error);

}  // namespace imsrt::dbdmap
