// gen_fuzz.cpp - libFuzzer target: arbitrary source text through the reader and one
// generator (chosen at build time), then the records back through the parsers and the
// DBD chart and PSB check.
// SPDX-License-Identifier: Apache-2.0
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/imsrt/dbdmap/dbd_chart.h"
#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/psbverify/psb_check.h"

using namespace imsrt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  macro::ReadOptions options;
  std::vector<macro::Diagnostic> diagnostics;
  auto statements = macro::ReadSource(text, options, &diagnostics);
  gen::GenResult result = IMSGEN_FUZZ_GENERATOR(statements);
  if (result.returnCode >= 8 && !result.objects.empty()) __builtin_trap();  // errors write nothing
  for (const auto& object : result.objects) {
    if (object.file == store::File::DbdGens) {
      std::vector<gen::Segment> segments = gen::SegmentsOf(object.objects);
      std::string chart, error;
      dbdmap::ChartOptions chartOptions;
      chartOptions.width = 40;
      dbdmap::RenderChart(gen::ParseDbdMember(object.member), segments, chartOptions, &chart, &error);
    } else if (object.file == store::File::PsbGens) {
      psbverify::CheckPsb(object.objects, [](const std::string&) -> std::optional<psbverify::DbdInfo> { return std::nullopt; });
    } else {
      gen::ParseMfsMember(object.member);
    }
  }
  return 0;
}
