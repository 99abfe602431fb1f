// fuzz_input_messages.cpp - arbitrary bytes read as an input message file in both formats:
// an error names where it is, a segment never holds more than an LL allows, and messages
// written in the LLZZ format read back the same.
// SPDX-License-Identifier: Apache-2.0
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/dli/message_queue.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Llzz(const std::vector<imsrt::dli::InputMessage>& messages) {
  std::string out;
  for (const auto& message : messages) {
    for (const std::string& segment : message.segments) {
      const std::size_t ll = segment.size() + 4;
      out += static_cast<char>(ll >> 8);
      out += static_cast<char>(ll & 0xff);
      out += std::string(2, '\0');
      out += segment;
    }
    out += std::string(2, '\0');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (auto format : {imsrt::dli::MessageFormat::Lines, imsrt::dli::MessageFormat::Llzz}) {
    std::vector<imsrt::dli::InputMessage> messages;
    std::string error;
    if (!imsrt::dli::ParseInputMessages(bytes, format, "in", &messages, &error)) {
      Check(error.rfind("in:", 0) == 0 && messages.empty());
      continue;
    }
    for (const auto& message : messages) {
      Check(!message.segments.empty());
      for (const std::string& segment : message.segments) Check(segment.size() <= imsrt::dli::kMaxSegmentText);
    }
    std::vector<imsrt::dli::InputMessage> again;
    Check(imsrt::dli::ParseInputMessages(Llzz(messages), imsrt::dli::MessageFormat::Llzz, "again", &again, &error));
    Check(again.size() == messages.size());
    for (std::size_t i = 0; i < again.size(); ++i) Check(again[i].segments == messages[i].segments);
  }
  return 0;
}
