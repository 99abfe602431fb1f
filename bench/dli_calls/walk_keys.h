/* walk_keys.h - what both sides of bench_dli_calls share: the random root keys they look up
 * (the same sequence in both programs) and how each reports its own loop's time.
 * SPDX-License-Identifier: Apache-2.0 */
#ifndef WALK_KEYS_H
#define WALK_KEYS_H

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double walk_now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The next of the random customer numbers below `roots`, as eight digits at `key`. */
static void walk_next_key(unsigned long long* state, long roots, char* key) {
  *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
  long n = (long)((*state >> 33) % (unsigned long long)roots);
  for (int i = 7; i >= 0; --i, n /= 10) key[i] = (char)('0' + n % 10);
}

static long walk_number(const char* name) {
  const char* value = getenv(name);
  return value ? atol(value) : 0;
}

/* Writes "ROWS SECONDS" to the file WALK_OUT names; 0 when it could. */
static int walk_report(long rows, double seconds) {
  const char* path = getenv("WALK_OUT");
  FILE* out = path ? fopen(path, "w") : NULL;
  if (out == NULL) return 8;
  fprintf(out, "%ld %.6f\n", rows, seconds);
  return fclose(out) == 0 ? 0 : 8;
}

#endif
