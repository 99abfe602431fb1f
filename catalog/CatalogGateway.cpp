// CatalogGateway.cpp - the catalog lock and the request operations of the catalog routine.
// SPDX-License-Identifier: Apache-2.0
#include "CatalogGateway.h"

#include <cstring>

#include "CatalogRecords.h"
#include "catalog_key.h"
#include "QvImsFrg.h"
#include "cobol_runtime.h"

namespace {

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

}  // namespace

CatalogLock::CatalogLock(const imsloc::Location& location)
    : m_lock(&ImsFrg().CatalogSection(), false), m_location(location) {
  m_lock.Lock(0xFFFFFFFF);
  m_routine = reinterpret_cast<Routine>(ResolveCobolEntry(0, "IMSCATLC"));
  // Asked for the routine's module as well; its answer is not needed.
  ResolveCobolEntry(0, "ZQIMSGEN.DLL");
  m_handedOver = m_location.Texts(&m_texts);
}

CatalogLock::~CatalogLock() { m_lock.Unlock(); }

int CatalogStatus(const CatalogRequest& request) { return ParseFixedInt(request.Status, sizeof request.Status); }

char CatalogSelector(UINT category) {
  const ImsCategory* row = FindImsCategory(category);
  return row ? row->selector : 0;
}

int CatalogLock::Call(CatalogRequest* request, UINT category) const {
  request->Header[0] = 0x00;
  request->Header[1] = 0x01;
  const char selector = CatalogSelector(category);
  if (selector == 0) return 0;
  request->FileSelector = selector;
  if (m_routine == nullptr) return FailWithoutRoutine(request);
  m_routine(reinterpret_cast<unsigned char*>(request), &m_handedOver);
  return ParseFixedInt(request->Status, sizeof request->Status);
}

int CatalogLock::OpenForRead(CatalogRequest* request, UINT category, WORD number) const {
  SetCode(request, number != 0 ? "OPEN" : "OINP");
  BlankKey(request);
  SetNumber(request, number);
  const int status = Call(request, category);
  return status == 0 || (status == IMS_STATUS_READ_ONLY && number != 0) ? 1 : 0;
}

DWORD CatalogLock::OpenForUpdate(CatalogRequest* request, UINT category, WORD number, UINT options) const {
  if (HostImsService* service = ImsFrg().ImsService()) {
    const std::int32_t answer = service->QueryStatus();
    if (answer < 0) return (static_cast<DWORD>(answer) & 0xFFFF0000u) | IMS_OPEN_REFUSED;
  }
  SetCode(request, "OPEN");
  BlankKey(request);
  SetNumber(request, number);
  const int status = Call(request, category);
  // A writer must not leave a read-only file open behind it; the loader reads it.
  if (status == IMS_STATUS_READ_ONLY && (options & 1) == 0) CloseFile(request, category);
  return static_cast<DWORD>(status) & 0xFFFFu;
}

int CatalogLock::CreateCatalogFile(CatalogRequest* request, UINT category) const {
  SetCode(request, "CFIL");
  return Call(request, category) == 0 ? 1 : 0;
}

int CatalogLock::GetUnique(CatalogRequest* request, UINT category, const char* key) const {
  SetCode(request, "GU  ");
  FillKey(request, key);
  return Call(request, category) == 0 ? 1 : 0;
}

int CatalogLock::GetNext(CatalogRequest* request, UINT category) const {
  SetCode(request, "GN  ");
  return Call(request, category) == 0 ? 1 : 0;
}

int CatalogLock::GetFirstMember(CatalogRequest* request, UINT category, const char* key) const {
  SetCode(request, "GMBF");
  FillKey(request, key);
  return Call(request, category) == 0 ? 1 : 0;
}

int CatalogLock::GetNextMember(CatalogRequest* request, UINT category) const {
  SetCode(request, "GMBR");
  return Call(request, category) == 0 ? 1 : 0;
}

int CatalogLock::InsertRecord(CatalogRequest* request, UINT category) const {
  SetCode(request, "ISRT");
  SetNumber(request, 1);
  return Call(request, category) == 0 ? 1 : 0;
}

int CatalogLock::ReplaceRecord(CatalogRequest* request, UINT category, const char* key) const {
  SetCode(request, "REPL");
  FillKey(request, key);
  SetNumber(request, 1);
  return Call(request, category) == 0 ? 1 : 0;
}

int CatalogLock::DeleteRecord(CatalogRequest* request, UINT category) const {
  SetCode(request, "DLET");
  SetNumber(request, 1);
  return Call(request, category) == 0 ? 1 : 0;
}

int CatalogLock::ReorganizeFile(CatalogRequest* request, UINT category, WORD number) const {
  SetCode(request, "RORG");
  SetNumber(request, number);
  if (Call(request, category) != 0) return 0;
  SetCode(request, "CANC");
  Call(request, category);
  return 1;
}

// "CLOS" then, when it succeeded, "CANC" whatever that answers.
int CatalogLock::CloseFile(CatalogRequest* request, UINT category) const {
  SetCode(request, "CLOS");
  if (Call(request, category) != 0) return 0;
  SetCode(request, "CANC");
  Call(request, category);
  return 1;
}
