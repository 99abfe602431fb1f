// program_version.cpp - the version text every program prints for --version.
// SPDX-License-Identifier: Apache-2.0
#include "program_version.h"

#include <cstdio>
#include <cstring>

#include "product_version.h"

namespace imside {

const char* ProductVersion() { return IMSIDE_PRODUCT_VERSION; }

int AnswerVersion(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--version") != 0) return -1;
  const char* name = argv[0] && *argv[0] ? argv[0] : "imside";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  std::printf("%s (imside) %s\n", name, ProductVersion());
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int UsageError(const char* program, const std::string& message, const char* usage) {
  std::fprintf(stderr, "%s: %s\n%s", program, message.c_str(), usage);
  return 2;
}

}  // namespace imside
