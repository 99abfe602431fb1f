// ExtractImportRequest.cpp - building the stage 1 entry's blocks, finding and calling it.
// SPDX-License-Identifier: Apache-2.0
#include "ExtractImportRequest.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "cobol_runtime.h"
#include "afx_cmdtarget.h"

ExtractImportFunction MakeExtractImportFunction() {
  ExtractImportFunction function;
  std::memcpy(function.m_szName, "IMSTRX  ", sizeof function.m_szName);
  return function;
}

ExtractImportRequest MakeExtractImportRequest(unsigned char job) {
  ExtractImportRequest request;
  std::memset(&request, 0, sizeof request);
  request.m_cJob = job;
  std::memset(request.m_szStage1File, ' ', sizeof request.m_szStage1File);
  std::memset(request.m_szTransFile, ' ', sizeof request.m_szTransFile);
  return request;
}

bool SetRequestFileName(char (&field)[260], const CString& name) {
  std::memset(field, ' ', sizeof field);
  int length = name.GetLength();
  if (length > IMS_STAGE1_MAX_NAME) return false;
  // The quotes keep blanks inside the name part of it.
  field[0] = '"';
  std::memcpy(field + 1, name.c_str(), static_cast<std::size_t>(length));
  field[length + 1] = '"';
  field[length + 2] = '\0';
  return true;
}

CString Stage1ModulePath() {
  std::int32_t params[5] = {20, 0, 0, 0, 260};
  char directory[260] = {};
  if (GetInstallDir(0, params, "COBOL", "BIN", directory) != 0) return CString();
  directory[sizeof directory - 1] = '\0';
  CString text = directory;
  // The run-time may answer a list ("dir;more") and quote the directory.
  int semicolon = text.Find(';');
  if (semicolon >= 0) text = text.Left(semicolon);
  if (text.GetLength() > 0 && text[0] == '"') text = text.Mid(1);
  if (text.GetLength() > 0 && text[text.GetLength() - 1] == '"') text = text.Left(text.GetLength() - 1);
  if (text.IsEmpty()) return CString();
  return text + "/imsdev.dll";
}

ImsDevEntry LocateStage1Entry(const CString& modulePath) {
  if (modulePath.IsEmpty()) return nullptr;
  if (!COBOLgetpf(modulePath, 0)) return nullptr;
  return reinterpret_cast<ImsDevEntry>(COBOLgetpf("IMSDEVLC", 0));
}

Stage1CallResult CallStage1Entry(ExtractImportRequest& request, const imsloc::Location& location, CString* modulePath) {
  CString path = Stage1ModulePath();
  if (modulePath) *modulePath = path.IsEmpty() ? CString("imsdev.dll") : path;
  ImsDevEntry entry = LocateStage1Entry(path);
  if (!entry) return Stage1CallResult::RunTimeMissing;
  ExtractImportFunction function = MakeExtractImportFunction();
  request.m_cResult[0] = 0;
  request.m_cResult[1] = 0;
  {
    CWaitCursor wait;
    std::vector<const char*> texts;
    const ImsLocationTexts handedOver = location.Texts(&texts);
    entry(function.m_szName, reinterpret_cast<unsigned char*>(&request), &handedOver);
  }
  return request.m_cResult[0] == 0 && request.m_cResult[1] == 0 ? Stage1CallResult::Completed
                                                                 : Stage1CallResult::CompletedWithErrors;
}
