// CatalogGateway.cpp - the catalog lock and the request operations of the catalog routine.
// SPDX-License-Identifier: Apache-2.0
#include "CatalogGateway.h"

#include <cstring>

#include "CatalogRecords.h"
#include "catalog_key.h"
#include "QvImsFrg.h"
#include "cobol_runtime.h"

namespace {

using CatalogRoutine = void (*)(unsigned char* block);

// The routine of the current conversation: written each time a CatalogLock is taken and
// read by every call, both only while the lock is held.
CatalogRoutine g_pfnCatalogRoutine = nullptr;

void SetCode(CatalogRequest* request, const char (&code)[5]) {
  std::memcpy(request->FunctionCode, code, 4);
}

void SetNumber(CatalogRequest* request, WORD number) {
  request->Number[0] = static_cast<BYTE>(number >> 8);
  request->Number[1] = static_cast<BYTE>(number & 0xFF);
}

// Key filling of the gets and the replace: the catalog's key rule.
void FillKey(CatalogRequest* request, const char* key) {
  static_assert(sizeof request->Key == imskey::kKeyWidth);
  imskey::FillCatalogKey(request->Key, key);
}

void BlankKey(CatalogRequest* request) { std::memset(request->Key, ' ', sizeof request->Key); }

// Ends a request that cannot reach a routine: a failure status and a message the caller can
// show, as the routine itself would answer.
int FailWithoutRoutine(CatalogRequest* request) {
  static constexpr char kMessage[] = "The IMS catalog routine IMSCATIO is not available.";
  request->Status[0] = '0' + IMS_STATUS_NO_ROUTINE / 10;
  request->Status[1] = '0' + IMS_STATUS_NO_ROUTINE % 10;
  std::memset(request->MessageText, ' ', sizeof request->MessageText);
  std::memcpy(request->MessageText, kMessage, sizeof kMessage - 1);
  return IMS_STATUS_NO_ROUTINE;
}

// "CLOS" then, when it succeeded, "CANC" whatever that answers.
int CloseAndCancel(CatalogRequest* request, UINT category) {
  SetCode(request, "CLOS");
  if (CallCatalog(request, category) != 0) return 0;
  SetCode(request, "CANC");
  CallCatalog(request, category);
  return 1;
}

}  // namespace

CatalogLock::CatalogLock() : m_lock(&ImsFrg().m_csCatalog, false) {
  m_lock.Lock(0xFFFFFFFF);
  g_pfnCatalogRoutine = reinterpret_cast<CatalogRoutine>(ResolveCobolEntry(0, "IMSCATIO"));
  // Asked for the routine's module as well; its answer is not needed.
  ResolveCobolEntry(0, "ZQIMSGEN.DLL");
}

CatalogLock::~CatalogLock() { m_lock.Unlock(); }

int CatalogStatus(const CatalogRequest& request) { return ParseFixedInt(request.Status, sizeof request.Status); }

char CatalogSelector(UINT category) {
  const ImsCategory* row = FindImsCategory(category);
  return row ? row->selector : 0;
}

int CallCatalog(CatalogRequest* request, UINT category) {
  request->Header[0] = 0x00;
  request->Header[1] = 0x01;
  const char selector = CatalogSelector(category);
  if (selector == 0) return 0;
  request->FileSelector = selector;
  if (g_pfnCatalogRoutine == nullptr) return FailWithoutRoutine(request);
  g_pfnCatalogRoutine(reinterpret_cast<unsigned char*>(request));
  return ParseFixedInt(request->Status, sizeof request->Status);
}

int OpenForRead(CatalogRequest* request, UINT category, WORD number) {
  SetCode(request, number != 0 ? "OPEN" : "OINP");
  BlankKey(request);
  SetNumber(request, number);
  const int status = CallCatalog(request, category);
  return status == 0 || (status == IMS_STATUS_READ_ONLY && number != 0) ? 1 : 0;
}

DWORD OpenForUpdate(CatalogRequest* request, UINT category, WORD number, UINT options) {
  if (HostImsService* service = ImsFrg().m_pImsService) {
    const std::int32_t answer = service->QueryStatus();
    if (answer < 0) return (static_cast<DWORD>(answer) & 0xFFFF0000u) | IMS_OPEN_REFUSED;
  }
  SetCode(request, "OPEN");
  BlankKey(request);
  SetNumber(request, number);
  const int status = CallCatalog(request, category);
  // A writer must not leave a read-only file open behind it; the loader reads it.
  if (status == IMS_STATUS_READ_ONLY && (options & 1) == 0) CloseAndCancel(request, category);
  return static_cast<DWORD>(status) & 0xFFFFu;
}

int CreateCatalogFile(CatalogRequest* request, UINT category) {
  SetCode(request, "CFIL");
  return CallCatalog(request, category) == 0 ? 1 : 0;
}

int GetUnique(CatalogRequest* request, UINT category, const char* key) {
  SetCode(request, "GU  ");
  FillKey(request, key);
  return CallCatalog(request, category) == 0 ? 1 : 0;
}

int GetNext(CatalogRequest* request, UINT category) {
  SetCode(request, "GN  ");
  return CallCatalog(request, category) == 0 ? 1 : 0;
}

int GetFirstMember(CatalogRequest* request, UINT category, const char* key) {
  SetCode(request, "GMBF");
  FillKey(request, key);
  return CallCatalog(request, category) == 0 ? 1 : 0;
}

int GetNextMember(CatalogRequest* request, UINT category) {
  SetCode(request, "GMBR");
  return CallCatalog(request, category) == 0 ? 1 : 0;
}

int InsertRecord(CatalogRequest* request, UINT category) {
  SetCode(request, "ISRT");
  SetNumber(request, 1);
  return CallCatalog(request, category) == 0 ? 1 : 0;
}

int ReplaceRecord(CatalogRequest* request, UINT category, const char* key) {
  SetCode(request, "REPL");
  FillKey(request, key);
  SetNumber(request, 1);
  return CallCatalog(request, category) == 0 ? 1 : 0;
}

int DeleteRecord(CatalogRequest* request, UINT category) {
  SetCode(request, "DLET");
  SetNumber(request, 1);
  return CallCatalog(request, category) == 0 ? 1 : 0;
}

int ReorganizeFile(CatalogRequest* request, UINT category, WORD number) {
  SetCode(request, "RORG");
  SetNumber(request, number);
  if (CallCatalog(request, category) != 0) return 0;
  SetCode(request, "CANC");
  CallCatalog(request, category);
  return 1;
}

int CloseFile(CatalogRequest* request, UINT category) { return CloseAndCancel(request, category); }
