// catio_worker.cpp - a second process for the catalog routine tests: inserts database
// entries into location 1 through IMSCATIO, one conversation each, and reports every
// acknowledged key on standard output as soon as it is acknowledged.
//
//   catio_worker PREFIX COUNT      (COUNT -1: until killed)
// SPDX-License-Identifier: Apache-2.0
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catio_client.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: catio_worker PREFIX COUNT\n");
    return 2;
  }
  const std::string prefix = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  CatalogEntry entry = ResolveCatalogRoutine();
  if (entry == nullptr) {
    std::fprintf(stderr, "IMSCATIO not found\n");
    return 2;
  }
  int failures = 0;
  for (long i = 0; count < 0 || i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%s%06ld", prefix.c_str(), i % 1000000);
    CatalogBlock block;
    std::string status = block.Call(entry, "OPEN", '7', "", 1);
    if (status == "00") {
      block.SetRecord(std::string(key).substr(0, 8) + "D        N000N");
      status = block.Call(entry, "ISRT", '7', "", 1);
      if (status == "00") {
        std::printf("ok %s\n", key);
        std::fflush(stdout);
      }
      if (block.Call(entry, "CLOS", '7') == "00") block.Call(entry, "CANC", '7');
    }
    if (status != "00") {
      std::printf("fail %s %s %s\n", key, status.c_str(), block.Message().c_str());
      std::fflush(stdout);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
