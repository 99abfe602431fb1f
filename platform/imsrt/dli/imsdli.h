// SPDX-License-Identifier: Apache-2.0
/* imsdli.h - the DL/I call interface of libimsdli.so for programs that imsrun runs.
 *
 * COBOL:  CALL 'CBLTDLI' USING [count,] function, pcb, io-area [, ssa ...]
 *         (CEETDLI is the same call); the optional count is a binary fullword giving the
 *         number of the arguments after it.
 *         CALL 'AIBTDLI' USING [count,] function, aib, io-area [, ...]: the AIB (DFSAIB) names
 *         the PCB by its name (IOPCB for the I/O PCB); its resource addresses are pointers.
 * C:      CTDLI("GU  ", pcb, io_area, ssa1, ..., (void*)0): the SSAs end with a null pointer.
 *
 * A program's entry is DLITCBL (or the name given to imsrun); it receives one PCB address
 * per parameter, in PSB order (the I/O PCB first in BMP and MPP runs). PCB masks are laid
 * out as IMS lays them out; their binary fields are big-endian fullwords. */
#ifndef IMSDLI_H
#define IMSDLI_H

#ifdef __cplusplus
extern "C" {
#endif

/* The database PCB mask. */
typedef struct {
  char dbd_name[8];
  char level[2];              /* "01" ... */
  char status[2];             /* "  " when the call went well */
  char procopt[4];
  unsigned char reserved[4];
  char segment_name[8];
  unsigned char key_length[4];     /* big-endian */
  unsigned char sensitive_segments[4];
  char key_feedback[1];       /* KEYLEN bytes */
} ims_db_pcb;

/* The I/O PCB mask (the start of it). */
typedef struct {
  char lterm[8];
  char reserved[2];
  char status[2];
  unsigned char date[4];      /* packed 0CYYDDDF */
  unsigned char time[4];      /* packed HHMMSSTH */
  unsigned char sequence[4];
  char mod_name[8];
} ims_io_pcb;

/* A big-endian fullword of a PCB mask as a number. */
static inline unsigned long ims_fullword(const unsigned char* p) {
  return ((unsigned long)p[0] << 24) | ((unsigned long)p[1] << 16) | ((unsigned long)p[2] << 8) | p[3];
}

int CTDLI(const char* function, void* pcb, void* io_area, ...);

#ifdef __cplusplus
}
#endif

#endif
