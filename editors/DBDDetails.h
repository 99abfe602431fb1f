// DBDDetails.h - CDBDDetails, the "DBD Gen Details" page of a generated file's properties:
// the segments of the catalog's DBD of the file's name, with a menu that opens the DBD's
// own document. Also the segment load and list fill it shares with CDBDDetailsDlg.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CatalogEntries.h"
#include "afx_ctrl_list.h"
#include "afx_menu.h"
#include "ide_dialogs.h"

// Reads the segment records of DBD `name` from the DBD gens file of location `location`
// ("OINP" over all locations for 0) into `rows`, in file order, ending at the first record
// of another DBD. A catalog that cannot be read leaves fewer rows or none.
void LoadDbdSegments(const CString& name, WORD location, DbdGenArray* rows);
// The eight segment columns, and one list row per segment (item data = row index).
void SetUpDbdSegmentColumns(CListCtrl* list);
void FillDbdSegmentList(CListCtrl* list, const DbdGenArray& rows);
// The document of a generated object's source, as the host names it.
CString DbdDocumentName(const CString& dbdName);

class CDBDDetails : public CIdePropertyPage {
 public:
  CDBDDetails();
  // The DBD is named by the file name without directory and extension, in location 1.
  CDBDDetails(const char* fileName, const char* directory);

  BOOL OnInitDialog() override;
  void OnContextMenu(CWnd* window, CPoint point);
  void OnEditObject();
  void OnUpdateEditObject(CCmdUI* pCmdUI);
  DWORD GetHelpId() const override { return 0xd000; }
  AfxModule* GetResourceModule() const override;
  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCDBDDetails;
  const CRuntimeClass* GetRuntimeClass() const override;

  CListCtrl* m_pList = nullptr;
  DbdGenArray m_rows;
  CMenu m_menu;
  CString m_strDbdName;
  WORD m_nLocation = 1;
};

// The base name of a file name: without directory (either separator) and extension.
CString BaseNameOf(const char* fileName);
