// ImsView.cpp - the category tree of the location window: the categories under "IMS System",
// the selection that tells the detail list what to show, the tree's context menu, Tab.
// SPDX-License-Identifier: Apache-2.0
#include "ImsView.h"

#include "ImsDetailView.h"
#include "ImsDoc.h"
#include "QvImsFrg.h"
#include "resource.h"


const CRuntimeClass CImsView::classCImsView = MakeRuntimeClass<CImsView>("CImsView", &CView::classCView, true);
static RuntimeClassRegistration s_regImsView(&CImsView::classCImsView);
const CRuntimeClass* CImsView::GetRuntimeClass() const { return &classCImsView; }

const MessageMap* CImsView::GetMessageMap() const {
  static const MessageMap map(CView::ClassMessageMap(), {
      WmCreate(&CImsView::OnCreate),
      WmSize(&CImsView::OnSize),
      WmSetFocus(&CImsView::OnSetFocus),
      WmContextMenu(&CImsView::OnContextMenu),
      Notify(TVN_SELCHANGED, IDC_IMS_TREE, &CImsView::OnSelChangedTree),
      Command(ID_IMS_NEXT_PANE, &CImsView::OnNextPane),
      Command(ID_IMS_ADD_NEW, &CImsView::OnAddNew),
      UpdateCommand(ID_IMS_ADD_NEW, &CImsView::OnUpdateAddNew),
      Command(ID_IMS_ROOT_PROPERTIES, &CImsView::OnRootProperties),
      UpdateCommand(ID_IMS_ROOT_PROPERTIES, &CImsView::OnUpdateRootProperties),
  });
  return &map;
}

CImsView::CImsView() = default;

CImsView::~CImsView() = default;

CImsDetailView* CImsView::Detail() const {
  auto* doc = dynamic_cast<CImsDoc*>(GetDocument());
  return doc ? doc->DetailView() : nullptr;
}

int CImsView::OnCreate(CREATESTRUCT* cs) {
  CView::OnCreate(cs);
  m_imageList.Create(IDB_IMS_IMAGES, 16, 0, RGB(0, 128, 128));
  m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP |
                    TVS_SHOWSELALWAYS,
                CRect(0, 0, 0, 0), this, IDC_IMS_TREE);
  m_tree.SetImageList(&m_imageList, TVSIL_NORMAL);
  m_tree.ShowWindow(SW_SHOWNA);
  m_menu.LoadMenu(IDR_TREE_MENU);
  return 0;
}

void CImsView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_tree.IsCreated()) m_tree.MoveWindow(0, 0, cx, cy, true);
}

// The tree fills the view: the keyboard goes to the tree.
void CImsView::OnSetFocus(CWnd*) {
  if (m_tree.IsCreated()) m_tree.SetFocus();
}

void CImsView::OnInitialUpdate() {
  m_nTreeCategory = 0;
  CView::OnInitialUpdate();
}

void CImsView::OnDraw(CDC*) {}

void CImsView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
  CView::OnActivateView(activate, activated, deactivated);
  if (activate && activated == this) m_tree.SetFocus();
}

void CImsView::OnUpdate(CView*, LPARAM hint, CObject*) {
  if (!ImsFrg().ImsUsable()) {
    m_tree.DeleteAllItems();
    return;
  }
  if (hint != 0) return;
  m_tree.SelectItem(nullptr);
  m_tree.DeleteAllItems();
  m_hDbdGens = m_hPsbGens = m_hDbCatalog = nullptr;
  m_hMfsGens = m_hTransactions = m_hPrinters = nullptr;
  HTREEITEM root = m_tree.InsertItem("IMS System", 1, 2, TVI_ROOT, TVI_LAST);
  m_tree.SetItemData(root, IMS_CAT_SYSTEM);
  auto child = [&](const char* text, UINT category) {
    HTREEITEM item = m_tree.InsertItem(text, 3, 4, root, TVI_LAST);
    m_tree.SetItemData(item, category);
    if (static_cast<int>(category) == m_nTreeCategory) m_tree.SelectItem(item);
    return item;
  };
  m_hDbdGens = child("DBD Gens", IMS_CAT_DBD_GENS);
  m_hPsbGens = child("PSB Gens", IMS_CAT_PSB_GENS);
  m_hDbCatalog = child("DB Catalog", IMS_CAT_DATABASE);
  CWinApp* app = AfxGetApp();
  if (app && app->GetProfileInt("Ide", "IMS All Categories", 0) == 1) {
    m_hMfsGens = child("MFS Gens", IMS_CAT_MFS_GENS);
    m_hTransactions = child("Transactions", IMS_CAT_TRANSACTION);
    m_hPrinters = child("Printers/LTERMs", IMS_CAT_PRINTER);
  }
  m_tree.Expand(root, TVE_EXPAND);
}

