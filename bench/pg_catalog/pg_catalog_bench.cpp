// pg_catalog_bench.cpp - the catalog store on a local PostgreSQL server against bare libpq:
// an import of N entries in one transaction against N bare prepared inserts in one
// transaction (goal: within 1.5 times), and a walk of the category through the store's cursor
// against one bare SELECT of the same rows (goal: within 2 times). Starts a private server
// with the tests' script and stops it at the end.
//
//   bench_pg_catalog [ENTRIES]      (default 100000)
// SPDX-License-Identifier: Apache-2.0
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalog_store.h"
#include "pg_bench_server.h"

using namespace imsrt::store;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

Record Entry(int i) {
  Record record;
  record.fill(' ');
  char key[16];
  std::snprintf(key, sizeof key, "D%07d", i);
  std::memcpy(record.data(), key, 8);
  record[8] = 'D';
  return record;
}

bool Sql(PGconn* conn, const char* sql) {
  PGresult* r = PQexec(conn, sql);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) std::fprintf(stderr, "%s: %s", sql, PQresultErrorMessage(r));
  PQclear(r);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
  bench::PgServer pg;
  const std::string server = pg.Uri();
  if (server.empty()) return 1;
  int rc = 0;
  {
    PGconn* bare = PQconnectdb(server.c_str());
    Sql(bare, "CREATE SCHEMA bare; CREATE TABLE bare.entries(file integer NOT NULL, key bytea NOT NULL,"
              " record bytea NOT NULL, PRIMARY KEY(file, key))");
    Error error;
    auto location = Location::Open(pg.Location("bench"), Location::Mode::Write, true, &error);
    if (!location || !location->CreateFile(File::Databases, &error)) {
      std::printf("cannot open the store: %s\n", error.message.c_str());
      return 1;
    }

    // Bare inserts in one transaction.
    auto start = Clock::now();
    Sql(bare, "BEGIN");
    PGresult* prepared = PQprepare(bare, "ins", "INSERT INTO bare.entries(file, key, record) VALUES(7, $1, $2)", 2, nullptr);
    PQclear(prepared);
    for (int i = 0; i < entries; ++i) {
      const Record record = Entry(i);
      const char* values[] = {reinterpret_cast<const char*>(record.data()), reinterpret_cast<const char*>(record.data())};
      const int lengths[] = {8, static_cast<int>(kRecordSize)};
      const int formats[] = {1, 1};
      PQclear(PQexecPrepared(bare, "ins", 2, values, lengths, formats, 1));
    }
    Sql(bare, "COMMIT");
    const double bareInsert = Seconds(start);

    // The store's import: one transaction.
    start = Clock::now();
    bool ok = location->Begin(&error);
    for (int i = 0; ok && i < entries; ++i) ok = location->Insert(File::Databases, Entry(i), &error);
    ok = ok && location->Commit(&error);
    const double storeInsert = Seconds(start);
    if (!ok) std::printf("import failed: %s\n", error.message.c_str());

    // Best of three walks each.
    double bareScan = 1e9, storeScan = 1e9;
    long rows = 0;
    for (int round = 0; round < 3; ++round) {
      start = Clock::now();
      PGresult* r = PQexecParams(bare, "SELECT key, record FROM bare.entries WHERE file=7 ORDER BY key", 0, nullptr,
                                 nullptr, nullptr, nullptr, 1);
      long n = 0;
      for (int row = 0; row < PQntuples(r); ++row) n += PQgetlength(r, row, 1) == static_cast<int>(kRecordSize);
      PQclear(r);
      bareScan = std::min(bareScan, Seconds(start));
      start = Clock::now();
      auto cursor = location->Records(File::Databases, "", &error);
      rows = 0;
      while (cursor && cursor->Step(&error) != nullptr) ++rows;
      storeScan = std::min(storeScan, Seconds(start));
      if (n != entries) rc = 1;
    }
    if (rows != entries) rc = 1;
    std::printf("entries %d\n", entries);
    std::printf("import: store %.3f s, bare inserts %.3f s, ratio %.2f (goal <= 1.5)\n", storeInsert, bareInsert,
                storeInsert / bareInsert);
    std::printf("category walk: store cursor %.3f s, bare SELECT %.3f s, ratio %.2f (goal <= 2)\n", storeScan, bareScan,
                storeScan / bareScan);
    PQfinish(bare);
  }
  if (!pg.Stop()) rc = 1;
  return rc;
}
