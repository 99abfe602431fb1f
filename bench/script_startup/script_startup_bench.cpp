// script_startup_bench.cpp - how long `imside --script` takes for a script that only opens a
// location, whole process, against `true`, run by turns in one run (goal: at most 5 times).
//
//   bench_script_startup [ROUNDS]     (default 60 rounds)
// SPDX-License-Identifier: Apache-2.0
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  std::string pattern = (std::filesystem::temp_directory_path() / "script-startup-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string base = pattern;
  std::filesystem::create_directories(base + "/loc1");
  std::ofstream(base + "/one.imsl") << base << "/loc1\n";
  std::ofstream(base + "/open.script") << "open " << base << "/one.imsl\n";

  const std::vector<std::string> script = {IMSIDE_PROGRAM, "--script", base + "/open.script"};
  const std::vector<std::string> nothing = {"true"};
  // Warm up: the program's files in the page cache.
  for (int i = 0; i < 5; ++i)
    if (bench::RunProcess(script) < 0 || bench::RunProcess(nothing) < 0) {
      std::fprintf(stderr, "%s --script %s/open.script failed\n", IMSIDE_PROGRAM, base.c_str());
      return 1;
    }
  std::vector<double> scripts, trues;
  for (int r = 0; r < rounds; ++r) {
    scripts.push_back(bench::RunProcess(script));
    trues.push_back(bench::RunProcess(nothing));
  }
  std::filesystem::remove_all(base);
  const double s = bench::Median(scripts), t = bench::Median(trues);
  std::printf("imside --script, open a location (median)   %.2f ms\n", s * 1e3);
  std::printf("true (median)                               %.2f ms\n", t * 1e3);
  std::printf("ratio                                       %.2f  (goal: at most 5)\n", s / t);
  return 0;
}
