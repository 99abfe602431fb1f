// CommandLineWordsTest.cpp - tool command lines split as Windows programs split theirs, and
// quoting that gives every word back whole.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "CommandLineWords.h"

namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> words;
};

TEST(CommandLineWords, SplitsAtBlanksOutsideQuotes) {
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"   ", {}},
      {"a  b\tc ", {"a", "b", "c"}},
      {"zqimsw.exe TRACELST \"/tmp/My Traces/run 1.lst\" WIDTH(50)",
       {"zqimsw.exe", "TRACELST", "/tmp/My Traces/run 1.lst", "WIDTH(50)"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"\"unclosed quote", {"unclosed quote"}},
      {"\"a \"\"q\"\" b\"", {"a \"q\" b"}},
      {"C:\\dir\\file", {"C:\\dir\\file"}},
      {"a\\\"b", {"a\"b"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"\"a\\\\\\\"b\"", {"a\\\"b"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(CommandLineWords, QuotedWordsComeBackWhole) {
  const std::vector<std::string> words = {"plain", "", "with blank", "tab\there", "say \"hi\"",
                                          "ends\\", "dir with\\", "back\\\"slash", "\\\\", "C:\\x y\\"};
  std::string line;
  for (const std::string& w : words) line += QuoteCommandWord(w) + " ";
  EXPECT_EQ(SplitCommandLine(line), words) << line;
  EXPECT_EQ(QuoteCommandWord("plain"), "plain") << "a word without blanks stays as written";
  EXPECT_EQ(QuoteCommandWord("/tmp/My Traces/run 1.lst"), "\"/tmp/My Traces/run 1.lst\"");
}

}  // namespace
