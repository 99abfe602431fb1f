// fuzz_script_line.cpp - arbitrary script lines through the host script reader: it splits or
// refuses every line, and what it splits into words, written back with the script's quoting,
// splits into the same words again.
// SPDX-License-Identifier: Apache-2.0
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/ScriptRunner.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A word as a script writes it: quoted, with \" and \\ escaped.
std::string Quoted(const std::string& word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The script is read a line at a time: a line holds no line feed.
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(start, end - start);
    std::vector<std::string> words;
    std::string error;
    if (ScriptRunner::SplitLine(line, &words, &error)) {
      Check(error.empty());
      std::size_t total = 0;
      for (const std::string& w : words) total += w.size();
      Check(total <= line.size());
      std::string again;
      for (const std::string& w : words) again += Quoted(w) + " ";
      std::vector<std::string> back;
      Check(ScriptRunner::SplitLine(again, &back, &error));
      Check(back == words);
    } else {
      Check(!error.empty());
    }
    start = end + 1;
  }
  return 0;
}
