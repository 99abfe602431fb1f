/* sqlite_walk.c - the bare side of bench_dli_calls: the same rows read with the sqlite3 API in
 * one read transaction, with the run-time's own cache size: every segment in key order, or
 * (WALK_LOOKUPS > 0) the same random customers by key; it times its own loop and reports it
 * (walk_keys.h). With WALK_MMAP=1 it reads through a mapped file, as the run-time does.
 *
 *   bench_dli_sqlite_walk DATABASE-FILE
 * SPDX-License-Identifier: Apache-2.0 */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

#include "walk_keys.h"

static int Fail(sqlite3* sql, const char* what) {
  fprintf(stderr, "bench_dli_sqlite_walk: %s: %s\n", what, sqlite3_errmsg(sql));
  sqlite3_close(sql);
  return 8;
}

int main(int argc, char** argv) {
  const long lookups = walk_number("WALK_LOOKUPS"), roots = walk_number("WALK_ROOTS");
  sqlite3* sql = NULL;
  if (argc != 2) return 2;
  if (sqlite3_open_v2(argv[1], &sql, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK)
    return Fail(sql, "open");
  if (sqlite3_exec(sql, "PRAGMA cache_size=-65536", NULL, NULL, NULL) != SQLITE_OK) return Fail(sql, "cache size");
  /* WALK_MMAP=1: read through a mapped file, as the run-time's reading connections do. */
  if (walk_number("WALK_MMAP") > 0 && sqlite3_exec(sql, "PRAGMA mmap_size=268435456", NULL, NULL, NULL) != SQLITE_OK)
    return Fail(sql, "mmap size");
  if (sqlite3_exec(sql, "BEGIN", NULL, NULL, NULL) != SQLITE_OK) return Fail(sql, "begin");
  sqlite3_stmt* step = NULL;
  const char* query = lookups > 0 ? "SELECT hkey, segment, data FROM segments WHERE hkey = ?"
                                  : "SELECT hkey, segment, data FROM segments ORDER BY hkey";
  if (sqlite3_prepare_v2(sql, query, -1, &step, NULL) != SQLITE_OK) return Fail(sql, "prepare");
  /* The first step reads the schema: before the clock, as the run-time's open does it. */
  if (sqlite3_step(step) != SQLITE_ROW && lookups <= 0) return Fail(sql, "first row");
  sqlite3_reset(step);
  char io[64];
  long rows = 0;
  double start = walk_now();
  if (lookups <= 0) {
    while (sqlite3_step(step) == SQLITE_ROW) {
      const int size = sqlite3_column_bytes(step, 2);
      memcpy(io, sqlite3_column_blob(step, 2), (size_t)size);
      (void)sqlite3_column_blob(step, 0);
      (void)sqlite3_column_int(step, 1);
      ++rows;
    }
  } else {
    if (roots <= 0) return 8;
    unsigned char hkey[9] = {1};
    unsigned long long state = 12345;
    for (; rows < lookups; ++rows) {
      walk_next_key(&state, roots, (char*)hkey + 1);
      sqlite3_bind_blob(step, 1, hkey, sizeof hkey, SQLITE_STATIC);
      if (sqlite3_step(step) != SQLITE_ROW) return Fail(sql, "no row for a key");
      memcpy(io, sqlite3_column_blob(step, 2), (size_t)sqlite3_column_bytes(step, 2));
      sqlite3_reset(step);
    }
  }
  const double seconds = walk_now() - start;
  sqlite3_finalize(step);
  sqlite3_exec(sql, "COMMIT", NULL, NULL, NULL);
  sqlite3_close(sql);
  return walk_report(rows, seconds);
}
