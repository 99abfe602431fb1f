// dli_calls_bench.cpp - what DL/I calls cost: GN through every segment of a database of COUNT
// segments against a bare SQLite scan of the same rows, and GU by key of random roots against
// a bare indexed lookup of the same keys, both through the call interface (CTDLI) with the
// PCB mask filled after every call. The goal is a ratio of at most 2 for each. The GN walk
// is also timed with the call trace written, which may cost at most 50% more. A walk of the
// customers in the order of a secondary index on their names (PROCSEQ=) is timed against a
// bare SQLite scan of the same index with a lookup of each root it points to.
//
//   bench_dli_calls [COUNT [LOOKUPS [DIRECTORY]]]   (default 1000000 segments, 100000 lookups)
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
#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/secondary_index.h"
#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/imsdli.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"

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

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Session {
  imsrt::dli::DliSession session;
  unsigned char* pcb = nullptr;
  explicit Session(const std::string& dir, const std::string& trace = "") {
    imsrt::dli::RunOptions options;
    options.psb = "BENCHPSB";
    options.tracePath = trace;
    std::string error;
    std::vector<std::string> warnings;
    if (!session.Start(options, &error, &warnings)) Die(error);
    pcb = session.ProgramPcbs()[0];
    imsrt::dli::DliSession::SetCurrent(&session);
    (void)dir;
  }
  ~Session() { imsrt::dli::DliSession::SetCurrent(nullptr); }
};

double TimeGn(const std::string& dir, long count, const std::string& trace = "") {
  Session s(dir, trace);
  char io[64];
  long n = 0;
  const auto start = Clock::now();
  for (;;) {
    CTDLI("GN  ", s.pcb, io, nullptr);
    if (std::memcmp(s.pcb + 10, "GB", 2) == 0) break;
    ++n;
  }
  const double seconds = Seconds(start);
  if (n != count) Die("GN read " + std::to_string(n) + " segments, not " + std::to_string(count));
  return seconds;
}

