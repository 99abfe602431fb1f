// IMSDBDMapDlg.h - CIMSDBDMapDlg, the DBD Map dialog: the print layout of a DBD map, handed
// back both as the texts for the map program's command line and as list positions that
// the caller remembers for the next time.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ide_dialogs.h"

class CIMSDBDMapDlg : public CIdeDialog {
 public:
  explicit CIMSDBDMapDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  DWORD GetHelpId() const override { return 0x7000; }

  // The positions of the five lists, in this order.
  enum Selection { WidthSel = 0, VertSpacesSel = 1, HorzSpacesSel = 2, EjectSel = 3, TopBlanksSel = 4 };

  CString m_strDatabaseName;
  CString m_strHorzSpaces;
  CString m_strTopBlanks;
  CString m_strVertSpaces;
  CString m_strWidth;
  int m_nEject = -1;
  // Width, vertical spacing, horizontal spacing, eject, top blanks: set by the caller before
  // the dialog runs, read back after OK.
  int m_nSelections[5] = {0, 0, 0, 0, 0};
};
