// ImsDetailView.h - CImsDetailView, the detail list of the location window: the entries of
// the category chosen in the tree, or a text saying why there is nothing to list.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_frame.h"
#include "afx_menu.h"
#include "ide_listctrl.h"
#include "CatalogEntries.h"
#include "ImsCategories.h"

class CImsDoc;
struct CatalogRequest;

// What the commands need of any entry: the key that names it in its catalog file, the
// location it was read from and whether that location's file could be updated.
struct ImsEntryHead {
  CString key;
  LONG location = 0;
  LONG writable = 0;
};

// The view holds the collections of the list categories and the locations' writable flags
// (ImsCatalogEntries); the catalog loader fills them.
class CImsDetailView : public CView, public ImsCatalogEntries {
 public:
  CImsDetailView();
  ~CImsDetailView() override;

  // Used by the tree and the commands.
  void SetRequestedCategory(UINT category) { m_nRequestedCategory = category; }
  UINT GetCategory() const { return m_nCategory; }
  // The entry behind list row `row` (a DbdGenEntry, ..., DatabaseEntry as the current category
  // says); null for a negative row or outside the list categories.
  void* GetEntry(int row);
  // The same, typed: null unless `Entry` is the current category's entry type.
  template <class Entry>
  Entry* GetEntryAs(int row);
  // New entries go to location 1: allowed while no build runs and that location is writable.
  bool CanAddEntry();
  bool GetCellText(int entry, int column, CString& text, int* kind, IdeSortKey* sortKey);
  static BOOL GetColumnTextCallback(void* context, int entry, int column, CString* text, IdeSortKey* sortKey);
  // The sort keys of a number or date column, read from the entries without making texts.
  static BOOL GetSortKeysCallback(void* context, int column, int count, const LPARAM* entries, IdeSortKey* keys,
                                  BYTE* hasValue);
  // Names an entry by category, location and catalog key: a reload finds the rows again.
  static BOOL GetRowKeyCallback(void* context, int entry, CString* key);
  CIdeListCtrl& GetList() { return m_list; }
  bool IsShowingText() const { return m_bShowText != 0; }
  // The text drawn while the list is hidden.
  const CString& CurrentText() const;

  // Refills the collection of the current category from the catalog file of every location
  // of the document, location 1 first, and rebuilds m_locationWritable (CImsCatalogLoader).
  void LoadCategory();

  // Entry sheets (ImsDetailViewSheets.cpp): Add New Entry, and Properties or Copy Entry of
  // the selected rows, each in its property sheet; the list is reloaded afterwards.
  void AddNewEntry();
  void EditSelectedEntries(bool bCopy);
  // Properties of the IMS system record (the tree's root): allowed while no build runs and
  // the host's IMS service gives catalog access.
  bool CanEditSystemEntry() const;
  void EditSystemEntry();
  void OnAddNewEntry();
  void OnUpdateAddNewEntry(CCmdUI* pCmdUI);
  void OnProperties();
  void OnUpdateProperties(CCmdUI* pCmdUI);
  void OnCopyEntry();
  void OnUpdateCopyEntry(CCmdUI* pCmdUI);

  // Commands on the selected entries and their enable rules (ImsDetailViewCommands.cpp).
  // The command table, linked in front of CView's.
  static const MessageMap* CommandMessageMap();
  void OnDelete();
  void OnUpdateDelete(CCmdUI* pCmdUI);
  void OnReorganize();
  void OnUpdateReorganize(CCmdUI* pCmdUI);
  void OnShowEntryDetails();
  void OnDbdMap();
  void OnVerifyPsb();
  void OnZeroLoad();
  // Show Entry Details, DBD Map and Verify PSB Entry: enabled while no build runs.
  void OnUpdateNoBuild(CCmdUI* pCmdUI);
  // Shows a failed catalog request in words: the entry, what could not be done to it, the
  // location and the reason, then the routine's message.
  void ShowCatalogFailure(const CString& entry, const char* action, WORD location, DWORD status,
                          const CatalogRequest& request);
  // Whether the entry of `row` was read from a location whose file could be updated.
  bool IsEntryWritable(int row);
  // The head of the entry of `row` in the current category; false when there is none.
  bool GetEntryHead(int row, ImsEntryHead* head);

  // CView
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  void OnActivateView(bool activate, CView* activated, CView* deactivated) override;

  // Window messages and notifications.
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  void OnSetFocus(CWnd* old);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnDblClkList(NMHDR* header, LRESULT* result);
  void OnColumnClickList(NMHDR* header, LRESULT* result);
  void OnReloadList(NMHDR* header, LRESULT* result);
  void OnHostRefresh(NMHDR* header, LRESULT* result);
  LRESULT OnCommandHelp(WPARAM, LPARAM);
  LRESULT OnHelpHitTest(WPARAM, LPARAM);
  void OnNextPane();

  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCImsDetailView;
  const CRuntimeClass* GetRuntimeClass() const override;

  // Members, in the order the view keeps them (the collections and m_locationWritable come
  // from ImsCatalogEntries).
  CIdeListCtrl m_list;
  UINT m_nCategory = 0;
  UINT m_nRequestedCategory = 0;
  CMenu m_menuItemDbd;
  CMenu m_menuItemPsb;
  CMenu m_menuItemMfs;
  CMenu m_menuItemRest;
  CMenu m_menuNoItemGens;
  CMenu m_menuNoItemRest;
  CMenu m_menuItemPrinter;
  int m_dbdMapSettings[5] = {2, 2, 2, 2, 0};
  CString m_strNoView;
  CString m_strNoIms;
  CString m_strBuilding;
  BOOL m_bShowText = TRUE;

 private:
  void ClearColumns();
  void SelectCategory(UINT category);
  CString GetSettingsKey() const;
  void SaveColumnSettings();
  void RestoreColumnSettings();
  void FillList();
  // The key of a number or date cell; false when the cell has no value.
  static bool CellSortKey(const ImsColumnDesc& column, const ImsFieldValue& value, IdeSortKey* key);
  // The entries of a list category, their number, and the one at `index` (or null).
  int EntryCount(UINT category) const;
  void* EntryAt(UINT category, int index);
  CImsDoc* GetImsDoc() const;
  // The view's menu loaded from a menu resource.
  CMenu& MenuOf(UINT resource);
  bool IsBuildRunning() const;
  // The name and location of the first selected row's entry of type Entry; false when
  // there is no such row.
  template <class Entry>
  bool FirstSelected(CString* name, LONG* location);
  // Sends a command through the frame's routing (the active view first).
  void RouteCommand(UINT id);
};

template <class Entry>
Entry* CImsDetailView::GetEntryAs(int row) {
  return ImsCategoryTraits<Entry>::kCategory == m_nCategory ? static_cast<Entry*>(GetEntry(row)) : nullptr;
}


// The column table of a list category (null and 0 for others).
const ImsColumnDesc* ImsColumnTable(UINT category, int* count);

// The detail view of the open IMS Location's document, null while none is open.
CImsDetailView* ImsDetailView();
