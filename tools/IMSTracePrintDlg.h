// IMSTracePrintDlg.h - CIMSTracePrintDlg, the "IMS Trace Print" dialog: the trace file to
// print, proposed from the catalog's IMS system record, and the layout of the listing.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ide_dialogs.h"

class CIMSTracePrintDlg : public CIdeDialog {
 public:
  explicit CIMSTracePrintDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Puts a chosen trace file where the caret or selection of the input box is.
  void OnBrowse();
  DWORD GetHelpId() const override { return 0x9000; }
  AfxModule* GetResourceModule() const override;
  const MessageMap* GetMessageMap() const override;

  // The trace input file named in the IMS system record of location 1, up to its first
  // blank; empty when the catalog cannot tell.
  static CString ProposedInputFile();
  // The trace print program's arguments for the dialog's choices.
  CString BuildArguments() const;

  CString m_strLength;
  CString m_strTopBlanks;
  CString m_strWidth;
  CString m_strInputFile;
  int m_nEject = -1;
};
