// zqimsw_main.cpp - zqimsw (and zqims): the IMS program starter. Runs the IMS program its
// first word names (TRACELST, RTPROBE, IMSUTIL) from its own directory, with the words after
// it; the program then runs in this process.
//
//   zqimsw PROGRAM [word ...]
// SPDX-License-Identifier: Apache-2.0
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imsrt/toolio/tool_output.h"
#include "command_line.h"

namespace {

// The programs the starter runs; nothing else is started through it.
const char* const kPrograms[] = {"IMSUTIL", "RTPROBE", "TRACELST"};

std::string Self(const char* argv0) {
  std::string name = argv0 ? argv0 : "zqimsw";
  return name.substr(name.find_last_of('/') + 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = Self(argv[0]);
  const std::string usage = "usage: " + self + " PROGRAM [word ...]\n"
      "Runs the IMS program PROGRAM (IMSUTIL, RTPROBE or TRACELST) with the words after it.\n"
      "Exit: the program's own, 8 when it is unknown or cannot be started, 2 for a wrong\n"
      "command line.\n";
  imside::CommandLine line(self, usage, {});
  // The program's words are its own: "zqimsw TRACELST --help" asks TRACELST.
  line.StopAt([](const std::string&) { return true; });
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  if (line.Rest().empty() || line.Rest()[0].empty()) return line.Error("the IMS program is missing");
  std::vector<std::string> words = line.Rest();
  std::string name = words[0];
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool known = false;
  for (const char* p : kPrograms) known = known || name == p;
  if (!known) {
    std::fprintf(stderr, "%s: unknown IMS program '%s'; the programs are IMSUTIL, RTPROBE and TRACELST\n", self.c_str(),
                 words[0].c_str());
    return 8;
  }
  const std::string file = imsrt::toolio::OwnDirectory() + "/" + name;
  std::vector<char*> args;
  args.push_back(name.data());
  for (std::size_t i = 1; i < words.size(); ++i) args.push_back(words[i].data());
  args.push_back(nullptr);
  execv(file.c_str(), args.data());
  std::fprintf(stderr, "%s: the IMS program %s (%s) cannot be started: %s\n", self.c_str(), name.c_str(), file.c_str(),
               std::strerror(errno));
  return 8;
}
