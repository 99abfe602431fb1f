// message_queue_test.cpp - input message files in the line and LLZZ formats, at the LL limit.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/imsrt/dli/message_queue.h"

namespace {

using imsrt::dli::MessageFormat;

// The messages as "segment|segment;segment" (or the error).
std::string Parsed(const std::string& data, MessageFormat format) {
  std::vector<imsrt::dli::InputMessage> messages;
  std::string error;
  if (!imsrt::dli::ParseInputMessages(data, format, "in", &messages, &error)) return error;
  std::string out;
  for (const auto& m : messages) {
    if (!out.empty()) out += ';';
    for (std::size_t i = 0; i < m.segments.size(); ++i) out += (i ? "|" : "") + m.segments[i];
  }
  return out;
}

std::string Segment(const std::string& text) {
  const std::size_t ll = text.size() + 4;
  return std::string{static_cast<char>(ll >> 8), static_cast<char>(ll & 0xff), 0, 0} + text;
}

const std::string kEnd(2, '\0');

TEST(InputMessages, BothFormatsAndTheLlLimit) {
  const std::string longest(imsrt::dli::kMaxSegmentText, 'X');
  struct Case {
    const char* what;
    MessageFormat format;
    std::string data, expected;
  } cases[] = {
      {"lines", MessageFormat::Lines, "SHOW 1\n+MORE\n\nSHOW 2\r\n", "SHOW 1|MORE;SHOW 2"},
      {"the longest segment", MessageFormat::Lines, longest + "\n", longest},
      {"one byte more", MessageFormat::Lines, "A\n" + longest + "X\n",
       "in:2: a segment of 32764 bytes; a message segment holds at most 32763 (LL at most 32767)"},
      {"a further segment over the limit", MessageFormat::Lines, "A\n+" + longest + "X\n", "in:2: a segment of 32764"},
      {"LLZZ with any byte", MessageFormat::Llzz,
       Segment("SHOW 1") + Segment(std::string("A\nB\0C", 5)) + kEnd + kEnd + Segment("SHOW 2"),
       std::string("SHOW 1|A\nB\0C;SHOW 2", 19)},
      {"LLZZ at the limit", MessageFormat::Llzz, Segment(longest), longest},
      {"LLZZ over the limit", MessageFormat::Llzz, std::string("\x80\0\0\0", 4), "in: byte 0: a segment of 32764"},
      {"LL below its own length", MessageFormat::Llzz, Segment("A") + std::string("\0\3\0\0", 4),
       "in: byte 5: LL 3 is shorter than LL and ZZ themselves"},
      {"a file that ends in a segment", MessageFormat::Llzz, Segment("ABC").substr(0, 5),
       "in: byte 0: the file ends inside a segment of LL 7"},
      {"a file that ends in an LL", MessageFormat::Llzz, Segment("A") + "\x01", "in: byte 5: the file ends inside an LL"},
  };
  for (const Case& c : cases) {
    const std::string got = Parsed(c.data, c.format);
    if (c.expected.rfind("in:", 0) == 0) EXPECT_EQ(got.rfind(c.expected, 0), 0u) << c.what << ": " << got;
    else EXPECT_EQ(got, c.expected) << c.what;
  }
}

}  // namespace
