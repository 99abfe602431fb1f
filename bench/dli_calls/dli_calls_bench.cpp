// dli_calls_bench.cpp - what DL/I calls cost, as a person's program pays it: a C program run
// by imsrun (walk_program.c) makes GN through every segment of a database of COUNT segments
// (a customer with three orders of two items each), and GU by key of LOOKUPS random
// customers; a C program (sqlite_walk.c) reads the same rows with the sqlite3 API in one read
// transaction. Each times its own loop; the two run by turns ROUNDS times and the medians are
// compared: GN at most 2 times the bare scan, GU at most 1.3 times the bare lookups, and the
// GN walk with the call trace written at most 1.5 times the untraced walk. A walk of the
// customers in the order of a secondary index on their names (PROCSEQ=) is timed, in this
// process, against a bare SQLite scan of the same index with a lookup of each root it points
// to.
//
//   bench_dli_calls [ROUNDS [COUNT [LOOKUPS [DIRECTORY]]]]
//                   (default 9 rounds, 1000000 segments, 100000 lookups)
// SPDX-License-Identifier: Apache-2.0
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_database.h"
#include "bench_support.h"
#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/secondary_index.h"
#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/imsdli.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchdb::Die;
namespace db = imsrt::db;

// BENCHDB's PSB with a second PCB, through the index.
const char kIndexedPsb[] =
    "BENCHPCB PCB   TYPE=DB,DBDNAME=BENCHDB,PROCOPT=G,KEYLEN=18\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
    "         SENSEG NAME=ITEM,PARENT=ORDER\n"
    "         SENSEG NAME=NOTE,PARENT=CUSTOMER\n"
    "BYNAME   PCB   TYPE=DB,DBDNAME=BENCHDB,PROCOPT=G,KEYLEN=18,            X\n"
    "               PROCSEQ=BENCHIX\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "         PSBGEN PSBNAME=BENCHPSB,LANG=C\n"
    "         END\n";

// BENCHDB with a secondary index on the customers' names ("Customer name" and the number
// left-justified, so that the index order is not the key order).
std::string IndexedDbd() {
  std::string dbd = benchdb::kDbd;
  const std::string key = "FIELD NAME=(CUSTNO,SEQ,U),BYTES=8,START=1,TYPE=C\n";
  dbd.insert(dbd.find(key) + key.size(),
             "         FIELD NAME=CNAME,BYTES=18,START=23,TYPE=C\n"
             "         LCHILD NAME=(NAMEIX,BENCHIX),PTR=INDX\n"
             "         XDFLD NAME=XNAME,SRCH=CNAME\n");
  return dbd;
}
const char kIndexDbd[] =
    "         DBD   NAME=BENCHIX,ACCESS=(INDEX,VSAM)\n"
    "         SEGM  NAME=NAMEIX,PARENT=0,BYTES=18\n"
    "         FIELD NAME=(NAMEKEY,SEQ,U),BYTES=18,START=1,TYPE=C\n"
    "         LCHILD NAME=(CUSTOMER,BENCHDB),INDEX=XNAME\n"
    "         DBDGEN\n         FINISH\n         END\n";

// Ten segments a customer: the customer and three orders of two items each.
constexpr int kOrders = 3;
constexpr long kPerCustomer = 1 + kOrders * 3;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Session {
  imsrt::dli::DliSession session;
  explicit Session() {
    imsrt::dli::RunOptions options;
    options.psb = "BENCHPSB";
    std::string error;
    std::vector<std::string> warnings;
    if (!session.Start(options, &error, &warnings)) Die(error);
    imsrt::dli::DliSession::SetCurrent(&session);
  }
  ~Session() { imsrt::dli::DliSession::SetCurrent(nullptr); }
};

