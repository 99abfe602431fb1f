// IMSDetails.cpp - the File Details page on template 663.
// SPDX-License-Identifier: Apache-2.0
#include "IMSDetails.h"

#include "QvImsFrg.h"
#include "cobol_runtime.h"
#include "resource.h"

const CRuntimeClass CIMSDetails::classCIMSDetails = MakeRuntimeClass<CIMSDetails>("CIMSDetails", &CWnd::classCWnd, true);
static RuntimeClassRegistration s_regImsDetails(&CIMSDetails::classCIMSDetails);
const CRuntimeClass* CIMSDetails::GetRuntimeClass() const { return &classCIMSDetails; }

CIMSDetails::CIMSDetails() : CIdePropertyPage(IDD_FILE_DETAILS) {}

CIMSDetails::CIMSDetails(const char* fileName, const char* directory)
    : CIdePropertyPage(IDD_FILE_DETAILS), m_strFileName(fileName ? fileName : ""),
      m_strDirectory(directory ? directory : "") {}

AfxModule* CIMSDetails::GetResourceModule() const { return ImsModule(); }

CString CIMSDetails::GenerationText(const char* path) {
  unsigned char details[16] = {};
  CString text;
  if (CheckFileExist(path, details) != 0) {
    text.LoadString(IDS_NOT_GENNED);
    return text;
  }
  CString format;
  format.LoadString(IDS_GEN_DATE);
  unsigned year = (static_cast<unsigned>(details[10]) << 8) | details[11];
  text.Format(format, static_cast<unsigned>(details[8]), static_cast<unsigned>(details[9]), year,
              static_cast<unsigned>(details[12]), static_cast<unsigned>(details[13]),
              static_cast<unsigned>(details[14]));
  return text;
}

BOOL CIMSDetails::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  // The file is asked about where it is, so that the page does not depend on the
  // current directory.
  CString generated = GenerationText(m_strDirectory + m_strFileName);
  SetDlgItemText(IDC_FILE_NAME, m_strFileName);
  SetDlgItemText(IDC_FILE_LOCATION, m_strDirectory);
  SetDlgItemText(IDC_FILE_GENERATED, generated);
  return TRUE;
}
