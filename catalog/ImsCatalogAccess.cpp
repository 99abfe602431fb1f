// ImsCatalogAccess.cpp - the catalog service interface for other components.
// The catalog gateway is not in place yet: every request fails.
#include "QvImsFrg.h"

#define IMS_NOT_YET(...) { return 0; }
std::int32_t CQvImsFrg::CatalogAccessPart::OpenForRead(CatalogRequest*, std::int32_t) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::OpenForUpdate(CatalogRequest*, std::int32_t) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::GetUnique(CatalogRequest*, std::int32_t, const char*) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::GetFirstMember(CatalogRequest*, std::int32_t, const char*) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::GetNextMember(CatalogRequest*, std::int32_t) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::GetNext(CatalogRequest*, std::int32_t) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::CreateCatalogFile(CatalogRequest*, std::int32_t) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::ReorganizeFile(CatalogRequest*, std::int32_t) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::DeleteRecord(CatalogRequest*, std::int32_t) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::InsertRecord(CatalogRequest*, std::int32_t) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::ReplaceRecord(CatalogRequest*, std::int32_t, const char*) IMS_NOT_YET()
std::int32_t CQvImsFrg::CatalogAccessPart::CloseFile(CatalogRequest*, std::int32_t) IMS_NOT_YET()
std::int32_t CQvImsFrg::FileDetailsPart::ShowFileDetails(const char*) { return 1; }
