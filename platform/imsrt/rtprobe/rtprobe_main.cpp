// rtprobe_main.cpp - RTPROBE: Remote Test's check of the IMS environment the open IMS
// Location sets, as "zqimsw RTPROBE IMSDEV" starts it.
// SPDX-License-Identifier: Apache-2.0
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/imsrt/rtprobe/environment_probe.h"
#include "platform/imsrt/toolio/tool_output.h"
#include "command_line.h"

namespace {

const char* const kUsage =
    "usage: RTPROBE [IMSDEV]\n"
    "Checks the IMS environment: each location directory (IMSLIB, IMSLIB2, ... or IMSDAT),\n"
    "its catalog files with their entry counts and its databases, the run-time modules and\n"
    "programs found, and the environment variables set; then runs the program tests of\n"
    "location 1: files NAME.imstest of settings PSB=, PROGRAM=, MODE=DLI|BMP|MPP, INPUT=,\n"
    "EXPECT= (the output messages the program must write), LANGUAGE=, ENTRY=, each run by\n"
    "imsrun as a test run that keeps no change. Exit 0 all well, 4 warnings, 8 errors (a test\n"
    "that fails is one), 2 for a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("RTPROBE", kUsage, {});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  // The one word is the run-time the plug-in names, in any case.
  for (const std::string& word : line.Operands()) {
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "IMSDEV" || line.Operands().size() > 1) return line.Error("unknown word '" + word + "'");
  }
  imsrt::rtprobe::ProbeSettings settings;
  settings.programDir = imsrt::toolio::OwnDirectory();
  const char* modules = std::getenv("IMSRT_MODULE_DIR");
  settings.moduleDir = modules && *modules ? modules
                                           : settings.programDir.substr(0, settings.programDir.find_last_of('/')) + "/lib/imside/imsrt";
  imsrt::rtprobe::EnvironmentProbe probe(settings);
  probe.Run();
  std::fputs(imsrt::rtprobe::FormatReport(probe, imsrt::toolio::ReportDate()).c_str(), stdout);
  return probe.ExitCode();
}
