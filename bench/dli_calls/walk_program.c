/* walk_program.c - the DL/I side of bench_dli_calls, a program imsrun runs as batch DL/I on
 * BENCHPSB: GN through every segment to GB, or (WALK_LOOKUPS > 0) GU by key of that many
 * random customers below WALK_ROOTS; it times its own loop and reports it (walk_keys.h).
 * SPDX-License-Identifier: Apache-2.0 */
#include <stdio.h>
#include <string.h>

#include "platform/imsrt/dli/imsdli.h"
#include "walk_keys.h"

int DLIWALK(ims_db_pcb* db) {
  const long lookups = walk_number("WALK_LOOKUPS"), roots = walk_number("WALK_ROOTS");
  char io[64];
  long rows = 0;
  double start = 0, seconds = 0;
  if (lookups <= 0) {
    start = walk_now();
    for (;;) {
      CTDLI("GN  ", db, io, NULL);
      /* GA and GK come with a segment too (IBM, DL/I status codes: a GN crossed to a higher
       * level or to another segment type). */
      if (memcmp(db->status, "  ", 2) != 0 && memcmp(db->status, "GA", 2) != 0 && memcmp(db->status, "GK", 2) != 0)
        break;
      ++rows;
    }
    seconds = walk_now() - start;
    if (memcmp(db->status, "GB", 2) != 0) {
      fprintf(stderr, "GN answered %.2s after %ld segments\n", db->status, rows);
      return 8;
    }
  } else {
    if (roots <= 0) return 8;
    char ssa[] = "CUSTOMER(CUSTNO   =00000000)";
    unsigned long long state = 12345;
    start = walk_now();
    for (; rows < lookups; ++rows) {
      walk_next_key(&state, roots, ssa + 19);
      CTDLI("GU  ", db, io, ssa, NULL);
      if (memcmp(db->status, "  ", 2) != 0) {
        fprintf(stderr, "GU of %.8s answered %.2s\n", ssa + 19, db->status);
        return 8;
      }
    }
    seconds = walk_now() - start;
  }
  return walk_report(rows, seconds);
}
