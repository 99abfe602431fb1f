// trace_listing_test.cpp - the trace listing's pages, headers, folding and form feeds.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/imsrt/tracelst/trace_listing.h"

namespace {

using imsrt::tracelst::Eject;
using imsrt::tracelst::ListingOptions;
using imsrt::tracelst::TraceListing;

std::string Render(const ListingOptions& options, const std::vector<std::string>& records) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  TraceListing listing(options, out);
  for (const std::string& r : records) listing.AddRecord(r);
  listing.Finish();
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

ListingOptions Options(int width, int length, int topBlanks, Eject eject) {
  ListingOptions o;
  o.width = width;
  o.length = length;
  o.topBlanks = topBlanks;
  o.eject = eject;
  o.title = "TRACE.IN";
  o.date = "2024-05-06";
  return o;
}

TEST(TraceListing, PagesHoldTheirLengthWithHeaderAndTopBlanks) {
  const std::string text = Render(Options(40, 6, 1, Eject::None), {"one", "two", "three", "four"});
  EXPECT_EQ(text,
            "\n"
            "TRACELST  TRACE.IN    2024-05-06  PAGE 1\n"
            "\n"
            "one\ntwo\nthree\n"
            "\n"
            "TRACELST  TRACE.IN    2024-05-06  PAGE 2\n"
            "\n"
            "four\n"
            "*** END OF TRACE: 4 RECORDS ***\n");
}

TEST(TraceListing, FormFeedsAsTheKeywordsSay) {
  struct Case {
    Eject eject;
    bool before, between, after;
  };
  for (const Case& c : {Case{Eject::None, false, false, false}, Case{Eject::Initial, true, true, false},
                        Case{Eject::Trailing, false, true, true}, Case{Eject::Both, true, true, true}}) {
    const std::string text = Render(Options(40, 4, 0, c.eject), {"a", "b", "c"});
    EXPECT_EQ(text.front() == '\f', c.before) << static_cast<int>(c.eject);
    EXPECT_EQ(text.back() == '\f', c.after) << static_cast<int>(c.eject);
    EXPECT_EQ(text.find("\n\fTRACELST") != std::string::npos, c.between) << text;
    EXPECT_NE(text.find("PAGE 2"), std::string::npos);
  }
}

TEST(TraceListing, LongLinesFoldIndentedAndControlsPrintAsDots) {
  const std::string record = std::string(40, 'A') + std::string(36, 'B') + "CC";
  const std::string text = Render(Options(40, 99, 0, Eject::None), {record, "tab\there\x01!"});
  EXPECT_NE(text.find("\n" + std::string(40, 'A') + "\n    " + std::string(36, 'B') + "\n    CC\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\ntab     here.!\n"), std::string::npos) << text;
  EXPECT_NE(text.find("END OF TRACE: 2 RECORDS"), std::string::npos);
}

// A UTF-8 character counts one column and is never cut: folding and the header's shortened
// name keep whole characters (a cut one would show as garbage on a UTF-8 terminal).
TEST(TraceListing, Utf8CharactersCountOneColumnAndAreNeverCut) {
  const std::string u = "\xc3\x9c";  // U+00DC
  const std::string record = std::string(39, 'A') + u + std::string(35, 'B') + u + "C";
  const std::string text = Render(Options(40, 99, 0, Eject::None), {record});
  EXPECT_NE(text.find("\n" + std::string(39, 'A') + u + "\n    " + std::string(35, 'B') + u + "\n    C\n"), std::string::npos)
      << text;
  ListingOptions o = Options(40, 60, 0, Eject::None);
  o.title = "/home/user/M" + u + "LLER/trace" + u + u + u + ".lst";
  const std::string header = imsrt::tracelst::PageHeader(o, 12);
  EXPECT_EQ(header, "TRACELST  ...\xc3\x9c\xc3\x9c.lst  2024-05-06  PAGE 12");
}

TEST(TraceListing, HeaderShortensALongFileNameAtItsStart) {
  ListingOptions o = Options(40, 60, 0, Eject::None);
  o.title = "/home/user/My Traces/a very long trace name.lst";
  const std::string header = imsrt::tracelst::PageHeader(o, 12);
  EXPECT_EQ(header.size(), 40u);
  EXPECT_EQ(header, "TRACELST  ...me.lst  2024-05-06  PAGE 12");
}

TEST(TraceListing, AnEmptyTraceStillHasItsPage) {
  EXPECT_EQ(Render(Options(40, 60, 0, Eject::None), {}),
            "TRACELST  TRACE.IN    2024-05-06  PAGE 1\n\n*** END OF TRACE: 0 RECORDS ***\n");
}

}  // namespace
