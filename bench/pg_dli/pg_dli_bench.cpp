// pg_dli_bench.cpp - GN through every segment of a database of COUNT segments kept on a
// PostgreSQL location, through the call interface (CTDLI) with the PCB mask filled after every
// call, against one bare libpq SELECT of the same rows in key order with the data copied out.
// The goal is a ratio of at most 2. Starts a private server with the tests' script and stops
// it at the end.
//
//   bench_pg_dli [COUNT]      (default 1000000 segments)
// SPDX-License-Identifier: Apache-2.0
#include <libpq-fe.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_database.h"
#include "pg_bench_server.h"
#include "platform/imsrt/db/database.h"
#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/imsdli.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchdb::Die;
namespace db = imsrt::db;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double TimeGn(long count) {
  imsrt::dli::DliSession session;
  imsrt::dli::RunOptions options;
  options.psb = "BENCHPSB";
  std::string error;
  std::vector<std::string> warnings;
  if (!session.Start(options, &error, &warnings)) Die(error);
  unsigned char* pcb = session.ProgramPcbs()[0];
  imsrt::dli::DliSession::SetCurrent(&session);
  char io[64];
  long n = 0;
  const auto start = Clock::now();
  for (;;) {
    CTDLI("GN  ", pcb, io, nullptr);
    if (std::memcmp(pcb + 10, "GB", 2) == 0) break;
    if (std::memcmp(pcb + 10, "AO", 2) == 0) Die("GN answered AO: " + session.UnansweredError());
    ++n;
  }
  const double seconds = Seconds(start);
  imsrt::dli::DliSession::SetCurrent(nullptr);
  if (n != count) Die("GN read " + std::to_string(n) + " segments, not " + std::to_string(count));
  return seconds;
}

double TimeBareScan(const std::string& server, long count) {
  PGconn* conn = PQconnectdb(server.c_str());
  if (PQstatus(conn) != CONNECTION_OK) Die(PQerrorMessage(conn));
  char io[64];
  long n = 0;
  const auto start = Clock::now();
  PGresult* r = PQexecParams(conn, "SELECT hkey, segment, data FROM bench.dli_segments WHERE dbd='BENCHDB' ORDER BY hkey", 0,
                             nullptr, nullptr, nullptr, nullptr, 1);
  for (int row = 0; row < PQntuples(r); ++row) {
    std::memcpy(io, PQgetvalue(r, row, 2), static_cast<std::size_t>(PQgetlength(r, row, 2)));
    (void)PQgetvalue(r, row, 0);
    (void)PQgetvalue(r, row, 1);
    ++n;
  }
  PQclear(r);
  const double seconds = Seconds(start);
  PQfinish(conn);
  if (n != count) Die("the scan read " + std::to_string(n) + " rows");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  bench::PgServer pg;
  if (pg.Uri().empty()) return 1;
  {
    const std::string uri = pg.Location("bench");
    const std::string file = pg.Directory() + "/bench.unl";
    benchdb::WriteUnloadFile(file, count);
    double load = 0;
    benchdb::LoadBenchDb(uri, {benchdb::kDbd, benchdb::kPsb}, file, &load);
    setenv("IMSDAT", uri.c_str(), 1);
    double gn = 1e9, scan = 1e9;
    for (int run = 0; run < 3; ++run) {  // best of three, by turns
      gn = std::min(gn, TimeGn(count));
      scan = std::min(scan, TimeBareScan(pg.Uri(), count));
    }
    std::printf("load of %ld segments (LOAD, one transaction): %.3f s\n", count, load);
    std::printf("GN through %ld segments on the server:  %.3f s\n", count, gn);
    std::printf("bare libpq scan of the same rows:        %.3f s   ratio %.2f (goal: at most 2)\n", scan, gn / scan);
  }
  return pg.Stop() ? 0 : 1;
}
