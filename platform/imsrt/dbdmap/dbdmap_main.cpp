// dbdmap_main.cpp - DBDMAP: prints the hierarchy chart of a generated DBD of a location.
//
//   DBDMAP dbdname [ECHO(MSGS,level,limit)] [WIDTH(n)] [VERTSPACES(n)] [HORZSPACES(n)]
//          [NOFF|INITFF|TRAILFF|INITTRAILFF] [TOPBLANKS(n)] [IMSLIBNO(n)] [imsdev]
// SPDX-License-Identifier: Apache-2.0
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imsrt/dbdmap/dbd_chart.h"
#include "platform/imsrt/gen/tool_support.h"
#include "command_line.h"

using namespace imsrt;

namespace {

const char* const kUsage =
    "usage: DBDMAP dbdname [ECHO(MSGS,level,limit)] [WIDTH(n)] [VERTSPACES(n)] [HORZSPACES(n)]\n"
    "              [NOFF|INITFF|TRAILFF|INITTRAILFF] [TOPBLANKS(n)] [IMSLIBNO(n)] [imsdev]\n"
    "Prints the segment hierarchy of a generated DBD of location n (the n-th directory of\n"
    "IMSDAT, or IMSLIB, IMSLIB2, ... without it): one box per segment with its name,\n"
    "number, level, length and key, WIDTH print columns (default 80), VERTSPACES lines\n"
    "between levels and HORZSPACES columns between boxes (default 3), TOPBLANKS lines at\n"
    "the top (default 1), form feeds at the start, the end, both or neither (default NOFF).\n"
    "Exit 0 when printed, 8 on failure, 2 for a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("DBDMAP", kUsage, {});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  auto Usage = [&](const std::string& message) { return line.Error(message); };
  const std::vector<std::string>& words = line.Operands();
  std::string name;
  int locationNumber = 1;
  dbdmap::ChartOptions options;
  gen::Echo echo;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& arg = words[i];
    gen::UtilityWord word;
    if (!gen::ParseUtilityWord(arg, &word)) return Usage("malformed word '" + arg + "'");
    auto number = [&](int low, int high) -> std::optional<int> {
      if (word.arguments.size() != 1) return std::nullopt;
      return gen::ParseInt(word.arguments[0], low, high);
    };
    std::optional<int> value;
    if (word.keyword == "WIDTH" && (value = number(1, 99999))) options.width = *value;
    else if (word.keyword == "VERTSPACES" && (value = number(1, 99))) options.vertSpaces = *value;
    else if (word.keyword == "HORZSPACES" && (value = number(0, 99))) options.horzSpaces = *value;
    else if (word.keyword == "TOPBLANKS" && (value = number(0, 99))) options.topBlanks = *value;
    else if ((value = gen::LocationNumber(word))) locationNumber = *value;
    else if (word.keyword == "NOFF" && !word.hasParentheses) options.eject = dbdmap::Eject::None;
    else if (word.keyword == "INITFF" && !word.hasParentheses) options.eject = dbdmap::Eject::Initial;
    else if (word.keyword == "TRAILFF" && !word.hasParentheses) options.eject = dbdmap::Eject::Trailing;
    else if (word.keyword == "INITTRAILFF" && !word.hasParentheses) options.eject = dbdmap::Eject::Both;
    else if (word.keyword == "ECHO" && word.hasParentheses) {
      echo.Configure(word);
    } else if (word.keyword == "IMSDEV" && !word.hasParentheses && i + 1 == words.size() && !name.empty()) {
      // The run-time the plug-in names last; this is it.
    } else if (name.empty() && !word.hasParentheses) {
      name = word.keyword;
    } else {
      return Usage("unknown or invalid word '" + arg + "'");
    }
  }
  if (name.empty()) return Usage("the DBD name is missing");
  if (!gen::IsValidName(name)) return Usage("'" + name + "' is not a valid DBD name");

  auto fail = [&](const std::string& message) {
    std::string text = "DBDMAP " + name + ": " + message;
    std::fprintf(stderr, "%s\n", text.c_str());  // once: ECHO would only repeat it there
    return 8;
  };
  std::string directory = gen::LocationText(locationNumber);
  if (directory.empty())
    return fail(gen::LocationNotSet(locationNumber));
  store::Error error;
  auto location = store::Location::Open(directory, store::Location::Mode::Read, false, &error);
  if (!location) return fail("cannot open the catalog of " + directory + ": " + error.message);
  auto member = location->Get(store::File::DbdGens, gen::CatalogKey(name), &error);
  if (!member)
    return fail("DBD " + name + " is not generated in location " + std::to_string(locationNumber) + " (" +
                directory + ")" + (error.message.empty() ? "" : ": " + error.message));
  std::vector<gen::Segment> segments =
      gen::SegmentsOf(location->Objects(store::File::DbdGens, gen::CatalogKey(name), &error));
  if (!error.status.empty()) return fail("cannot read the segments of " + name + ": " + error.message);
  std::string chart, message;
  if (!dbdmap::RenderChart(gen::ParseDbdMember(*member), segments, options, &chart, &message))
    return fail(message);
  std::fwrite(chart.data(), 1, chart.size(), stdout);
  echo.Message(0, "DBDMAP " + name + ": " + std::to_string(segments.size()) + " segment(s) printed");
  return 0;
}