sqlite3* OpenBare(const std::string& dir) {
  sqlite3* sql = nullptr;
  // The same settings as the run-time's own connection, and one read transaction throughout.
  if (sqlite3_open_v2((dir + "/BENCHDB.imsdb").c_str(), &sql, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    Die("open");
  sqlite3_exec(sql, "PRAGMA cache_size=-65536; BEGIN", nullptr, nullptr, nullptr);
  return sql;
}

// One side's run in its own process: the seconds its loop took by its own clock, after
// checking that it read `rows` rows.
double RunWalk(const std::vector<std::string>& argv, const std::string& dir, long lookups, long roots, long rows,
               bool mapped = false) {
  const std::string out = dir + "/walk.out";
  setenv("WALK_MMAP", mapped ? "1" : "0", 1);
  setenv("WALK_OUT", out.c_str(), 1);
  setenv("WALK_LOOKUPS", std::to_string(lookups).c_str(), 1);
  setenv("WALK_ROOTS", std::to_string(roots).c_str(), 1);
  std::filesystem::remove(out);
  if (bench::RunProcess(argv) < 0) Die(argv[0] + " " + argv.back() + " failed");
  long read = -1;
  double seconds = -1;
  std::ifstream(out) >> read >> seconds;
  if (read != rows || seconds < 0) Die(argv.back() + " read " + std::to_string(read) + " rows, not " + std::to_string(rows));
  return seconds;
}

std::vector<std::string> Imsrun(const std::string& trace) {
  std::vector<std::string> argv = {IMSRUN_PROGRAM, "--psb", "BENCHPSB", "--entry", "DLIWALK"};
  if (!trace.empty()) argv.insert(argv.end(), {"--trace", trace});
  argv.push_back(WALK_PROGRAM);
  return argv;
}

// GN through PCB 2 (PROCSEQ=BENCHIX, the customers only) to the end.
double TimeProcseqWalk(const std::string& dir, long customers) {
  (void)dir;
  Session s;
  unsigned char* pcb = s.session.ProgramPcbs()[1];
  char io[64];
  long n = 0;
  const auto start = Clock::now();
  for (;;) {
    CTDLI("GN  ", pcb, io, nullptr);
    if (std::memcmp(pcb + 10, "GB", 2) == 0) break;
    if (std::memcmp(pcb + 10, "  ", 2) != 0) Die("the PROCSEQ walk answered " + std::string(reinterpret_cast<char*>(pcb) + 10, 2));
    ++n;
  }
  const double seconds = Seconds(start);
  if (n != customers) Die("the PROCSEQ walk read " + std::to_string(n) + " customers, not " + std::to_string(customers));
  return seconds;
}

// The index's rows in order, each with the root it points to, by bare SQLite.
double TimeBareIndexScan(const std::string& dir, const db::SecondaryIndex& ix, long customers) {
  sqlite3* sql = OpenBare(dir);
  sqlite3* index = nullptr;
  if (sqlite3_open_v2((dir + "/BENCHIX.imsdb").c_str(), &index, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    Die("cannot open the index database");
  sqlite3_exec(index, "PRAGMA cache_size=-65536; BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* scan = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(index, "SELECT hkey, segment, data FROM segments ORDER BY hkey", -1, &scan, nullptr);
  sqlite3_prepare_v2(sql, "SELECT hkey, segment, data FROM segments WHERE hkey = ?", -1, &get, nullptr);
  char io[64];
  long n = 0;
  const std::size_t user = static_cast<std::size_t>(ix.userLength);
  const auto start = Clock::now();
  while (sqlite3_step(scan) == SQLITE_ROW) {
    const char* entry = static_cast<const char*>(sqlite3_column_blob(scan, 2));
    const int size = sqlite3_column_bytes(scan, 2);
    sqlite3_bind_blob(get, 1, entry + user, size - static_cast<int>(user), SQLITE_STATIC);
    if (sqlite3_step(get) != SQLITE_ROW) Die("an index entry points to no root");
    std::memcpy(io, sqlite3_column_blob(get, 2), static_cast<std::size_t>(sqlite3_column_bytes(get, 2)));
    sqlite3_reset(get);
    ++n;
  }
  const double seconds = Seconds(start);
  sqlite3_finalize(scan);
  sqlite3_finalize(get);
  sqlite3_close(index);
  sqlite3_close(sql);
  if (n != customers) Die("the index scan read " + std::to_string(n) + " rows");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const long count = argc > 2 ? std::atol(argv[2]) : 1000000;
  const long lookups = argc > 3 ? std::atol(argv[3]) : 100000;
  std::string dir;
  if (argc > 4) {
    dir = argv[4];
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-dli-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Die("cannot make a temporary directory");
    dir = pattern;
  }
  const std::string file = dir + "/bench.unl";
  benchdb::WriteUnloadFile(file, count, kOrders, false);
  const db::DatabaseDescription dbd = benchdb::LoadBenchDb(dir, {kIndexDbd, IndexedDbd(), kIndexedPsb}, file);
  imsrt::store::Error storeError;
  std::string error;
  std::vector<db::SecondaryIndex> indexes;
  {
    auto catalog = imsrt::store::Location::Open(dir, imsrt::store::Location::Mode::Read, false, &storeError);
    if (!catalog || !db::ReadSecondaryIndexes(*catalog, dbd, &indexes, &error) || indexes.size() != 1) Die(error);
    auto database = db::Database::Open(dir, dbd, db::Database::Mode::Read, &error);
    std::unique_ptr<db::Database> index;
    if (database && db::Database::ZeroLoad(dir, indexes[0].index, true, &error))
      index = db::Database::Open(dir, indexes[0].index, db::Database::Mode::Write, &error);
    if (!index || db::RebuildIndex(*database, indexes[0], *index, &error) < 0) Die(error);
  }
  setenv("IMSDAT", dir.c_str(), 1);
  setenv("IMSLIB", dir.c_str(), 1);
  const long customers = (count + kPerCustomer - 1) / kPerCustomer;
  const std::string trace = dir + "/bench.trace";
  const std::vector<std::string> bare = {SQLITE_WALK_PROGRAM, dir + "/BENCHDB.imsdb"};
  std::vector<double> gn, traced, scan, gu, lookup, mappedScan, mappedLookup, procseq, indexScan;
  for (int run = 0; run < rounds; ++run) {  // by turns, so that the machine's load weighs on every side alike
    gn.push_back(RunWalk(Imsrun(""), dir, 0, customers, count));
    scan.push_back(RunWalk(bare, dir, 0, customers, count));
    traced.push_back(RunWalk(Imsrun(trace), dir, 0, customers, count));
    std::filesystem::remove(trace);
    gu.push_back(RunWalk(Imsrun(""), dir, lookups, customers, lookups));
    lookup.push_back(RunWalk(bare, dir, lookups, customers, lookups));
    mappedScan.push_back(RunWalk(bare, dir, 0, customers, count, true));
    mappedLookup.push_back(RunWalk(bare, dir, lookups, customers, lookups, true));
    procseq.push_back(TimeProcseqWalk(dir, customers));
    indexScan.push_back(TimeBareIndexScan(dir, indexes[0], customers));
  }
  using bench::Median;
  std::printf("medians of %d runs by turns, each loop timed inside its own process\n", rounds);
  std::printf("GN through %ld segments (imsrun):    %.3f s\n", count, Median(gn));
  std::printf("bare sqlite3 scan of the same rows:    %.3f s   ratio %.2f (goal: at most 2)\n", Median(scan),
              Median(gn) / Median(scan));
  std::printf("GU by key, %ld random roots:       %.3f s\n", lookups, Median(gu));
  std::printf("bare sqlite3 lookups of the same keys: %.3f s   ratio %.2f (goal: at most 1.3)\n", Median(lookup),
              Median(gu) / Median(lookup));
  std::printf("the same GN with the call trace:       %.3f s   ratio %.2f to untraced (goal: at most 1.5)\n",
              Median(traced), Median(traced) / Median(gn));
  // The run-time reads through a mapped file; what the engine itself costs shows against a
  // bare reader that does so too.
  std::printf("bare scan and lookups read mapped, as the run-time reads: %.3f s, %.3f s   ratios %.2f, %.2f\n",
              Median(mappedScan), Median(mappedLookup), Median(gn) / Median(mappedScan), Median(gu) / Median(mappedLookup));
  std::printf("PROCSEQ walk of %ld customers by name: %.3f s\n", customers, Median(procseq));
  std::printf("bare scan of the index, each root read: %.3f s   ratio %.2f (goal: at most 2)\n", Median(indexScan),
              Median(procseq) / Median(indexScan));
  if (argc <= 4) std::filesystem::remove_all(dir);
  return 0;
}
