// cobol_runtime.h - the COBOL run-time services the IMS plug-in and tools call: entry
// resolution in the run-time's module directory, its install directory, and file status.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

extern "C" {

// The address of an entry by name. An entry registered in-process wins; otherwise the symbol
// is looked up in the modules (*.so) of the module directory. A module name such as
// "ZQIMSGEN.DLL" loads the module zqimsgen.so of that directory and answers its handle.
// Null when nothing is found. `option` is accepted and not used.
void* ResolveCobolEntry(int option, const char* name);

// The same lookup in the modules only, so that a registered wrapper can reach the real entry.
void* LookupCobolModuleEntry(const char* name);

// Puts `address` in place of the entry `name` for this process; a null address removes it.
void RegisterCobolEntry(const char* name, void* address);

// Writes the module directory, zero-terminated and without a trailing separator, into
// `buffer`, whose size is params[4] (260 when params is null). 0 on success.
int GetInstallDir(int flags, const int32_t params[5], const char* component, const char* sub,
                  char* buffer);

// 0 when the file exists; then `details` holds its size in bytes 0-7 (high byte first) and
// the local date and time of its last change: 8 day, 9 month, 10-11 year (high byte first),
// 12 hours, 13 minutes, 14 seconds, 15 hundredths. Nonzero otherwise.
int CheckFileExist(const char* name, unsigned char details[16]);

// The host's two-step lookup: a module path (".../imsdev.dll" loads imsdev.so from that
// directory and answers non-null on success), then an entry name ("IMSDEV", looked up in
// the registered entries and the modules loaded by earlier module steps).
void* COBOLgetpf(const char* name, int option);

}  // extern "C"
