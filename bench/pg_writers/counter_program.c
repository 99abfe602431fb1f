/* counter_program.c - the program each database writer of bench_pg_writers runs under imsrun:
 * PGW_ROUNDS times it gets one of PGW_COUNTERS shared counters for update (GHU), adds one,
 * replaces it, inserts a root of its own and commits (CHKP); then it writes how many additions
 * and inserts it made and the longest it waited for a GHU to the file PGW_OUT.
 * SPDX-License-Identifier: Apache-2.0 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "platform/imsrt/dli/imsdli.h"

#define KEY 8
#define COUNT 10 /* the counter: 10 digits after the key */

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int Number(const char* name) {
  const char* value = getenv(name);
  return value ? atoi(value) : 0;
}

/* `value` as `width` digits with leading zeros at `to`. */
static void Digits(char* to, int width, long value) {
  for (int i = width - 1; i >= 0; --i, value /= 10) to[i] = (char)('0' + value % 10);
}

static int Failed(const char* call, const ims_db_pcb* db) {
  fprintf(stderr, "%s: status %.2s\n", call, db->status);
  return 8;
}

int COUNTER(ims_io_pcb* io, ims_db_pcb* db) {
  const int id = Number("PGW_ID"), rounds = Number("PGW_ROUNDS"), counters = Number("PGW_COUNTERS");
  const char* out = getenv("PGW_OUT");
  if (counters <= 0 || out == NULL) return 8;
  char ssa[] = "COUNTER (CNTKEY   =C0000000)";
  char area[24], id_area[KEY];
  double longest = 0;
  int added = 0, inserted = 0;
  for (int round = 0; round < rounds; ++round) {
    Digits(ssa + 20, 7, (id + round) % counters);
    const double start = Now();
    CTDLI("GHU ", db, area, ssa, NULL);
    const double waited = Now() - start;
    if (waited > longest) longest = waited;
    if (memcmp(db->status, "  ", 2) != 0) return Failed("GHU", db);
    char digits[COUNT + 1];
    memcpy(digits, area + KEY, COUNT);
    digits[COUNT] = 0;
    Digits(area + KEY, COUNT, atol(digits) + 1);
    CTDLI("REPL", db, area, NULL);
    if (memcmp(db->status, "  ", 2) != 0) return Failed("REPL", db);
    ++added;
    memset(area, ' ', sizeof area);
    area[0] = 'W';
    Digits(area + 1, 3, id);
    Digits(area + 4, 4, round);
    CTDLI("ISRT", db, area, "COUNTER  ", NULL);
    if (memcmp(db->status, "  ", 2) != 0) return Failed("ISRT", db);
    ++inserted;
    memcpy(id_area, "PGW", 3);
    Digits(id_area + 3, 5, round);
    CTDLI("CHKP", io, id_area, NULL);
    if (memcmp(io->status, "  ", 2) != 0) return 8;
  }
  FILE* file = fopen(out, "w");
  if (file == NULL) return 8;
  fprintf(file, "%d %d %.6f\n", added, inserted, longest);
  return fclose(file) == 0 ? 0 : 8;
}
