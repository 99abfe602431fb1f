// PSBDetails.h - CPSBDetails, the "PSB Gen Details" page of a generated file's properties:
// the PCBs of the catalog's PSB of the file's name, from which the document of a database
// PCB opens. Also the PCB load, grouping, fill and Edit menu it shares with CPSBDetailsDlg.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CatalogEntries.h"
#include "afx_ctrl_list.h"
#include "afx_menu.h"
#include "ide_dialogs.h"

// A number field of a PCB row without a value: its cell stays empty.
inline constexpr LONG kPsbBlankNumber = 999997;

// Reads the PCB records of PSB `name` from the PSB gens file of location `location` ("OINP"
// for 0) into `rows`, in file order, ending at the first record of another PSB.
void LoadPsbPcbs(const CString& name, WORD location, PsbGenArray* rows);
// The rows after the first of a run with one PCB number lose their PCB name, number and key
// length, so that each PCB reads as one block.
void GroupPsbPcbs(PsbGenArray* rows);
void SetUpPsbPcbColumns(CListCtrl* list);
void FillPsbPcbList(CListCtrl* list, const PsbGenArray& rows);
// The first row of the run that `row` belongs to (the nearest row at or above it with a PCB
// number).
int PsbRunStart(const PsbGenArray& rows, int row);
// The first selected row of `list` when it is a database PCB's row, else -1.
int FirstSelectedDatabasePcb(CListCtrl* list, const PsbGenArray& rows);
// The document of one PCB of a PSB, as the host names it.
CString PsbDocumentName(const CString& psbName, LONG pcbNumber);

// What the page and the dialog share: the Edit menu, its command and the double-click.
struct PsbPcbView {
  CString* psbName;
  CListCtrl* list;
  PsbGenArray* rows;
  CMenu* menu;
  // The Edit menu for the first selected row, owned and answered by `owner`. `usePcbString`
  // builds the item text from string 668, else joins the same pieces.
  void ShowMenu(CWnd* owner, CWnd* window, CPoint point, bool usePcbString);
  // Opens the document of the first selected database PCB row; false when the command does
  // not apply or the host did not open it. `requireService`: the host's IMS service must be
  // there (the double-click), not only answer a status that is not negative.
  bool OpenSelectedPcb(bool requireService, bool* applied);
};

class CPSBDetails : public CIdePropertyPage {
 public:
  CPSBDetails();
  // The PSB is named by the file name without directory and extension, in location 1.
  CPSBDetails(const char* fileName, const char* directory);

  BOOL OnInitDialog() override;
  void OnContextMenu(CWnd* window, CPoint point);
  void OnEditObject();
  void OnUpdateEditObject(CCmdUI* pCmdUI);
  void OnDblClkList(NMHDR* header, LRESULT* result);
  DWORD GetHelpId() const override { return 0xd000; }
  AfxModule* GetResourceModule() const override;
  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCPSBDetails;
  const CRuntimeClass* GetRuntimeClass() const override;

  CString m_strPsbName;
  WORD m_nLocation = 1;
  CListCtrl* m_pList = nullptr;
  PsbGenArray m_rows;
  CMenu m_menu;

 private:
  PsbPcbView View() { return {&m_strPsbName, m_pList, &m_rows, &m_menu}; }
};

// Update rule of the Edit command, shared by page and dialog: disabled while a build runs
// and while the first selected row is not a database PCB's.
void UpdatePsbEditCommand(CCmdUI* pCmdUI, CListCtrl* list, const PsbGenArray& rows);
