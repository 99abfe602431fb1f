// IMSDetails.h - CIMSDetails, the "File Details" page of a generated file's properties: its
// name, location and when it was generated.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ide_dialogs.h"

class CIMSDetails : public CIdePropertyPage {
 public:
  CIMSDetails();
  CIMSDetails(const char* fileName, const char* directory);

  BOOL OnInitDialog() override;
  DWORD GetHelpId() const override { return 0xd000; }
  AfxModule* GetResourceModule() const override;
  static const CRuntimeClass classCIMSDetails;
  const CRuntimeClass* GetRuntimeClass() const override;

  // "dd/mm/yyyy hh:mm:ss" of the file's last change, from the run-time's file status block,
  // or "not genned" when the file is not there.
  static CString GenerationText(const char* path);

  CString m_strFileName;
  CString m_strDirectory;
};
