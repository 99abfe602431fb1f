// ide_ims_interfaces.h - the interfaces the IMS plug-in publishes to other host components:
// their identifiers and methods, as both the plug-in and its callers see them.
#pragma once

#include <cstdint>

#include "afx_com.h"

struct CatalogRequest;

// {66FEE195-799D-49BD-8575-E3427FC012DA}: the properties of a generated IMS file.
inline constexpr GUID IID_IIMSFileDetails = {0x66FEE195, 0x799D, 0x49BD, {0x85, 0x75, 0xE3, 0x42, 0x7F, 0xC0, 0x12, 0xDA}};
// {A79B4490-A95D-11D1-B4FB-0060971477AC}: catalog conversations under the plug-in's lock.
inline constexpr GUID IID_IImsCatalogAccess = {0xA79B4490, 0xA95D, 0x11D1, {0xB4, 0xFB, 0x00, 0x60, 0x97, 0x14, 0x77, 0xAC}};

struct IIMSFileDetails : IUnknown {
  // Shows the "IMS Properties" sheet of a generated file; always answers 1.
  virtual std::int32_t ShowFileDetails(const char* path) = 0;

 protected:
  ~IIMSFileDetails() = default;
};

// File types: 1 DBD gens, 2 MFS gens, 3 PSB gens, 4 transactions, 5 printers/LTERMs,
// 6 databases, 7 the IMS system file. Each method is one catalog request on the caller's
// block; 1 success, 0 failure (details in the block's status and message).
struct IImsCatalogAccess : IUnknown {
  virtual std::int32_t OpenForRead(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t OpenForUpdate(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t GetUnique(CatalogRequest* request, std::int32_t fileType, const char* key) = 0;
  virtual std::int32_t GetFirstMember(CatalogRequest* request, std::int32_t fileType, const char* key) = 0;
  virtual std::int32_t GetNextMember(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t GetNext(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t CreateCatalogFile(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t ReorganizeFile(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t DeleteRecord(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t InsertRecord(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t ReplaceRecord(CatalogRequest* request, std::int32_t fileType, const char* key) = 0;
  virtual std::int32_t CloseFile(CatalogRequest* request, std::int32_t fileType) = 0;

 protected:
  ~IImsCatalogAccess() = default;
};
