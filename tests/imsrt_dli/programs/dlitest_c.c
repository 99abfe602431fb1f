// SPDX-License-Identifier: Apache-2.0
/* dlitest_c.c - C programs for imsrun's tests, one entry each, on PSB SHOPPSB (SHOPDB). */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/imsrt/dli/imsdli.h"

static char customer[41];

static void Customer(const char* number, const char* name) {
  memset(customer, ' ', 40);
  memcpy(customer, number, strlen(number));
  memcpy(customer + 6, name, strlen(name));
}

/* A BMP: inserts a customer, commits (CHKP on the I/O PCB), inserts another, then dies by a
 * signal. */
int BMPCRASH(ims_io_pcb* io, ims_db_pcb* shop) {
  Customer("C00009", "KEPT AT THE COMMIT POINT");
  CTDLI("ISRT", shop, customer, "CUSTOMER ", (void*)0);
  CTDLI("CHKP", io, "CHKP0001", (void*)0);
  Customer("C00010", "LOST WITH THE ABEND");
  CTDLI("ISRT", shop, customer, "CUSTOMER ", (void*)0);
  raise(SIGSEGV);
  return 0;
}

/* Changes the database, then ends with a return code that is not 0. */
int RETURN4(ims_db_pcb* shop) {
  Customer("C00011", "NOT KEPT");
  CTDLI("ISRT", shop, customer, "CUSTOMER ", (void*)0);
  return 4;
}

/* Calls with an address it was not given as a PCB. */
int BADPCB(ims_db_pcb* shop) {
  static char stranger[64];
  Customer("C00012", "NOT KEPT");
  CTDLI("ISRT", shop, customer, "CUSTOMER ", (void*)0);
  CTDLI("GU  ", stranger, customer, "CUSTOMER ", (void*)0);
  return 0;
}

/* An MPP: for each message "SHOW Cnnnnn" answers the customer's name; a second segment of
 * the message adds a line of its own. */
int MPPREPLY(ims_io_pcb* io, ims_db_pcb* shop) {
  char in[100], out[100], segment[100];
  for (;;) {
    memset(in, 0, sizeof in);
    CTDLI("GU  ", io, in, (void*)0);
    if (memcmp(io->status, "QC", 2) == 0) break;
    if (memcmp(io->status, "  ", 2) != 0) return 8;
    char ssa[26];
    memcpy(ssa, "CUSTOMER(CUSTNO   =", 19);
    memcpy(ssa + 19, in + 4 + 5, 6);
    ssa[25] = ')';
    char area[41];
    CTDLI("GU  ", shop, area, ssa, (void*)0);
    int n;
    if (memcmp(shop->status, "  ", 2) == 0) n = snprintf(out + 4, sizeof out - 4, "CUSTOMER %.6s IS %.30s", area, area + 6);
    else n = snprintf(out + 4, sizeof out - 4, "NO CUSTOMER %.6s (%.2s)", in + 9, shop->status);
    while (n > 0 && out[4 + n - 1] == ' ') --n;
    out[0] = 0;
    out[1] = (char)(n + 4);
    out[2] = out[3] = 0;
    CTDLI("ISRT", io, out, (void*)0);
    memset(segment, 0, sizeof segment);
    CTDLI("GN  ", io, segment, (void*)0);
    if (memcmp(io->status, "  ", 2) == 0) {
      int length = ((unsigned char)segment[0] << 8 | (unsigned char)segment[1]) - 4;
      n = snprintf(out + 4, sizeof out - 4, "AND %.*s", length, segment + 4);
      out[1] = (char)(n + 4);
      CTDLI("ISRT", io, out, (void*)0);
    }
  }
  return 0;
}

/* Goes on after its database could not be opened (status AI). */
int AFTERAI(ims_db_pcb* shop) {
  char area[41];
  CTDLI("GU  ", shop, area, "CUSTOMER ", (void*)0);
  if (memcmp(shop->status, "AI", 2) != 0) return 8;
  CTDLI("GN  ", shop, area, (void*)0);
  return 0;
}

/* A BMP that is never done: commits one customer, writes its process id to the file
 * $DLITEST_PIDFILE, inserts another and goes on reading until it is ended. */
int FOREVER(ims_io_pcb* io, ims_db_pcb* shop) {
  Customer("C00020", "COMMITTED BEFORE THE END");
  CTDLI("ISRT", shop, customer, "CUSTOMER ", (void*)0);
  CTDLI("CHKP", io, "CHKP0001", (void*)0);
  Customer("C00021", "NOT COMMITTED");
  CTDLI("ISRT", shop, customer, "CUSTOMER ", (void*)0);
  const char* file = getenv("DLITEST_PIDFILE");
  FILE* f = file ? fopen(file, "w") : NULL;
  if (!f) return 8;
  fprintf(f, "%d\n", (int)getpid());
  fclose(f);
  char area[41];
  for (;;) {
    CTDLI("GU  ", shop, area, "CUSTOMER ", (void*)0);
    usleep(1000);
  }
}

/* `size` bytes that end where an unreadable page begins: what a program's area is to the
 * call interface when the program gave it too short. */
static char* AtTheEdge(const char* text, size_t size) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  char* base = mmap(NULL, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) exit(16);
  mprotect(base + page, page, PROT_NONE);
  char* area = base + page - size;
  memset(area, ' ', size);
  memcpy(area, text, strlen(text) < size ? strlen(text) : size);
  return area;
}

/* Commits C00030, inserts C00031, then makes a call whose I/O area (OVERRUN: 10 bytes for a
 * 40-byte segment) or SSA (LONGSSA: its qualification never closed) runs off its storage. */
