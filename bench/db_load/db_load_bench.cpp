// db_load_bench.cpp - what loading a database costs: COUNT segments loaded from an unload
// file (reading and checking every line, building the hierarchy keys, one transaction)
// against bare SQLite inserts of the same rows into the same table with the same settings
// in one transaction, and their ratio. The goal is a ratio of at most 2.
//
//   bench_db_load [COUNT [DIRECTORY]]     (default 1000000 segments, in a new temp dir)
// SPDX-License-Identifier: Apache-2.0
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "bench_database.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchdb::Die;
namespace db = imsrt::db;

struct Row {
  std::string hkey, data;
  int segment;
};

double TimeLoad(const std::string& dir, const db::DatabaseDescription& dbd, const std::string& file, long count,
                std::vector<Row>* rows) {
  std::string error;
  if (!db::Database::ZeroLoad(dir, dbd, true, &error)) Die(error);
  auto database = db::Database::Open(dir, dbd, db::Database::Mode::Write, &error);
  if (!database) Die(error);
  std::ifstream in(file, std::ios::binary);
  db::LoadResult result;
  const auto start = Clock::now();
  if (!db::Load(*database, in, false, &result, &error)) Die(error);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (result.segments != count) Die("loaded " + std::to_string(result.segments) + " segments");
  if (rows && rows->empty()) {
    auto cursor = database->Scan("", false, &error);
    db::StoredSegment s;
    while (cursor->Next(&s, &error)) rows->push_back({s.hkey, s.data, s.segment});
  }
  return seconds;
}

double TimeBareInserts(const std::string& dir, const std::vector<Row>& rows) {
  const std::string path = dir + "/bare.db";
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  sqlite3* sql = nullptr;
  if (sqlite3_open(path.c_str(), &sql) != SQLITE_OK) Die("cannot open " + path);
  sqlite3_exec(sql,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY;"
               "CREATE TABLE segments(hkey BLOB PRIMARY KEY, segment INTEGER NOT NULL, data BLOB NOT NULL) WITHOUT ROWID;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(sql, "INSERT INTO segments VALUES(?,?,?)", -1, &insert, nullptr);
  const auto start = Clock::now();
  sqlite3_exec(sql, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (const Row& r : rows) {
    sqlite3_bind_blob(insert, 1, r.hkey.data(), static_cast<int>(r.hkey.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 2, r.segment);
    sqlite3_bind_blob(insert, 3, r.data.data(), static_cast<int>(r.data.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) Die(sqlite3_errmsg(sql));
    sqlite3_reset(insert);
  }
  if (sqlite3_exec(sql, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(sql));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_finalize(insert);
  sqlite3_close(sql);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string dir;
  if (argc > 2) {
    dir = argv[2];
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-db-load-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Die("cannot make a temporary directory");
    dir = pattern;
  }
  imsrt::gen::GenResult gen = imsrt::gen::GenerateText(benchdb::kDbd, {});
  imsrt::store::Error storeError;
  auto location = imsrt::store::Location::Open(dir, imsrt::store::Location::Mode::Write, true, &storeError);
  if (!location || !imsrt::gen::StoreObjects(*location, gen, &storeError)) Die(storeError.message);
  std::string error;
  auto dbd = db::DatabaseDescription::FromCatalog(*location, "BENCHDB", &error);
  if (!dbd) Die(error);
  const std::string file = dir + "/bench.unl";
  benchdb::WriteUnloadFile(file, count);

  std::vector<Row> rows;
  double load = 1e9, bare = 1e9;
  for (int run = 0; run < 3; ++run) {  // best of three, by turns
    load = std::min(load, TimeLoad(dir, *dbd, file, count, &rows));
    bare = std::min(bare, TimeBareInserts(dir, rows));
  }
  std::printf("load of %ld segments from an unload file: %.3f s\n", count, load);
  std::printf("bare SQLite inserts of the same rows:      %.3f s\n", bare);
  std::printf("ratio %.2f (goal: at most 2)\n", load / bare);
  if (argc <= 2) std::filesystem::remove_all(dir);
  return 0;
}
