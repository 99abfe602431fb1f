// tracelst_main.cpp - TRACELST: prints an IMS trace file (the catalog routine's and the DL/I
// call trace) as a paged listing.
//
//   TRACELST tracefile [ECHO(MSGS,level,limit)] [WIDTH(n)] [LENGTH(n)]
//            [NOFF|INITFF|TRAILFF|INITTRAILFF] [TOPBLANKS(n)] [imsdev] [--output FILE]
//
// '-' for the trace file reads standard input, --output - writes standard output.
// SPDX-License-Identifier: Apache-2.0
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/imsrt/gen/tool_support.h"
#include "platform/imsrt/toolio/tool_output.h"
#include "platform/imsrt/tracelst/trace_listing.h"
#include "command_line.h"

using namespace imsrt;

namespace {

const char* const kUsage =
    "usage: TRACELST tracefile [ECHO(MSGS,level,limit)] [WIDTH(n)] [LENGTH(n)]\n"
    "                [NOFF|INITFF|TRAILFF|INITTRAILFF] [TOPBLANKS(n)] [imsdev] [--output FILE]\n"
    "Prints the trace file as a listing: WIDTH print columns (40-999, default 132; longer\n"
    "lines are folded), LENGTH lines per page (default 60), TOPBLANKS blank lines at the top\n"
    "of each page (default 0), a header with the file name, the date and the page number on\n"
    "every page, form feeds between pages, before the first (INITFF), after the last\n"
    "(TRAILFF), both, or none at all (NOFF, the default). A relative file name is taken in\n"
    "location 1 (IMSLIB, or the first directory of IMSDAT); '-' reads standard input. The\n"
    "listing goes to standard output, or to FILE ('-' standard output). Exit 0 when printed, 8\n"
    "on failure, 2 for a wrong command line.\n";

bool IsKeyword(const std::string& word) {
  for (const char* k : {"WIDTH", "LENGTH", "TOPBLANKS", "NOFF", "INITFF", "TRAILFF", "INITTRAILFF", "ECHO", "IMSDEV"})
    if (word == k) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("TRACELST", kUsage, {{"output", 0, true}});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  auto Usage = [&](const std::string& message) { return line.Error(message); };
  std::string input, outputPath = line.Value("output");
  if (line.Has("output") && outputPath.empty()) return Usage("--output needs a file name");
  if (imside::IsStandardStream(outputPath)) outputPath.clear();
  tracelst::ListingOptions options;
  gen::Echo echo;
  bool ejectGiven = false;
  const std::vector<std::string>& words = line.Operands();
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& arg = words[i];
    gen::UtilityWord word;
    const bool parsed = gen::ParseUtilityWord(arg, &word);
    if (i == 0 && !(parsed && IsKeyword(word.keyword))) {
      input = arg;  // the file comes first, as the plug-in writes it, whatever its name
      continue;
    }
    if (!parsed) return Usage("malformed word '" + arg + "'");
    auto number = [&](int low, int high) -> std::optional<int> {
      if (word.arguments.size() != 1) return std::nullopt;
      return gen::ParseInt(word.arguments[0], low, high);
    };
    auto eject = [&](tracelst::Eject e) {
      if (word.hasParentheses || ejectGiven) return false;
      options.eject = e;
      ejectGiven = true;
      return true;
    };
    std::optional<int> value;
    if (word.keyword == "WIDTH" && (value = number(tracelst::kMinWidth, 999))) options.width = *value;
    else if (word.keyword == "LENGTH" && (value = number(1, 9999))) options.length = *value;
    else if (word.keyword == "TOPBLANKS" && (value = number(0, 99))) options.topBlanks = *value;
    else if (word.keyword == "NOFF" && eject(tracelst::Eject::None)) {
    } else if (word.keyword == "INITFF" && eject(tracelst::Eject::Initial)) {
    } else if (word.keyword == "TRAILFF" && eject(tracelst::Eject::Trailing)) {
    } else if (word.keyword == "INITTRAILFF" && eject(tracelst::Eject::Both)) {
    } else if (word.keyword == "ECHO" && word.hasParentheses) {
      echo.Configure(word);
    } else if (word.keyword == "IMSDEV" && !word.hasParentheses && i + 1 == words.size()) {
      // The run-time the plug-in names last; this is it.
    } else {
      return Usage("unknown or invalid word '" + arg + "'");
    }
  }
  if (input.empty()) return Usage("the trace file name is missing");
  if (options.length <= tracelst::HeaderLines(options))
    return Usage("LENGTH(" + std::to_string(options.length) + ") leaves no room for the trace under " +
                 std::to_string(tracelst::HeaderLines(options)) + " header lines");

  // A failure is no part of the listing: it goes to standard error, once.
  auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "TRACELST: %s\n", message.c_str());
    return 8;
  };
  const bool standardInput = imside::IsStandardStream(input);
  std::string path = standardInput ? "/dev/stdin" : input;
  if (!standardInput && path[0] != '/') {
    std::string location = gen::LocationText(1);
    if (location.empty())
      return fail("the trace file " + input + " names no directory and location 1 is not set (IMSLIB or IMSDAT)");
    path = location + "/" + input;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("the trace file " + input + " (" + path + ") cannot be read: " + std::strerror(errno));

  toolio::ToolOutput output;
  std::string error;
  if (!output.Open(outputPath, &error)) return fail(error);
  options.title = standardInput ? "stdin" : input;
  options.date = toolio::ReportDate();
  tracelst::TraceListing listing(options, output.Stream());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    listing.AddRecord(line);
  }
  if (in.bad()) return fail("the trace file " + path + " could not be read to its end");
  listing.Finish();
  if (!output.Commit(&error)) return fail(error);
  echo.Message(0, "TRACELST " + input + ": " + std::to_string(listing.Records()) + " record(s) on " +
                      std::to_string(listing.Pages()) + " page(s)");
  return 0;
}
