// IMSGenFileInfo.cpp - the "IMS Properties" sheet of a generated file, and the plug-in's
// IIMSFileDetails method that other host components call to show it.
// SPDX-License-Identifier: Apache-2.0
#include "IMSGenFileInfo.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "CatalogGateway.h"
#include "DBDDetails.h"
#include "IMSDetails.h"
#include "PSBDetails.h"
#include "QvImsFrg.h"
#include "ide_dialogs.h"
#include "resource.h"

CIMSGenFileInfo::CIMSGenFileInfo(const char* fileName, const char* directory, int kind)
    : m_strFileName(fileName ? fileName : ""), m_strDirectory(directory ? directory : ""), m_nKind(kind) {}

AfxModule* CIMSGenFileInfo::GetResourceModule() const { return ImsModule(); }

int CIMSGenFileInfo::KindOfExtension(const CString& extension) {
  const char* ext = extension.c_str();
  if (std::strlen(ext) >= 4 && strncasecmp(ext, ".ACB", 4) == 0) return AcbFile;
  if (std::strlen(ext) >= 5 && strncasecmp(ext, ".MFSX", 5) == 0) return MfsxFile;
  return OtherFile;
}

void CIMSGenFileInfo::SplitPath(const char* path, CString* fileName, CString* directory, int* kind) {
  CString full(path ? path : "");
  int cut = std::max(full.ReverseFind('/'), full.ReverseFind('\\'));
  *directory = full.Left(cut + 1);
  *fileName = full.Mid(cut + 1);
  int dot = fileName->ReverseFind('.');
  *kind = KindOfExtension(dot >= 0 ? fileName->Mid(dot) : CString());
}

namespace {
// Whether the gens file of location 1 holds an object of that name.
bool CatalogHolds(const CatalogLock& lock, UINT category, const CString& name) {
  CatalogRequest request;
  std::memset(&request, ' ', sizeof request);
  if (!lock.OpenForRead(&request, category, 1)) return false;
  bool found = lock.GetUnique(&request, category, name) != 0;
  lock.CloseFile(&request, category);
  return found;
}
}  // namespace

void CIMSGenFileInfo::ShowSheet() {
  CIdePropertySheet sheet(IDS_IMS_PROPERTIES, nullptr, 0, nullptr);
  CIMSDetails details(m_strFileName, m_strDirectory);
  CDBDDetails dbdDetails(m_strFileName, m_strDirectory);
  CPSBDetails psbDetails(m_strFileName, m_strDirectory);
  sheet.AddPage(&details);
  if (m_nKind == AcbFile) {
    CString baseName = BaseNameOf(m_strFileName);
    CatalogLock lock(ImsFrg().OpenLocation());
    if (CatalogHolds(lock, IMS_CAT_DBD_GENS, baseName)) sheet.AddPage(&dbdDetails);
    if (CatalogHolds(lock, IMS_CAT_PSB_GENS, baseName)) sheet.AddPage(&psbDetails);
  }
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.DoModal();
}

std::int32_t CQvImsFrg::FileDetailsPart::ShowFileDetails(const char* path) {
  try {
    CModuleSwitch module(ImsModule());
    CString fileName, directory;
    int kind = 0;
    CIMSGenFileInfo::SplitPath(path, &fileName, &directory, &kind);
    CIMSGenFileInfo info(fileName, directory, kind);
    info.ShowSheet();
  } catch (...) {
    // Nothing escapes to the calling component.
  }
  return 1;
}
