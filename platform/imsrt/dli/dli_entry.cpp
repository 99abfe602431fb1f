// dli_entry.cpp - the exported call interface of libimsdli.so: CBLTDLI and CEETDLI with the
// COBOL conventions (every argument by reference, an optional leading count), AIBTDLI the
// same with an AIB in the PCB's place, and CTDLI for C.
// SPDX-License-Identifier: Apache-2.0
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/imsdli.h"

#ifdef IMSDLI_HAVE_LIBCOB
#include <libcob.h>
#endif

namespace {

using imsrt::dli::DliSession;

constexpr int kMaxArguments = 19;  // a count, the function, the PCB, the I/O area and 15 SSAs

bool FunctionCode(const unsigned char* p) {
  for (int i = 0; i < 4; ++i)
    if (!((p[i] >= 'A' && p[i] <= 'Z') || p[i] == ' ')) return false;
  return p[0] != ' ';
}

int NoSession(const char* entry) {
  std::fprintf(stderr, "%s: no IMS program run is active; programs that call DL/I are run by imsrun\n", entry);
  return -1;
}

// The arguments of a COBOL call: a leading count when the first argument is one (a binary
// fullword, as COBOL holds it, rather than a function code), else as many as the caller
// passed.
int CobolCall(const char* entry, void* const* argv, bool aib = false) {
  DliSession* session = DliSession::Current();
  if (!session) return NoSession(entry);
  const auto* first = static_cast<const unsigned char*>(argv[0]);
  if (!first) return -1;
  int start = 0, count = 0;
  if (!FunctionCode(first)) {
    long big = (static_cast<long>(first[0]) << 24) | (first[1] << 16) | (first[2] << 8) | first[3];
    long little = (static_cast<long>(first[3]) << 24) | (first[2] << 16) | (first[1] << 8) | first[0];
    count = static_cast<int>(big >= 1 && big < kMaxArguments ? big : little >= 1 && little < kMaxArguments ? little : 0);
    start = 1;
    if (count == 0) {
      std::fprintf(stderr, "%s: the first argument is neither a function code nor a count of arguments\n", entry);
      return -1;
    }
  } else {
#ifdef IMSDLI_HAVE_LIBCOB
    count = cob_get_num_params();
#endif
    if (count < 3 || count > kMaxArguments) count = 3;  // function, PCB, I/O area
  }
  count += start;
  if (count > kMaxArguments) count = kMaxArguments;
  if (count - start < 2) return -1;
  std::vector<const unsigned char*> ssas;
  for (int i = start + 3; i < count; ++i) ssas.push_back(static_cast<const unsigned char*>(argv[i]));
  void* io = count - start >= 3 ? argv[start + 2] : nullptr;
  if (aib) session->CallAib(static_cast<const unsigned char*>(argv[start]), argv[start + 1], io, ssas);
  else session->Call(static_cast<const unsigned char*>(argv[start]), argv[start + 1], io, ssas);
  return 0;
}

}  // namespace

#define IMSDLI_PARAMETERS                                                                                          \
  void* a0, void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7, void* a8, void* a9, void* a10, \
      void* a11, void* a12, void* a13, void* a14, void* a15, void* a16, void* a17, void* a18
#define IMSDLI_ARGUMENTS {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18}

// Only the arguments the caller passed are looked at; the parameters after them are never
// read for their values' sake.
extern "C" __attribute__((visibility("default"))) int CBLTDLI(IMSDLI_PARAMETERS) {
  void* const argv[kMaxArguments] = IMSDLI_ARGUMENTS;
  return CobolCall("CBLTDLI", argv);
}

extern "C" __attribute__((visibility("default"))) int CEETDLI(IMSDLI_PARAMETERS) {
  void* const argv[kMaxArguments] = IMSDLI_ARGUMENTS;
  return CobolCall("CEETDLI", argv);
}

extern "C" __attribute__((visibility("default"))) int AIBTDLI(IMSDLI_PARAMETERS) {
  void* const argv[kMaxArguments] = IMSDLI_ARGUMENTS;
  return CobolCall("AIBTDLI", argv, true);
}

extern "C" __attribute__((visibility("default"))) int CTDLI(const char* function, void* pcb, void* io, ...) {
  DliSession* session = DliSession::Current();
  if (!session) return NoSession("CTDLI");
  // The session's, kept from call to call: a program makes many calls, each would allocate
  // it anew.
  std::vector<const unsigned char*>& ssas = session->SsaList();
  ssas.clear();
  va_list list;
  va_start(list, io);
  for (int i = 0; i < 15; ++i) {
    const void* ssa = va_arg(list, const void*);
    if (!ssa) break;
    ssas.push_back(static_cast<const unsigned char*>(ssa));
  }
  va_end(list);
  session->Call(reinterpret_cast<const unsigned char*>(function), pcb, io, ssas);
  return 0;
}
