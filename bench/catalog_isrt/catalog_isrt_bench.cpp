// catalog_isrt_bench.cpp - what a catalog conversation costs: N single-record ISRT
// conversations (OPEN, ISRT, CLOS, CANC) through IMSCATIO against N bare SQLite inserts of the
// same records with the same durability (one synchronous commit each), and their ratio.
//
//   bench_catalog_isrt [COUNT [DIRECTORY]]     (default 100000 records in a new temp dir)
// SPDX-License-Identifier: Apache-2.0
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cobol_runtime.h"

namespace {

using Clock = std::chrono::steady_clock;
using Entry = void (*)(unsigned char*);

std::string RecordFor(long i) {
  char key[32];
  std::snprintf(key, sizeof key, "K%07ld", i % 10000000);
  std::string record(256, ' ');
  record.replace(0, 8, key);
  record.replace(8, 14, "D        N000N");
  return record;
}

std::string Call(Entry entry, unsigned char* block, const char* code, char selector, int number) {
  block[0] = 0;
  block[1] = 1;
  std::memcpy(block + 2, code, 4);
  block[6] = static_cast<unsigned char>(selector);
  std::memset(block + 7, ' ', 8);
  block[18] = static_cast<unsigned char>(number >> 8);
  block[19] = static_cast<unsigned char>(number);
  entry(block);
  return std::string(reinterpret_cast<char*>(block + 15), 2);
}

void SetUpRoutine(Entry entry, const std::string& dir) {
  setenv("IMSLIB", dir.c_str(), 1);
  setenv("IMSDAT", dir.c_str(), 1);
  unsigned char block[448] = {};
  if (Call(entry, block, "CFIL", '7', 1) != "00" || Call(entry, block, "CLOS", '7', 1) != "00") {
    std::fprintf(stderr, "cannot create the catalog: %.80s\n", block + 20);
    std::exit(1);
  }
  Call(entry, block, "CANC", '7', 1);
}

double RunRoutine(Entry entry, long from, long to) {
  unsigned char block[448] = {};
  const auto start = Clock::now();
  for (long i = from; i < to; ++i) {
    const std::string record = RecordFor(i);
    std::string status = Call(entry, block, "OPEN", '7', 1);
    if (status == "00") {
      std::memcpy(block + 192, record.data(), 256);
      status = Call(entry, block, "ISRT", '7', 1);
    }
    if (status != "00" || Call(entry, block, "CLOS", '7', 1) != "00") {
      std::fprintf(stderr, "record %ld: status %s: %.80s\n", i, status.c_str(), block + 20);
      std::exit(1);
    }
    Call(entry, block, "CANC", '7', 1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Bare {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
};

Bare OpenBare(const std::string& dir) {
  Bare bare;
  const std::string path = dir + "/bare.db";
  if (sqlite3_open(path.c_str(), &bare.db) != SQLITE_OK) std::exit(1);
  sqlite3_exec(bare.db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"  // as the catalog keeps it
               "CREATE TABLE entries(file INTEGER NOT NULL, key BLOB NOT NULL, record BLOB NOT"
               " NULL, PRIMARY KEY(file, key)) WITHOUT ROWID;",
               nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(bare.db, "INSERT INTO entries(file, key, record) VALUES(7, ?1, ?2)", -1,
                     &bare.insert, nullptr);
  return bare;
}

double RunBare(Bare& bare, long from, long to) {
  sqlite3* db = bare.db;
  sqlite3_stmt* insert = bare.insert;
  const auto start = Clock::now();
  for (long i = from; i < to; ++i) {
    const std::string record = RecordFor(i);
    sqlite3_bind_blob(insert, 1, record.data(), 8, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, record.data(), 256, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      std::fprintf(stderr, "bare insert %ld: %s\n", i, sqlite3_errmsg(db));
      std::exit(1);
    }
    sqlite3_reset(insert);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  std::string dir;
  bool own = false;
  if (argc > 2) {
    dir = argv[2];
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "catisrt-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    dir = pattern;
    own = true;
  }
  ResolveCobolEntry(0, "ZQIMSGEN.DLL");
  auto entry = reinterpret_cast<Entry>(ResolveCobolEntry(0, "IMSCATIO"));
  if (entry == nullptr) {
    std::fprintf(stderr, "IMSCATIO not found (module directory: set IMSRT_MODULE_DIR)\n");
    return 1;
  }
  const std::string routineDir = dir + "/routine";
  std::filesystem::create_directories(routineDir);
  SetUpRoutine(entry, routineDir);
  Bare db = OpenBare(dir);
  // The two take turns in ten rounds, so that neither gains from the file system's state.
  double routine = 0, bare = 0;
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    const long from = count * round / kRounds, to = count * (round + 1) / kRounds;
    bare += RunBare(db, from, to);
    routine += RunRoutine(entry, from, to);
  }
  sqlite3_finalize(db.insert);
  sqlite3_close(db.db);
  std::printf("records:                  %ld\n", count);
  std::printf("IMSCATIO conversations:   %.3f s  (%.1f us each)\n", routine, routine * 1e6 / count);
  std::printf("bare SQLite inserts:      %.3f s  (%.1f us each)\n", bare, bare * 1e6 / count);
  std::printf("ratio routine / bare:     %.2f\n", routine / bare);
  if (own) std::filesystem::remove_all(dir);
  return 0;
}
