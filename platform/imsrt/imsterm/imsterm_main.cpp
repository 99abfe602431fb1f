// imsterm_main.cpp - imsterm: a 3270 terminal for the transactions of a location. A screen
// shows an MFS format; typed fields and a key go through the MID into the input message, the
// MPP runs under imsrun, its reply comes back through the MOD. The same commands, read from
// a file, replay a recorded session and check what the screens show.
// SPDX-License-Identifier: Apache-2.0
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "command_line.h"
#include "platform/imsrt/gen/operands.h"
#include "platform/imsrt/imsterm/terminal_session.h"
#include "platform/imsrt/store/location_directories.h"

using namespace imsrt;

namespace {

const char* const kUsage =
    "usage: imsterm [--mfs FILE ...] [--lterm NAME] [--programs DIR] [--imsrun PATH] [--quiet]\n"
    "               [--device-sizes 3270-An=LINESxCOLUMNS,...] [SCRIPT|-]\n"
    "A 3270 terminal (the size of the format's DEV TYPE=) for the transactions\n"
    "of the open IMS Location (location 1: IMSDAT's first directory, else IMSLIB). Commands,\n"
    "one a line, from SCRIPT (else standard input):\n"
    "  /FORMAT mod          show the format of MOD mod; the next input uses its NXT= MID\n"
    "  type FIELD text      type into the named field (unformatted: type text)\n"
    "  press KEY            ENTER, PF1-PF24, PA1 (next page), PA2 (next message),\n"
    "                       PA3 (next message, this one dropped), CLEAR\n"
    "  expect FIELD text    the field must hold text (trailing blanks aside)\n"
    "  expect-message text  the message line must contain text\n"
    "  expect-screen text   some line of the screen must contain text\n"
    "  show                 print the screen; # starts a comment\n"
    "  save-svg FILE        write the screen as an SVG picture\n"
    "The MFS formats are read from the --mfs files, else every .mfs file of location 1 (3270-An\n"
    "at the SIZE= the location's stage 1 decks, .asm .s1 .stage1, give it, else the size\n"
    "--device-sizes gives it, as imscat gen takes them, else 24x80); a\n"
    "MOD must also be generated in the catalog. A transaction's MPP (from its catalog entry)\n"
    "is the module PROGRAM.so, or TRANCODE.so, in --programs (default location 1), run with\n"
    "imsrun (--imsrun, else the imsrun beside imsterm). After each key the screen is printed\n"
    "unless --quiet. Exit 0 when every expectation held, 1 at the first that did not (its\n"
    "script line, screen and field named), 8 when the terminal cannot start, 2 for a wrong\n"
    "command line.\n";

using gen::detail::Upper;

// imsrun beside imsterm (the build tree and an installation), else the one on PATH.
std::string ImsrunBesideMe() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string beside = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  beside = beside.substr(0, beside.rfind('/') + 1) + "imsrun";
  return access(beside.c_str(), X_OK) == 0 ? beside : "imsrun";
}

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("imsterm", kUsage,
                           {{"mfs", 0, true}, {"lterm", 0, true}, {"programs", 0, true}, {"imsrun", 0, true},
                            {"quiet", 'q', false}, {"device-sizes", 0, true}});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  term::TerminalSettings settings;
  for (const auto& [name, value] : line.Given())
    if (name == "mfs") settings.mfsFiles.push_back(value);
  settings.lterm = Upper(line.Value("lterm", "LTERM1"));
  if (settings.lterm.empty() || settings.lterm.size() > 8) return line.Error("--lterm needs a name of 1 to 8 characters");
  settings.programs = line.Value("programs");
  settings.imsrun = line.Value("imsrun");
  if (settings.imsrun.empty()) settings.imsrun = ImsrunBesideMe();
  const bool quiet = line.Has("quiet");
  std::string sizesError;
  if (!gen::ParseMfsDeviceSizes(line.Value("device-sizes"), &settings.deviceSizes, &sizesError))
    return line.Error("--device-sizes: " + sizesError);
  settings.pictureAfterKey = !quiet;
  if (line.Operands().size() > 1) return line.Error("more than one script");
  std::string script = line.Operands().empty() ? "-" : line.Operands()[0];
  std::ifstream file;
  if (script != "-") {
    file.open(script);
    if (!file) {
      std::fprintf(stderr, "imsterm: cannot read %s: %s\n", script.c_str(), std::strerror(errno));
      return 8;
    }
  }
  std::istream& in = script == "-" ? std::cin : file;
  std::string error;
  if (auto entry = LocationCatalog(1)) settings.locationDir = entry->text;
  else error = "no IMS Location is open (IMSDAT or IMSLIB is not set)";
  term::TerminalSession terminal(settings);
  if (!error.empty() || !terminal.Start(&error)) {
    std::fprintf(stderr, "imsterm: %s\n", error.c_str());
    return 8;
  }
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    std::string failure, shown;
    const bool held = terminal.Command(text, &failure, &shown);
    if (!quiet && !terminal.ProgramError().empty()) std::fprintf(stderr, "imsterm: %s\n", terminal.ProgramError().c_str());
    std::fputs(shown.c_str(), stdout);
    if (!held) {
      std::fputs(terminal.Picture().c_str(), stdout);
      std::fflush(stdout);
      std::fprintf(stderr, "%s:%d: %s\n", script == "-" ? "-" : script.c_str(), number, failure.c_str());
      return 1;
    }
  }
  return 0;
}
