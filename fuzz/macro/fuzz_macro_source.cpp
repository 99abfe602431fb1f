// fuzz_macro_source.cpp - feeds arbitrary bytes to the macro source reader, as ASCII and as
// IBM-1047 records, and checks what every result must satisfy.
// SPDX-License-Identifier: Apache-2.0
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "macro_source.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckValue(const imsrt::macro::Value& value, int depth) {
  Check(depth < 100000);
  if (!value.isList) Check(value.items.empty());
  if (value.isList) Check(value.text.empty() && !value.quoted);
  for (const auto& item : value.items) CheckValue(item, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  for (auto encoding : {imsrt::macro::Encoding::Ascii, imsrt::macro::Encoding::Ibm1047}) {
    imsrt::macro::ReadOptions options;
    options.encoding = encoding;
    std::vector<imsrt::macro::Diagnostic> diagnostics;
    auto statements = imsrt::macro::ReadSource(source, options, &diagnostics);
    // Line numbers stay within the input: at most one line per byte (or per record).
    int lines = static_cast<int>(size) + 1;
    int previous = 0;
    for (const auto& s : statements) {
      Check(s.line >= 1 && s.line <= lines);
      Check(s.line > previous);  // statements come in order, one per start line
      previous = s.line;
      Check(!s.op.empty());
      for (const auto& operand : s.operands) CheckValue(operand.value, 0);
      for (char c : s.op) Check(!(c >= 'a' && c <= 'z') && c != ' ');
    }
    for (const auto& d : diagnostics) Check(d.line >= 0 && d.line <= lines);
  }
  return 0;
}
