// SPDX-License-Identifier: Apache-2.0
/* order_program.c - TERMR, the MPP of imsterm's DO group test: it answers an order of three
 * lines (item 6, quantity 2, after the transaction code the MID puts first) with its lines in
 * the reverse order and a message. */
#include <string.h>

#include "platform/imsrt/dli/imsdli.h"

enum { kCode = 8, kLine = 8, kLines = 3, kMessage = 40 };

static char in[200], out[200];

int TERMR(ims_io_pcb* io, void* alt) {
  (void)alt;
  memset(in, ' ', sizeof in);
  CTDLI("GU  ", io, in, (void*)0);
  const char* lines = in + 4 + kCode;
  char* text = out + 4;
  for (int i = 0; i < kLines; ++i) memcpy(text + i * kLine, lines + (kLines - 1 - i) * kLine, kLine);
  memset(text + kLines * kLine, ' ', kMessage);
  memcpy(text + kLines * kLine, "LINES REVERSED", 14);
  const int n = 4 + kLines * kLine + kMessage;
  out[0] = (char)(n >> 8);
  out[1] = (char)n;
  out[2] = out[3] = 0;
  CTDLI("ISRT", io, out, (void*)0);
  return 0;
}
