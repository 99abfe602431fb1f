// trace_listing.h - lays out the lines of a trace file as a printed listing: pages of a given
// length with blank lines at their top, a page header, lines folded to the print width and
// form feeds as asked.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <string>

namespace imsrt::tracelst {

enum class Eject { None, Initial, Trailing, Both };  // NOFF, INITFF, TRAILFF, INITTRAILFF

struct ListingOptions {
  int width = 132;      // print columns, at least kMinWidth
  int length = 60;      // lines per page, the top blanks and the header included
  int topBlanks = 0;    // blank lines at the top of each page
  Eject eject = Eject::None;
  std::string title;    // the trace file's name, in every page header
  std::string date;     // yyyy-mm-dd, in every page header
};

inline constexpr int kMinWidth = 40;
inline constexpr int kFoldIndent = 4;  // a folded line goes on indented by this much

// Lines a page needs besides its text: the top blanks, the header and the blank below it.
inline int HeaderLines(const ListingOptions& options) { return options.topBlanks + 2; }

// Writes the listing to `out` line by line, so that a trace of any size takes little memory.
// Pages follow each other after a form feed when ejects are on (any keyword but NOFF), else
// directly; INITFF puts a form feed before the first page, TRAILFF one after the last.
class TraceListing {
 public:
  // The options must be valid: width >= kMinWidth, length > HeaderLines(options).
  TraceListing(const ListingOptions& options, std::FILE* out);

  // One line of the trace (without its line end). Tabs go to the next multiple of eight,
  // other control characters print as '.'; a line wider than the page is folded.
  void AddRecord(const std::string& line);
  // Ends the listing with the count of records and the closing form feed.
  void Finish();

  long Records() const { return m_records; }
  int Pages() const { return m_page; }

 private:
  void PutLine(const std::string& text);
  void StartPage();

  ListingOptions m_options;
  std::FILE* m_out;
  int m_page = 0;
  int m_lineOnPage = 0;  // body lines on the current page
  long m_records = 0;
};

// The page header: "TRACELST  <title>" on the left, "<date>  PAGE <n>" on the right, the
// title shortened at its start ("...") when the width cannot hold it whole.
std::string PageHeader(const ListingOptions& options, int page);

}  // namespace imsrt::tracelst
