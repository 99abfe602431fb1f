// fuzz_imstest.cpp - arbitrary bytes read as a program test file: settings or a reason, and a
// test always has its PSB and program.
// SPDX-License-Identifier: Apache-2.0
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/imsrt/rtprobe/program_test.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<std::string, std::string> settings;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!imsrt::rtprobe::ParseProgramTest(text, &settings, &error)) {
    if (error.empty() || !settings.empty()) std::abort();
    return 0;
  }
  if (settings["PSB"].empty() || settings["PROGRAM"].empty()) std::abort();
  for (const auto& [name, value] : settings)
    if (name.find('\n') != std::string::npos || value.find('\n') != std::string::npos) std::abort();
  return 0;
}
