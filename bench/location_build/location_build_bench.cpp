// location_build_bench.cpp - Build > Build with the location window active, as a person runs
// it from a script (`imside --script`, whole process), for a location of DBDS DBDs, as many
// PSBs and a real-shaped stage 1 deck of STATEMENTS TRANSACT statements, against the same
// generations run as one `imscat gen` of every DBD and PSB and one extract with its import
// (goal: at most 1.2 times). Both sides start each round from a location without a catalog.
//
//   bench_location_build [ROUNDS [STATEMENTS [DBDS]]]     (default 9 rounds, 100000, 50)
// SPDX-License-Identifier: Apache-2.0
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "stage1_deck.h"

namespace {

// DBD number `n`: a HIDAM-shaped database of four segments, as in a real location.
void WriteDbd(const std::string& path, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "DB%04d", n);
  std::ofstream out(path);
  out << "***********************************************************************\n"
         "* DATABASE " << name << " - PARTS, SUPPLIERS, ORDER LINES AND BINS\n"
         "***********************************************************************\n"
         "         DBD   NAME=" << name << ",ACCESS=(HDAM,OSAM),RMNAME=(DFSHDC40,5,200)\n"
         "         DATASET DD1=DD" << name << ",SIZE=(2048)\n"
         "         SEGM  NAME=PART,PARENT=0,BYTES=80\n"
         "         FIELD NAME=(PARTNO,SEQ,U),BYTES=10,START=1,TYPE=C\n"
         "         FIELD NAME=DESCR,BYTES=40,START=11,TYPE=C\n"
         "         FIELD NAME=ONHAND,BYTES=4,START=51,TYPE=P\n"
         "         SEGM  NAME=SUPPLIER,PARENT=PART,BYTES=50\n"
         "         FIELD NAME=(SUPPNO,SEQ,U),BYTES=6,START=1,TYPE=C\n"
         "         FIELD NAME=SUPPNAME,BYTES=40,START=7,TYPE=C\n"
         "         SEGM  NAME=ORDERLN,PARENT=SUPPLIER,BYTES=24\n"
         "         FIELD NAME=(ORDERNO,SEQ,U),BYTES=8,START=1,TYPE=C\n"
         "         FIELD NAME=ORDQTY,BYTES=4,START=9,TYPE=P\n"
         "         SEGM  NAME=BINLOC,PARENT=PART,BYTES=12\n"
         "         FIELD NAME=(BIN,SEQ,U),BYTES=6,START=1,TYPE=C\n"
         "         DBDGEN\n"
         "         FINISH\n"
         "         END\n";
}

// PSB number `n`, updating DBD number `n`.
void WritePsb(const std::string& path, int n) {
  char name[16], dbd[16];
  std::snprintf(name, sizeof name, "PS%04d", n);
  std::snprintf(dbd, sizeof dbd, "DB%04d", n);
  std::ofstream out(path);
  out << "         PCB   TYPE=DB,DBDNAME=" << dbd << ",PROCOPT=A,KEYLEN=24\n"
         "         SENSEG NAME=PART,PARENT=0\n"
         "         SENSEG NAME=SUPPLIER,PARENT=PART\n"
         "         SENSEG NAME=ORDERLN,PARENT=SUPPLIER\n"
         "         SENSEG NAME=BINLOC,PARENT=PART,PROCOPT=G\n"
         "         PSBGEN PSBNAME=" << name << ",LANG=COBOL\n"
         "         END\n";
}

// The location starts without a catalog: each round generates everything afresh.
void RemoveCatalog(const std::string& location) {
  for (const auto& entry : std::filesystem::directory_iterator(location))
    if (entry.path().filename().string().rfind("imscat.db", 0) == 0) std::filesystem::remove(entry.path());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const int statements = argc > 2 ? std::max(100, std::atoi(argv[2])) : 100000;
  const int dbds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;
  std::string pattern = (std::filesystem::temp_directory_path() / "location-build-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string base = pattern, location = base + "/loc";
  std::filesystem::create_directories(location);
  std::vector<std::string> sources;
  for (int n = 0; n < dbds; ++n) {
    char file[32];
    std::snprintf(file, sizeof file, "/DB%04d.dbd", n);
    WriteDbd(location + file, n);
    sources.push_back(location + file);
  }
  for (int n = 0; n < dbds; ++n) {
    char file[32];
    std::snprintf(file, sizeof file, "/PS%04d.psb", n);
    WritePsb(location + file, n);
    sources.push_back(location + file);
  }
  const std::string deck = location + "/STAGE1.asm";
  bench::WriteStage1(deck, statements);
  std::ofstream(base + "/bench.imsl") << location << "\n";
  // A whole build that ended with no error, or the script fails (and the round with it).
  std::ofstream(base + "/build.script") << "open " << base << "/bench.imsl\n"
                                        << "menu Build Build\n"
                                        << "wait build 600\n"
                                        << "expect \"ended with 0 errors\"\n";
  const std::vector<std::string> build = {IMSIDE_PROGRAM, "--script", base + "/build.script"};
  std::vector<std::string> gen = {IMSCAT_PROGRAM, "gen", "--location", location};
  gen.insert(gen.end(), sources.begin(), sources.end());
  const std::string transactions = base + "/deck.transactions";
  const std::vector<std::string> extract = {IMSCAT_PROGRAM, "extract-transactions", deck, transactions};
  const std::vector<std::string> import = {IMSCAT_PROGRAM, "import-transactions", "--location", location,
                                           "--replace", transactions};
  auto bare = [&] {
    RemoveCatalog(location);
    const double g = bench::RunProcess(gen), e = bench::RunProcess(extract), i = bench::RunProcess(import);
    return g < 0 || e < 0 || i < 0 ? -1 : g + e + i;
  };
  auto built = [&] {
    RemoveCatalog(location);
    return bench::RunProcess(build);
  };
  // Warm up: the programs and the sources in the page cache; both sides must succeed.
  if (bare() < 0 || built() < 0) {
    std::fprintf(stderr, "the build or the bare generations failed in %s (%s --script %s/build.script)\n",
                 base.c_str(), IMSIDE_PROGRAM, base.c_str());
    return 1;
  }
  std::vector<double> builds, bares;
  for (int r = 0; r < rounds; ++r) {
    const double b = built(), g = bare();
    if (b < 0 || g < 0) {
      std::fprintf(stderr, "round %d failed in %s\n", r, base.c_str());
      return 1;
    }
    builds.push_back(b);
    bares.push_back(g);
  }
  std::filesystem::remove_all(base);
  const double b = bench::Median(builds), g = bench::Median(bares);
  std::printf("sources                              %d DBDs, %d PSBs, a deck of %d TRANSACT statements\n", dbds, dbds,
              statements);
  std::printf("imscat gen, extract, import (median) %.1f ms\n", g * 1e3);
  std::printf("Build > Build, whole imside (median) %.1f ms\n", b * 1e3);
  std::printf("ratio                                %.2f  (goal: at most 1.2)\n", b / g);
  return 0;
}
