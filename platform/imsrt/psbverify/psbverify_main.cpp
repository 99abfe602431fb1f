// psbverify_main.cpp - PSBVERIFY: checks a generated PSB against the DBDs of its location.
//
//   PSBVERIFY psbname... [ECHO(MSGS,level,limit)] [IMSLIBNO(n)] [imsdev]
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/imsrt/gen/tool_support.h"
#include "platform/imsrt/psbverify/psb_check.h"
#include "command_line.h"

using namespace imsrt;

namespace {

const char* const kUsage =
    "usage: PSBVERIFY psbname... [ECHO(MSGS,level,limit)] [IMSLIBNO(n)] [imsdev]\n"
    "Checks each generated PSB named, in turn, of location n (the n-th directory of\n"
    "IMSDAT, or IMSLIB, IMSLIB2, ... without it) against the generated DBDs there: each DBD\n"
    "exists, each sensitive segment exists with its parent and in hierarchical order, KEYLEN\n"
    "holds the longest concatenated key, the processing options are valid, a TP PCB's LTERM\n"
    "is in the printers/LTERMs catalog. Prints every finding with its severity and each\n"
    "PSB's return code; exits with the highest: 0, 4 (warnings) or 8 (errors, or a PSB is\n"
    "not there), 2 for a wrong command line.\n";

const char* SeverityText(gen::Severity s) {
  return s == gen::Severity::Error ? "ERROR" : s == gen::Severity::Warning ? "WARNING" : "INFO";
}

// Checks PSB `name` of location `locationNumber`; its report goes to standard output, a
// reason it could not be checked to standard error. Returns its return code.
int VerifyPsb(const std::string& name, int locationNumber, gen::Echo& echo) {
  auto print = [&](int severity, const std::string& text) {
    std::printf("%s\n", text.c_str());
    echo.Message(severity, text);
  };
  // A run that could not check the PSB is no finding of the report: its reason goes to
  // standard error.
  auto fail = [&](const std::string& message) {
    const std::string text = "PSBVERIFY " + name + ": ERROR: " + message;
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.c_str());  // once: ECHO would only repeat it there
    return 8;
  };
  std::string directory = gen::LocationText(locationNumber);
  if (directory.empty())
    return fail(gen::LocationNotSet(locationNumber));
  store::Error error;
  auto location = store::Location::Open(directory, store::Location::Mode::Read, false, &error);
  if (!location) return fail("cannot open the catalog of " + directory + ": " + error.message);
  if (!location->Get(store::File::PsbGens, gen::CatalogKey(name), &error))
    return fail("PSB " + name + " is not generated in location " + std::to_string(locationNumber) + " (" +
                directory + ")" + (error.message.empty() ? "" : ": " + error.message));
  auto records = location->Objects(store::File::PsbGens, gen::CatalogKey(name), &error);
  if (!error.status.empty()) return fail("cannot read the PCBs of " + name + ": " + error.message);
  // A DBD or LTERM the catalog cannot be read for is a failure of the run, not a finding.
  std::string readFailure;
  auto failed = [&](const store::Error& e) {
    if (e.status.empty() || e.status == store::status::kNoFile) return false;
    if (readFailure.empty()) readFailure = e.message;
    return true;
  };
  psbverify::DbdLookup lookup = [&](const std::string& dbd) -> std::optional<psbverify::DbdInfo> {
    store::Error e;
    auto member = location->Get(store::File::DbdGens, gen::CatalogKey(dbd), &e);
    if (!member) {
      failed(e);
      return std::nullopt;
    }
    auto segments = location->Objects(store::File::DbdGens, gen::CatalogKey(dbd), &e);
    if (failed(e)) return std::nullopt;
    return psbverify::DbdInfoOf(*member, segments);
  };
  psbverify::LtermLookup lterms;
  store::Error printersError;
  const bool printers = location->FilePresent(store::File::Printers, &printersError);
  if (!printersError.status.empty())
    return fail("cannot read the printers/LTERMs of " + directory + ": " + printersError.message);
  if (printers)
    lterms = [&](const std::string& lterm) {
      store::Error e;
      const bool found = location->Get(store::File::Printers, gen::CatalogKey(lterm), &e).has_value();
      failed(e);
      return found;
    };
  auto findings = psbverify::CheckPsb(records, lookup, lterms);
  if (!readFailure.empty()) return fail("cannot read the catalog of " + directory + ": " + readFailure);
  print(0, "PSBVERIFY " + name + " in location " + std::to_string(locationNumber) + " (" + directory + ")");
  int counts[3] = {0, 0, 0};
  for (const auto& f : findings) {
    int s = static_cast<int>(f.severity);
    ++counts[s >= 8 ? 2 : s >= 4 ? 1 : 0];
    std::string where = f.pcb > 0 ? "PCB " + std::to_string(f.pcb) : "PSB";
    print(s, "  " + std::string(SeverityText(f.severity)) + "  " + where + ": " + f.message);
  }
  int rc = psbverify::ReturnCode(findings);
  print(rc, "PSBVERIFY " + name + ": " + std::to_string(counts[2]) + " error(s), " + std::to_string(counts[1]) +
                " warning(s); return code " + std::to_string(rc));
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("PSBVERIFY", kUsage, {});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  auto Usage = [&](const std::string& message) { return line.Error(message); };
  const std::vector<std::string>& words = line.Operands();
  std::vector<std::string> names;
  int locationNumber = 1;
  gen::Echo echo;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& arg = words[i];
    gen::UtilityWord word;
    if (!gen::ParseUtilityWord(arg, &word)) return Usage("malformed word '" + arg + "'");
    if (auto n = gen::LocationNumber(word)) {
      locationNumber = *n;
    } else if (word.keyword == "ECHO" && word.hasParentheses) {
      echo.Configure(word);
    } else if (word.keyword == "IMSDEV" && !word.hasParentheses && i + 1 == words.size() && !names.empty()) {
      // The run-time the plug-in names last; this is it.
    } else if (!word.hasParentheses) {
      if (!gen::IsValidName(word.keyword)) return Usage("'" + word.keyword + "' is not a valid PSB name");
      names.push_back(word.keyword);
    } else {
      return Usage("unknown or invalid word '" + arg + "'");
    }
  }
  if (names.empty()) return Usage("the PSB name is missing");
  // A build verifies every PSB it generated in one run: one start of the program for them all.
  int rc = 0;
  for (const std::string& name : names) rc = std::max(rc, VerifyPsb(name, locationNumber, echo));
  return rc;
}
