// ImsCatalogAccess.cpp - the catalog service interface for other components: each method is
// one gateway request on the caller's block, under the plug-in's catalog lock, callable from
// any thread.
// SPDX-License-Identifier: Apache-2.0
#include "ImsCatalogAccess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CatalogGateway.h"
#include "ImsCategories.h"
#include "QvImsFrg.h"

UINT FileTypeToCategory(std::int32_t fileType) {
  const ImsCategory* row = FindImsFileType(fileType);
  return row ? row->id : 0;
}

namespace {

// A file type that names no catalog file must not be reported as a request that succeeded:
// the caller gets result 0 and a failure status and message in its block, and nothing is
// sent to the catalog routine.
std::int32_t RejectFileType(CatalogRequest* request, std::int32_t fileType) {
  char message[80];
  const int length = std::snprintf(message, sizeof message,
                                   "File type %d is not a catalog file (1 to 7).", static_cast<int>(fileType));
  std::memset(request->MessageText, ' ', sizeof request->MessageText);
  std::memcpy(request->MessageText, message, static_cast<std::size_t>(std::max(0, std::min(length, 79))));
  request->Status[0] = '0' + IMS_STATUS_BAD_FILE_TYPE / 10;
  request->Status[1] = '0' + IMS_STATUS_BAD_FILE_TYPE % 10;
  return 0;
}

// The steps of every catalog method: the plug-in's module current, the catalog lock, the file
// type's category, one gateway request. Nothing escapes to the caller but the result.
template <class Operation>
std::int32_t RunCatalogMethod(CatalogRequest* request, std::int32_t fileType, Operation operation) {
  if (request == nullptr) return 0;
  try {
    CModuleSwitch module(ImsModule());
    CatalogLock lock(ImsFrg().OpenLocation());
    const UINT category = FileTypeToCategory(fileType);
    if (category == 0) return RejectFileType(request, fileType);
    return operation(lock, category) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::int32_t CQvImsFrg::CatalogAccessPart::OpenForRead(CatalogRequest* request, std::int32_t fileType) {
  return RunCatalogMethod(request, fileType, [&](const CatalogLock& lock, UINT category) { return lock.OpenForRead(request, category, 0); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::OpenForUpdate(CatalogRequest* request, std::int32_t fileType) {
  return RunCatalogMethod(request, fileType, [&](const CatalogLock& lock, UINT category) {
    return (lock.OpenForUpdate(request, category, 1, 0) & 0xFFFFu) == 0;
  });
}

std::int32_t CQvImsFrg::CatalogAccessPart::GetUnique(CatalogRequest* request, std::int32_t fileType,
                                                     const char* key) {
  return RunCatalogMethod(request, fileType, [&](const CatalogLock& lock, UINT category) { return lock.GetUnique(request, category, key); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::GetFirstMember(CatalogRequest* request, std::int32_t fileType,
                                                          const char* key) {
  return RunCatalogMethod(request, fileType,
                          [&](const CatalogLock& lock, UINT category) { return lock.GetFirstMember(request, category, key); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::GetNextMember(CatalogRequest* request, std::int32_t fileType) {
  return RunCatalogMethod(request, fileType, [&](const CatalogLock& lock, UINT category) { return lock.GetNextMember(request, category); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::GetNext(CatalogRequest* request, std::int32_t fileType) {
  return RunCatalogMethod(request, fileType, [&](const CatalogLock& lock, UINT category) { return lock.GetNext(request, category); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::CreateCatalogFile(CatalogRequest* request, std::int32_t fileType) {
  return RunCatalogMethod(request, fileType,
                          [&](const CatalogLock& lock, UINT category) { return lock.CreateCatalogFile(request, category); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::ReorganizeFile(CatalogRequest* request, std::int32_t fileType) {
  return RunCatalogMethod(request, fileType,
                          [&](const CatalogLock& lock, UINT category) { return lock.ReorganizeFile(request, category, 1); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::DeleteRecord(CatalogRequest* request, std::int32_t fileType) {
  return RunCatalogMethod(request, fileType, [&](const CatalogLock& lock, UINT category) { return lock.DeleteRecord(request, category); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::InsertRecord(CatalogRequest* request, std::int32_t fileType) {
  return RunCatalogMethod(request, fileType, [&](const CatalogLock& lock, UINT category) { return lock.InsertRecord(request, category); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::ReplaceRecord(CatalogRequest* request, std::int32_t fileType,
                                                         const char* key) {
  return RunCatalogMethod(request, fileType,
                          [&](const CatalogLock& lock, UINT category) { return lock.ReplaceRecord(request, category, key); });
}

std::int32_t CQvImsFrg::CatalogAccessPart::CloseFile(CatalogRequest* request, std::int32_t fileType) {
  return RunCatalogMethod(request, fileType, [&](const CatalogLock& lock, UINT category) { return lock.CloseFile(request, category); });
}
