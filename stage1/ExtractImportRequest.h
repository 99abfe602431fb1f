// ExtractImportRequest.h - the two blocks the stage 1 entry IMSDEV is called with, and finding
// and calling that entry in the IMS run-time.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>

#include "afx_string.h"
#include "ims_location.h"

// The function block: "IMSTRX" filled with blanks to 8 characters.
struct ExtractImportFunction {
  char m_szName[8];
};
static_assert(sizeof(ExtractImportFunction) == 8);

// The 545-byte request block of an extract (job 1) or an import (job 2).
struct ExtractImportRequest {
  unsigned char m_cJob;                // 1 extract, 2 import
  unsigned char m_cResult[2];          // set by the entry: both 0 when the job had no errors
  char m_szStage1File[260];            // "name", a zero byte, blanks; all blanks for an import
  char m_szTransFile[260];             // the same for the transaction file
  unsigned char m_cReplaceExisting;    // import: 1 replaces transactions already in the catalog
  unsigned char m_cDeleteExisting;     // import: 1 deletes every transaction first
  unsigned char m_cReserved[20];       // zero
};
static_assert(sizeof(ExtractImportRequest) == 545);
static_assert(offsetof(ExtractImportRequest, m_szStage1File) == 3);
static_assert(offsetof(ExtractImportRequest, m_szTransFile) == 263);
static_assert(offsetof(ExtractImportRequest, m_cReplaceExisting) == 523);
static_assert(offsetof(ExtractImportRequest, m_cDeleteExisting) == 524);

inline constexpr unsigned char IMS_STAGE1_JOB_EXTRACT = 1;
inline constexpr unsigned char IMS_STAGE1_JOB_IMPORT = 2;

// The longest file name a request field holds with its two quotes and its zero byte.
inline constexpr int IMS_STAGE1_MAX_NAME = 257;

ExtractImportFunction MakeExtractImportFunction();

// A request for `job` with both name fields blank, the flags 0 and the result 0.
ExtractImportRequest MakeExtractImportRequest(unsigned char job);

// Writes the name in double quotes followed by a zero byte and blanks to the end of the
// field; false (the field left blank) when the name is longer than IMS_STAGE1_MAX_NAME.
bool SetRequestFileName(char (&field)[260], const CString& name);

// The stage 1 entry IMSDEVLC: the function block and the request, both owned by the caller,
// and the location whose location 1 an import goes into.
using ImsDevEntry = void (*)(const char* function, unsigned char* request, const ImsLocationTexts* location);

// The module path of the stage 1 run-time: the COBOL run-time's install directory (up to its
// first ";", without quotes at its ends) followed by "/imsdev.dll". Empty when the install
// directory cannot be had.
CString Stage1ModulePath();

// Loads the module of `modulePath` and resolves the entry "IMSDEVLC"; null when either cannot
// be found.
ImsDevEntry LocateStage1Entry(const CString& modulePath);

enum class Stage1CallResult { RunTimeMissing, Completed, CompletedWithErrors };

// Locates the entry and runs the job of `request` for `location` (the sheet waits for it to
// return). `modulePath` receives the path that was looked for.
Stage1CallResult CallStage1Entry(ExtractImportRequest& request, const imsloc::Location& location, CString* modulePath);
