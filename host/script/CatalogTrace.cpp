// CatalogTrace.cpp - `trace catalog on|off`: every request that reaches the catalog routine
// is added to the transcript, by putting a recording entry in front of the real routine.
// SPDX-License-Identifier: Apache-2.0
#include "CatalogTrace.h"

#include <cstdio>
#include <string>

#include "cobol_runtime.h"
#include "ims_location.h"

namespace {
Transcript* s_transcript = nullptr;
// The entry the plug-in calls: a request block and the location it counts in.
using Routine = void (*)(unsigned char* block, const ImsLocationTexts* location);
Routine s_routine = nullptr;

extern "C" void TracingCatalogRoutine(unsigned char* block, const ImsLocationTexts* location) {
  s_routine(block, location);
  if (!s_transcript) return;
  std::string code(reinterpret_cast<const char*>(block + 2), 4);
  std::string key(reinterpret_cast<const char*>(block + 7), 8);
  for (char& c : key)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  unsigned number = (static_cast<unsigned>(block[18]) << 8) | block[19];
  std::string status(reinterpret_cast<const char*>(block + 15), 2);
  char line[128];
  std::snprintf(line, sizeof line, "catalog: %s %c key=%s number=%u -> %s", code.c_str(), block[6], key.c_str(), number,
                status.c_str());
  s_transcript->Line(line);
}
}  // namespace

bool SetCatalogTrace(bool on, Transcript* transcript, std::string* error) {
  if (!on) {
    // A conversation that is still open (a message box of a refused write, say) was given
    // the tracing entry when it began and goes on calling it; so the entry keeps forwarding
    // to the real routine and only stops recording.
    if (s_routine) RegisterCobolEntry("IMSCATLC", nullptr);
    s_transcript = nullptr;
    return true;
  }
  if (!s_routine) {
    s_routine = reinterpret_cast<Routine>(LookupCobolModuleEntry("IMSCATLC"));
    if (!s_routine) {
      *error = "the catalog routine IMSCATIO cannot be found";
      return false;
    }
  }
  RegisterCobolEntry("IMSCATLC", reinterpret_cast<void*>(&TracingCatalogRoutine));
  s_transcript = transcript;
  return true;
}