static void CommitThenInsert(ims_io_pcb* io, ims_db_pcb* shop) {
  Customer("C00030", "COMMITTED");
  CTDLI("ISRT", shop, customer, "CUSTOMER ", (void*)0);
  CTDLI("CHKP", io, "CHKP0001", (void*)0);
  Customer("C00031", "NOT COMMITTED");
  CTDLI("ISRT", shop, customer, "CUSTOMER ", (void*)0);
}
int OVERRUN(ims_io_pcb* io, ims_db_pcb* shop) {
  CommitThenInsert(io, shop);
  CTDLI("GU  ", shop, AtTheEdge("", 10), "CUSTOMER ", (void*)0);
  return 0;
}
int LONGSSA(ims_io_pcb* io, ims_db_pcb* shop) {
  CommitThenInsert(io, shop);
  const char ssa[] = "CUSTOMER(CUSTNO   =C00001";
  CTDLI("GU  ", shop, customer, AtTheEdge(ssa, sizeof ssa - 1), (void*)0);
  return 0;
}

/* On SHOPDB and its twin SHOP2DB (PSB SHOPTWO): unit N inserts customer N in both and
 * renames customer 1 of SHOP2DB "UNIT N", then commits; DLITEST_UNITS units (default 1000). */
int TWODBS(ims_io_pcb* io, ims_db_pcb* one, ims_db_pcb* two) {
  const char* text = getenv("DLITEST_UNITS");
  const int units = text ? atoi(text) : 1000;
  char number[16], name[16], area[41];
  for (int n = 1; n <= units; ++n) {
    snprintf(number, sizeof number, "C%05d", n);
    snprintf(name, sizeof name, "UNIT %d", n);
    Customer(number, "IN BOTH");
    CTDLI("ISRT", one, customer, "CUSTOMER ", (void*)0);
    CTDLI("ISRT", two, customer, "CUSTOMER ", (void*)0);
    CTDLI("GHU ", two, area, "CUSTOMER(CUSTNO   =C00001)", (void*)0);
    memset(area + 6, ' ', 30);
    memcpy(area + 6, name, strlen(name));
    CTDLI("REPL", two, area, (void*)0);
    CTDLI("CHKP", io, "CHKP0001", (void*)0);
  }
  return 0;
}

/* The program's usual entry: the MPP above. */
int DLITCBL(ims_io_pcb* io, ims_db_pcb* shop) { return MPPREPLY(io, shop); }

/* Steps from $DLITEST_STEPS, one word each, on SHOPDB's customers, for the tests of two
 * programs at once: "GHU:C00001" or "GU:C00001" gets the customer, "REPL:NAME" renames the one
 * held, "ISRT:C00005" inserts one, "MARK:x" makes the file $DLITEST_DIR/x, "WAIT:x" waits for it,
 * "CHKP" commits, "INITB" issues INIT STATUS GROUPB. Each call's status and the name it
 * read go to $DLITEST_DIR/$DLITEST_NAME.log. */
int STEPS(ims_io_pcb* io, ims_db_pcb* shop) {
  const char* steps = getenv("DLITEST_STEPS");
  const char* dir = getenv("DLITEST_DIR");
  const char* me = getenv("DLITEST_NAME");
  if (!steps || !dir || !me) return 16;
  char path[4096], area[41], ssa[32], word[64];
  snprintf(path, sizeof path, "%s/%s.log", dir, me);
  FILE* log = fopen(path, "w");
  if (!log) return 16;
  memset(area, ' ', 40);
  area[40] = 0;
  for (const char* at = steps; *at;) {
    size_t n = strcspn(at, " ");
    if (n >= sizeof word) return 16;
    memcpy(word, at, n);
    word[n] = 0;
    at += n + (at[n] == ' ');
    if (n == 0) continue;
    char* arg = strchr(word, ':');
    if (arg) *arg++ = 0;
    const char* status = NULL;
    if (!strcmp(word, "GHU") || !strcmp(word, "GU")) {
      snprintf(ssa, sizeof ssa, "CUSTOMER(CUSTNO   =%.6s)", arg);
      CTDLI(!strcmp(word, "GHU") ? "GHU " : "GU  ", shop, area, ssa, (void*)0);
      status = shop->status;
    } else if (!strcmp(word, "REPL")) {
      memset(area + 6, ' ', 30);
      memcpy(area + 6, arg, strlen(arg) < 30 ? strlen(arg) : 30);
      CTDLI("REPL", shop, area, (void*)0);
      status = shop->status;
    } else if (!strcmp(word, "ISRT")) {
      Customer(arg, me);
      CTDLI("ISRT", shop, customer, "CUSTOMER ", (void*)0);
      status = shop->status;
    } else if (!strcmp(word, "CHKP")) {
      CTDLI("CHKP", io, "CHKP0001", (void*)0);
      status = io->status;
    } else if (!strcmp(word, "INITB")) {
      static const char request[] = "\0\021\0\0STATUS GROUPB";
      CTDLI("INIT", io, (void*)request, (void*)0);
      status = io->status;
    } else if (!strcmp(word, "MARK") || !strcmp(word, "WAIT")) {
      snprintf(path, sizeof path, "%s/%s", dir, arg);
      if (word[0] == 'M') {
        FILE* f = fopen(path, "w");
        if (f) fclose(f);
      } else {
        while (access(path, F_OK) != 0) usleep(2000);
      }
      continue;
    } else {
      return 16;
    }
    fprintf(log, "%s %.2s %.30s\n", word, status, area + 6);
    fflush(log);
  }
  fclose(log);
  return 0;
}
