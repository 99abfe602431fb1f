// program_test.cpp - reading NAME.imstest.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/rtprobe/program_test.h"

namespace imsrt::rtprobe {

bool ParseProgramTest(std::string_view text, std::map<std::string, std::string>* settings, std::string* error) {
  std::map<std::string, std::string> read;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      *error = "'" + std::string(line) + "' is no setting (NAME=value)";
      return false;
    }
    read[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
  }
  if (read["PSB"].empty() || read["PROGRAM"].empty()) {
    *error = "PSB= and PROGRAM= are needed";
    return false;
  }
  *settings = std::move(read);
  return true;
}

}  // namespace imsrt::rtprobe
