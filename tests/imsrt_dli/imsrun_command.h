// imsrun_command.h - runs imsrun on a location as a user's shell does, for the tests of whole
// programs: its exit status, and what it wrote (both streams) in `out`.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "file_text.h"

inline int RunImsrun(const std::string& location, const std::string& scratchDir, const std::string& args, std::string* out) {
  setenv("IMSLIB", location.c_str(), 1);
  unsetenv("IMSDAT");
  const std::string file = scratchDir + "/out.txt";
  const int rc = std::system((std::string(IMSRUN) + " " + args + " > " + file + " 2>&1").c_str());
  *out = Slurp(file);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