void CImsView::OnSelChangedTree(NMHDR*, LRESULT* result) {
  *result = 0;
  CQvImsFrg& frg = ImsFrg();
  if (!frg.ImsUsable()) return;
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  UINT category = static_cast<UINT>(m_tree.GetItemData(item));
  if (frg.BuildService() && frg.BuildService()->IsBuilding() && category != IMS_CAT_SYSTEM) {
    // While the host builds, the list shows the build text: back to the root.
    m_tree.SelectItem(m_tree.GetRootItem());
    category = IMS_CAT_SYSTEM;
  }
  m_nTreeCategory = static_cast<int>(category);
  CategoryChoice choice(category);
  if (CDocument* doc = GetDocument()) doc->UpdateAllViews(this, kHintCategoryChosen, &choice);
}

namespace {
// The menu text with its "%s" replaced by `name`.
CString FormatItemText(const CString& format, const char* name) {
  std::string s = format.str();
  std::size_t at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, name);
  return CString(s);
}
}  // namespace

void CImsView::OnContextMenu(CWnd*, CPoint point) {
  if (point.x == -1 && point.y == -1) {
    CRect rect;
    GetWindowRect(&rect);
    point = rect.TopLeft();
  } else {
    CPoint client = point;
    m_tree.ScreenToClient(&client);
    UINT flags = 0;
    if (HTREEITEM item = m_tree.HitTest(client, &flags)) m_tree.SelectItem(item);
  }
  // The category's popup; those with a name offer "Add New <name>...".
  const ImsCategory* row = FindImsCategory(static_cast<UINT>(m_nTreeCategory));
  const char* name = row ? row->entryName : nullptr;
  int popupIndex = row ? row->treePopup : -1;
  if (CMenu* popup = popupIndex >= 0 ? m_menu.GetSubMenu(popupIndex) : nullptr) {
    CString format;
    if (name) {
      popup->GetMenuString(ID_IMS_ADD_NEW, format, MF_BYCOMMAND);
      popup->ModifyMenu(ID_IMS_ADD_NEW, MF_BYCOMMAND | MF_STRING, ID_IMS_ADD_NEW, FormatItemText(format, name));
    }
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetParentFrame());
    if (name) popup->ModifyMenu(ID_IMS_ADD_NEW, MF_BYCOMMAND | MF_STRING, ID_IMS_ADD_NEW, format);
  }
  Default();
}

void CImsView::OnNextPane() {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(Detail());
}

void CImsView::OnAddNew() {
  if (CImsDetailView* detail = Detail()) detail->SendMessage(WM_COMMAND, MAKEWPARAM(ID_IMS_ADD_NEW, 0), 0);
}

void CImsView::OnUpdateAddNew(CCmdUI* cmdUI) {
  CImsDetailView* detail = Detail();
  cmdUI->Enable(detail && detail->CanAddEntry());
}

void CImsView::OnRootProperties() {
  if (CImsDetailView* detail = Detail()) detail->EditSystemEntry();
}

void CImsView::OnUpdateRootProperties(CCmdUI* cmdUI) {
  CImsDetailView* detail = Detail();
  cmdUI->Enable(detail && detail->CanEditSystemEntry());
}
