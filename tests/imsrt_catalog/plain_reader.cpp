// plain_reader.cpp - reads a catalog over and over as another program does: a connection of
// its own for each read, no busy handler, no timeout. Until STOPFILE appears it runs SQL
// once a connection, then prints how the reads went. A read refused by a lock (SQLITE_BUSY)
// fails it; SQLite's own recovery of the log at another program's first open
// (SQLITE_BUSY_RECOVERY, microseconds) is counted apart.
//
//   plain_reader DATABASE SQL STOPFILE
// SPDX-License-Identifier: Apache-2.0
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: plain_reader DATABASE SQL STOPFILE\n");
    return 2;
  }
  long reads = 0, locked = 0, recovering = 0, other = 0;
  struct stat st {};
  while (stat(argv[3], &st) != 0) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      rc = sqlite3_prepare_v2(db, argv[2], -1, &stmt, nullptr);
      if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
      }
    }
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc == SQLITE_OK) ++reads;
    else if (rc == SQLITE_BUSY_RECOVERY) ++recovering;
    else {
      ++(rc == SQLITE_BUSY || (rc & 0xff) == SQLITE_BUSY ? locked : other);
      std::fprintf(stderr, "read refused (%d): %s\n", rc, message.c_str());
    }
  }
  std::printf("%ld reads, %ld refused by a lock, %ld met a first open's recovery, %ld other failures\n", reads, locked,
              recovering, other);
  return locked == 0 && other == 0 && reads > 0 ? 0 : 1;
}