sqlite3* OpenBare(const std::string& dir) {
  sqlite3* sql = nullptr;
  // The same settings as the run-time's own connection, and one read transaction throughout.
  if (sqlite3_open_v2((dir + "/BENCHDB.imsdb").c_str(), &sql, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    Die("open");
  sqlite3_exec(sql, "PRAGMA cache_size=-65536; BEGIN", nullptr, nullptr, nullptr);
  return sql;
}

double TimeBareScan(const std::string& dir, long count) {
  sqlite3* sql = OpenBare(dir);
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(sql, "SELECT hkey, segment, data FROM segments ORDER BY hkey", -1, &scan, nullptr);
  char io[64];
  long n = 0;
  const auto start = Clock::now();
  while (sqlite3_step(scan) == SQLITE_ROW) {
    const int size = sqlite3_column_bytes(scan, 2);
    std::memcpy(io, sqlite3_column_blob(scan, 2), static_cast<std::size_t>(size));
    (void)sqlite3_column_blob(scan, 0);
    (void)sqlite3_column_int(scan, 1);
    ++n;
  }
  const double seconds = Seconds(start);
  sqlite3_finalize(scan);
  sqlite3_exec(sql, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(sql);
  if (n != count) Die("the scan read " + std::to_string(n) + " rows");
  return seconds;
}

std::vector<std::string> Keys(long customers, long lookups) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<long> pick(0, customers - 1);
  std::vector<std::string> keys;
  char text[16];
  for (long i = 0; i < lookups; ++i) {
    std::snprintf(text, sizeof text, "%08ld", pick(random));
    keys.push_back(text);
  }
  return keys;
}

double TimeGu(const std::string& dir, const std::vector<std::string>& keys) {
  Session s(dir);
  char io[64];
  char ssa[29];
  std::memcpy(ssa, "CUSTOMER(CUSTNO   =", 19);
  ssa[27] = ')';
  ssa[28] = 0;
  const auto start = Clock::now();
  for (const std::string& key : keys) {
    std::memcpy(ssa + 19, key.data(), 8);
    CTDLI("GU  ", s.pcb, io, ssa, nullptr);
    if (std::memcmp(s.pcb + 10, "  ", 2) != 0) Die("GU of " + key + " answered " + std::string(reinterpret_cast<char*>(s.pcb) + 10, 2));
  }
  return Seconds(start);
}

double TimeBareLookups(const std::string& dir, const std::vector<std::string>& keys) {
  sqlite3* sql = OpenBare(dir);
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(sql, "SELECT hkey, segment, data FROM segments WHERE hkey = ?", -1, &get, nullptr);
  char io[64];
  std::string hkey(9, '\x01');
  const auto start = Clock::now();
  for (const std::string& key : keys) {
    std::memcpy(hkey.data() + 1, key.data(), 8);
    sqlite3_bind_blob(get, 1, hkey.data(), static_cast<int>(hkey.size()), SQLITE_STATIC);
    if (sqlite3_step(get) != SQLITE_ROW) Die("no row for " + key);
    std::memcpy(io, sqlite3_column_blob(get, 2), static_cast<std::size_t>(sqlite3_column_bytes(get, 2)));
    sqlite3_reset(get);
  }
  const double seconds = Seconds(start);
  sqlite3_finalize(get);
  sqlite3_exec(sql, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(sql);
  return seconds;
}

// GN through PCB 2 (PROCSEQ=BENCHIX, the customers only) to the end.
double TimeProcseqWalk(const std::string& dir, long customers) {
  Session s(dir);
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
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long lookups = argc > 2 ? std::atol(argv[2]) : 100000;
  std::string dir;
  if (argc > 3) {
    dir = argv[3];
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-dli-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Die("cannot make a temporary directory");
    dir = pattern;
  }
  imsrt::store::Error storeError;
  auto location = imsrt::store::Location::Open(dir, imsrt::store::Location::Mode::Write, true, &storeError);
  for (const std::string& source : {std::string(kIndexDbd), IndexedDbd(), std::string(kIndexedPsb)})
    if (!location || !imsrt::gen::StoreObjects(*location, imsrt::gen::GenerateText(source, {}), &storeError))
      Die(storeError.message);
  std::string error;
  auto dbd = db::DatabaseDescription::FromCatalog(*location, "BENCHDB", &error);
  if (!dbd) Die(error);
  location.reset();
  const std::string file = dir + "/bench.unl";
  benchdb::WriteUnloadFile(file, count);
  if (!db::Database::ZeroLoad(dir, *dbd, true, &error)) Die(error);
  {
    auto database = db::Database::Open(dir, *dbd, db::Database::Mode::Write, &error);
    std::ifstream in(file, std::ios::binary);
    db::LoadResult result;
    if (!database || !db::Load(*database, in, false, &result, &error)) Die(error);
  }
  std::vector<db::SecondaryIndex> indexes;
  {
    auto catalog = imsrt::store::Location::Open(dir, imsrt::store::Location::Mode::Read, false, &storeError);
    if (!catalog || !db::ReadSecondaryIndexes(*catalog, *dbd, &indexes, &error) || indexes.size() != 1) Die(error);
    auto database = db::Database::Open(dir, *dbd, db::Database::Mode::Read, &error);
    std::unique_ptr<db::Database> index;
    if (database && db::Database::ZeroLoad(dir, indexes[0].index, true, &error))
      index = db::Database::Open(dir, indexes[0].index, db::Database::Mode::Write, &error);
    if (!index || db::RebuildIndex(*database, indexes[0], *index, &error) < 0) Die(error);
  }
  setenv("IMSDAT", dir.c_str(), 1);
  const std::vector<std::string> keys = Keys((count + 7) / 8, lookups);

  const long customers = (count + 7) / 8;
  double gn = 1e9, traced = 1e9, scan = 1e9, gu = 1e9, lookup = 1e9, procseq = 1e9, indexScan = 1e9;
  const std::string trace = dir + "/bench.trace";
  for (int run = 0; run < 3; ++run) {  // best of three, by turns
    gn = std::min(gn, TimeGn(dir, count));
    traced = std::min(traced, TimeGn(dir, count, trace));
    std::filesystem::remove(trace);
    scan = std::min(scan, TimeBareScan(dir, count));
    gu = std::min(gu, TimeGu(dir, keys));
    lookup = std::min(lookup, TimeBareLookups(dir, keys));
    procseq = std::min(procseq, TimeProcseqWalk(dir, customers));
    indexScan = std::min(indexScan, TimeBareIndexScan(dir, indexes[0], customers));
  }
  std::printf("GN through %ld segments:              %.3f s\n", count, gn);
  std::printf("bare SQLite scan of the same rows:     %.3f s   ratio %.2f (goal: at most 2)\n", scan, gn / scan);
  std::printf("the same GN with the call trace:       %.3f s   %.0f%% more (goal: at most 50%%)\n", traced,
              100 * (traced / gn - 1));
  std::printf("GU by key, %ld random roots:       %.3f s\n", lookups, gu);
  std::printf("bare indexed lookups of the same keys: %.3f s   ratio %.2f (goal: at most 2)\n", lookup, gu / lookup);
  std::printf("PROCSEQ walk of %ld customers by name: %.3f s\n", customers, procseq);
  std::printf("bare scan of the index, each root read: %.3f s   ratio %.2f (goal: at most 2)\n", indexScan,
              procseq / indexScan);
  if (argc <= 3) std::filesystem::remove_all(dir);
  return 0;
}
