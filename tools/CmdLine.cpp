// CmdLine.cpp - the host's command line: "IMSUTIL" starts the command-line database utility,
// and the help line names the option. A word with blanks is passed in double quotes, so that
// it reaches the utility as one word.
// SPDX-License-Identifier: Apache-2.0
#include <cctype>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "CommandLineWords.h"
#include "QvImsFrg.h"
#include "resource.h"

namespace {
bool StandardOutputOpen() { return fcntl(1, F_GETFD) != -1; }
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int DoCmdLine(int count, char** words) {
  if (!StandardOutputOpen()) return 0;
  CModuleSwitch module(ImsModule());
  if (count < 1 || !words || !words[0]) return 0;
  CString first(words[0]);
  first.MakeUpper();
  CString arguments(" ");
  for (int i = 3; i < count; ++i) {
    std::string word = words[i] ? words[i] : "";
    arguments += word.empty() ? word : QuoteCommandWord(word);
    arguments += " ";
  }
  if (first == "IMSUTIL") {
    ImsFrg().LaunchProgram("IMSUTILCMD", arguments);
    return 1;
  }
  return 0;
}

__attribute__((visibility("default"))) int DoCmdLineHelp() {
  CModuleSwitch module(ImsModule());
  CString text;
  if (text.LoadString(IDS_CMDLINE_HELP) && StandardOutputOpen()) {
    ssize_t written = write(1, text.c_str(), static_cast<std::size_t>(text.GetLength()));
    (void)written;
  }
  return 1;
}

}  // extern "C"
