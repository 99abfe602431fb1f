// SPDX-License-Identifier: Apache-2.0
/* terminal_programs.c - the MPPs of imsterm's terminal tests, on PSB TERMPSB (the I/O PCB,
 * the express EXPPCB, ALTPCB); each module (TERMX.so, TERMA.so, TERMB.so) is this file, and
 * imsrun calls the entry of the module's name.
 *   TERMX (no SPA): the MOD its reply names, logical pages, an express message then an abend.
 *   TERMA, TERMB (SPA=80): a conversation passed on at once (TERMA IMM), deferred (TERMA DEFER),
 *   or both answered and passed on (TERMA BOTH, which IMS refuses). */
#include <stdio.h>
#include <string.h>

#include "platform/imsrt/dli/imsdli.h"

typedef struct {
  char destination[8];
  char reserved[2];
  char status[2];
} alt_pcb;

static char in[200], spa[200], out[200];

/* Inserts `text` as a segment on `pcb`, with the MOD name `mod` when not null. */
static void Send(void* pcb, const char* text, const char* mod) {
  size_t n = strlen(text);
  out[0] = (char)((n + 4) >> 8);
  out[1] = (char)(n + 4);
  out[2] = out[3] = 0;
  memcpy(out + 4, text, n);
  if (mod) CTDLI("ISRT", pcb, out, mod, (void*)0);
  else CTDLI("ISRT", pcb, out, (void*)0);
}

static int Is(const char* command, const char* word) { return strncmp(command, word, strlen(word)) == 0; }

int TERMX(ims_io_pcb* io, alt_pcb* express, alt_pcb* alt) {
  (void)alt;
  memset(in, 0, sizeof in);
  CTDLI("GU  ", io, in, (void*)0);
  const char* command = in + 4 + 8; /* after the transaction code the MID puts first */
  if (Is(command, "SECOND")) Send(io, "SHOWN THROUGH TERMO2", "TERMO2  ");
  else if (Is(command, "BLANKS")) Send(io, "NO FORMAT FOR THIS ONE", "        ");
  else if (Is(command, "NOSUCH")) Send(io, "A MOD NOBODY GENERATED", "TERMO9  ");
  else if (Is(command, "PAGES")) {
    Send(io, "OFIRST ORDER", "TERMOP  ");
    Send(io, "NA NOTE", 0);
    Send(io, "OSECOND ORDER", 0);
  } else if (Is(command, "EXPRESS")) {
    char lterm[9];
    memcpy(lterm, io->lterm, 8);
    lterm[8] = 0;
    CTDLI("CHNG", express, lterm, (void*)0);
    Send(express, "SENT BEFORE THE ABEND", "TERMO2  ");
    CTDLI("PURG", express, (void*)0, (void*)0); /* no I/O area, then the end of the list */
    Send(io, "NEVER SENT", "TERMO2  ");
    return 8; /* an abend: what waits for the commit point is dropped */
  } else {
    Send(io, "SHOWN THROUGH NXT", 0);
  }
  return 0;
}

/* A conversation step: the SPA, then the text typed. */
static const char* Step(ims_io_pcb* io) {
  memset(spa, 0, sizeof spa);
  memset(in, 0, sizeof in);
  CTDLI("GU  ", io, spa, (void*)0);
  CTDLI("GN  ", io, in, (void*)0);
  return in + 4;
}

int TERMA(ims_io_pcb* io, alt_pcb* express, alt_pcb* alt) {
  (void)express;
  const char* text = Step(io);
  char line[100];
  if (strstr(text, "IMM")) {
    memcpy(spa + 6, "TERMB   ", 8);
    CTDLI("CHNG", alt, "TERMB   ", (void*)0);
    CTDLI("ISRT", alt, spa, (void*)0);
    Send(alt, "PASSED BY TERMA", 0);
  } else if (strstr(text, "DEFER")) {
    memcpy(spa + 6, "TERMB   ", 8);
    CTDLI("ISRT", io, spa, (void*)0);
    Send(io, "DEFERRED TO TERMB", 0);
  } else if (strstr(text, "BOTH")) {
    CTDLI("ISRT", io, spa, (void*)0);
    Send(io, "ANSWERED", 0);
    memcpy(spa + 6, "TERMB   ", 8);
    CTDLI("CHNG", alt, "TERMB   ", (void*)0);
    CTDLI("ISRT", alt, spa, (void*)0);
    snprintf(line, sizeof line, "PASSING IT ON TOO: STATUS %.2s", alt->status);
    Send(io, line, 0);
  } else {
    CTDLI("ISRT", io, spa, (void*)0);
    snprintf(line, sizeof line, "TERMA GOT %.40s", text);
    Send(io, line, 0);
  }
  return 0;
}

int TERMB(ims_io_pcb* io, alt_pcb* express, alt_pcb* alt) {
  (void)express;
  (void)alt;
  const char* text = Step(io);
  char line[100];
  if (strstr(text, "END")) {
    memset(spa + 6, ' ', 8); /* blanks for the transaction code end the conversation */
    CTDLI("ISRT", io, spa, (void*)0);
    Send(io, "TERMB ENDS THE CONVERSATION", 0);
    return 0;
  }
  CTDLI("ISRT", io, spa, (void*)0);
  snprintf(line, sizeof line, "TERMB GOT %.40s", text);
  Send(io, line, 0);
  return 0;
}
