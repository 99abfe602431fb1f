// PSBDetails.cpp - the PCBs of a generated PSB: the load from the PSB gens file, the
// grouping of a database PCB's sensitive segments, the list fill, the Edit menu, and the
// "PSB Gen Details" page on template 666.
// SPDX-License-Identifier: Apache-2.0
#include "PSBDetails.h"

#include <cstring>

#include "DBDDetails.h"
#include "GenObjectRecords.h"
#include "QvImsFrg.h"
#include "ide_app.h"
#include "resource.h"

namespace {
struct PcbColumn {
  const char* title;
  int width;
  int format;
};
const PcbColumn kPcbColumns[] = {
    {"PCB Name", 80, LVCFMT_LEFT}, {"PCB No", 60, LVCFMT_RIGHT}, {"Type", 50, LVCFMT_LEFT},
    {"DBD", 80, LVCFMT_LEFT},      {"KeyLen", 60, LVCFMT_RIGHT}, {"Opts", 60, LVCFMT_LEFT},
    {"Proc Seq", 80, LVCFMT_LEFT}, {"Sen Seg", 80, LVCFMT_LEFT}, {"Parent", 80, LVCFMT_LEFT},
};

// A PCB's kind as the list shows it: DB, TP or GSAM (IBM, PSBGEN: PCB TYPE=DB, TP, GSAM).
const char* PcbTypeText(char kind) {
  switch (kind) {
    case catalog_schema::psb_pcb::kDatabase: return "DB";
    case catalog_schema::psb_pcb::kGsam: return "GSAM";
    default: return "TP";
  }
}

void SetNumber(CListCtrl* list, int row, int column, LONG value) {
  if (value == kPsbBlankNumber) return;
  CString text;
  text.Format("%ld", static_cast<long>(value));
  list->SetItemText(row, column, text);
}

// A SENFLD record onto the row of its PCB's sensitive segment, as PSBGEN writes it (IBM,
// PSBGEN: SENFLD NAME=, START=, REPL=YES|NO, YES the default).
void AddSensitiveField(const char* r, PsbGenArray* rows) {
  namespace s = catalog_schema;
  const LONG pcb = ParseFixedInt(r + s::psb_senfld::kNumber.offset, 5);
  const CString segment = TrimmedField(r + s::psb_senfld::kSenseg.offset, 8);
  for (int i = rows->GetSize() - 1; i >= 0; --i) {
    PsbGenEntry& row = (*rows)[i];
    if (row.m_nPcbNumber != pcb || row.m_strSensitiveSegment.str() != segment.str()) continue;
    CString text;
    text.Format("%s START=%ld", TrimmedField(r + s::psb_senfld::kFieldName.offset, 8).c_str(),
                static_cast<long>(ParseFixedInt(r + s::psb_senfld::kStart.offset, 5)));
    if (r[s::psb_senfld::kReplace.offset] == 'N') text += " REPL=NO";
    row.m_strSensitiveFields += (row.m_strSensitiveFields.IsEmpty() ? "" : ", ") + text;
    return;
  }
}

bool IsBuildRunning() {
  HostBuildService* build = ImsFrg().BuildService();
  return build && build->IsBuilding() != 0;
}
}  // namespace

void LoadPsbPcbs(const CString& name, WORD location, PsbGenArray* rows) {
  rows->RemoveAll();
  ForEachObjectRecord(IMS_CAT_PSB_GENS, name, location, [&](const char* r) {
    if (r[catalog_schema::dbd_object::kKind.offset] == catalog_schema::dbd_object::kSenfld) {
      AddSensitiveField(r, rows);
      return;
    }
    PsbGenEntry row;
    row.m_strName = TrimmedField(r + PsbPcbRecord::Name, 8);
    row.m_nLocation = location;
    row.m_strPcbName = TrimmedField(r + PsbPcbRecord::PcbName, 8);
    row.m_nPcbNumber = ParseFixedInt(r + PsbPcbRecord::PcbNumber, 5);
    row.m_strPcbType = PcbTypeText(r[PsbPcbRecord::Kind]);
    // A terminal PCB's target is its LTERM, not a DBD.
    if (r[PsbPcbRecord::Kind] != catalog_schema::psb_pcb::kTerminal) row.m_strDbd = TrimmedField(r + PsbPcbRecord::Target, 8);
    if (r[PsbPcbRecord::Kind] == 'D') {
      row.m_nKeyLength = ParseFixedInt(r + PsbPcbRecord::KeyLength, 5);
      row.m_strProcOptions = TrimmedField(r + PsbPcbRecord::ProcessingOptions, 4);
      row.m_strProcSequence = TrimmedField(r + PsbPcbRecord::ProcessingSequence, 8);
      // PROCSEQD (a DEDB's secondary index) stands where PROCSEQ would, marked so.
      const CString procseqd = TrimmedField(r + catalog_schema::psb_pcb::kProcseqd.offset, 8);
      if (row.m_strProcSequence.IsEmpty() && !procseqd.IsEmpty()) row.m_strProcSequence = procseqd + " (D)";
      row.m_strSensitiveSegment = TrimmedField(r + PsbPcbRecord::SensitiveSegment, 8);
      row.m_strParent = TrimmedField(r + PsbPcbRecord::SensitiveParent, 8);
      row.m_bDatabasePcb = 1;
    } else {
      row.m_nKeyLength = kPsbBlankNumber;
      row.m_bDatabasePcb = 0;
    }
    rows->Add(row);
  });
}


void GroupPsbPcbs(PsbGenArray* rows) {
  int count = rows->GetSize();
  for (int i = 1; i < count;) {
    LONG number = (*rows)[i - 1].m_nPcbNumber;
    if ((*rows)[i].m_nPcbNumber != number) {
      ++i;
      continue;
    }
    for (; i < count && (*rows)[i].m_nPcbNumber == number; ++i) {
      PsbGenEntry& row = (*rows)[i];
      row.m_strPcbName.Empty();
      row.m_strPcbType.Empty();
      row.m_strDbd.Empty();
      row.m_nPcbNumber = kPsbBlankNumber;
      row.m_nKeyLength = kPsbBlankNumber;
    }
  }
}

void SetUpPsbPcbColumns(CListCtrl* list) {
  int i = 0;
  for (const PcbColumn& c : kPcbColumns) {
    list->InsertColumn(i, c.title, c.format, c.width, i);
    ++i;
  }
}

void FillPsbPcbList(CListCtrl* list, const PsbGenArray& rows) {
  // Field-level sensitivity gets a column only in a PSB that has some.
  bool fields = false;
  for (int i = 0; i < rows.GetSize(); ++i) fields = fields || !rows[i].m_strSensitiveFields.IsEmpty();
  if (fields) list->InsertColumn(9, "Sen Fields", LVCFMT_LEFT, 200, 9);
  for (int i = 0; i < rows.GetSize(); ++i) {
    const PsbGenEntry& row = rows[i];
    list->InsertItem(LVIF_PARAM, i, nullptr, 0, 0, 0, i);
    list->SetItemText(i, 0, row.m_strPcbName);
    SetNumber(list, i, 1, row.m_nPcbNumber);
    list->SetItemText(i, 2, row.m_strPcbType);
    list->SetItemText(i, 3, row.m_strDbd);
    SetNumber(list, i, 4, row.m_nKeyLength);
    list->SetItemText(i, 5, row.m_strProcOptions);
    list->SetItemText(i, 6, row.m_strProcSequence);
    list->SetItemText(i, 7, row.m_strSensitiveSegment);
    list->SetItemText(i, 8, row.m_strParent);
    if (fields) list->SetItemText(i, 9, row.m_strSensitiveFields);
  }
}

int PsbRunStart(const PsbGenArray& rows, int row) {
  while (row > 0 && rows[row].m_nPcbNumber == kPsbBlankNumber) --row;
  return row;
}

int FirstSelectedDatabasePcb(CListCtrl* list, const PsbGenArray& rows) {
  if (!list) return -1;
  int row = list->GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return -1;
  int index = static_cast<int>(list->GetItemData(row));
  if (index < 0 || index >= rows.GetSize() || !rows[index].m_bDatabasePcb) return -1;
  return index;
}

CString PsbDocumentName(const CString& psbName, LONG pcbNumber) {
  CString name;
  name.Format("PSB %s %ld.VoVIZUZ", psbName.c_str(), static_cast<long>(pcbNumber));
  return name;
}

void UpdatePsbEditCommand(CCmdUI* pCmdUI, CListCtrl* list, const PsbGenArray& rows) {
  // The item of a row that is no database PCB stays grayed: it opens nothing.
  pCmdUI->Enable(!IsBuildRunning() && FirstSelectedDatabasePcb(list, rows) >= 0);
}

void PsbPcbView::ShowMenu(CWnd* owner, CWnd* window, CPoint point, bool usePcbString) {
  if (!ImsFrg().ImsService() || !list || window != list || list->GetSelectedCount() == 0) return;
  bool enable = !IsBuildRunning();
  if (point.x == -1 && point.y == -1) {
    CRect rect;
    owner->GetWindowRect(&rect);
    point = rect.TopLeft();
  }
  int pcb = FirstSelectedDatabasePcb(list, *rows);
  CString text;
  if (pcb >= 0) {
    CString number;
    number.Format("%ld", static_cast<long>((*rows)[PsbRunStart(*rows, pcb)].m_nPcbNumber));
    if (usePcbString) {
      CString format;
      format.LoadString(IDS_EDIT_PCB);
      text.Format(format, number.c_str(), psbName->c_str());
    } else {
      text = CString("&Edit PCB #") + number + " from PSB " + *psbName;
    }
  }
  menu->DestroyMenu();
  if (!menu->LoadMenu(IDR_DETAILS_MENU)) return;
  CMenu* popup = menu->GetSubMenu(0);
  if (!popup) return;
  if (pcb >= 0) {
    popup->ModifyMenu(ID_IMS_EDIT_OBJECT, MF_BYCOMMAND | MF_STRING, ID_IMS_EDIT_OBJECT, text);
    if (!enable) popup->EnableMenuItem(ID_IMS_EDIT_OBJECT, MF_BYCOMMAND | MF_GRAYED);
  } else {
    popup->EnableMenuItem(ID_IMS_EDIT_OBJECT, MF_BYCOMMAND | MF_GRAYED);
  }
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, owner);
}

bool PsbPcbView::OpenSelectedPcb(bool requireService, bool* applied) {
  *applied = false;
  int pcb = FirstSelectedDatabasePcb(list, *rows);
  if (pcb < 0) return false;
  HostImsService* ims = ImsFrg().ImsService();
  if ((requireService && !ims) || (ims && ims->QueryStatus() < 0)) return false;
  *applied = true;
  CIdeApp* app = IdeGetApp();
  return app && app->OpenDocument(PsbDocumentName(*psbName, (*rows)[PsbRunStart(*rows, pcb)].m_nPcbNumber));
}

// ---- the page ----

const CRuntimeClass CPSBDetails::classCPSBDetails =
    MakeRuntimeClass<CPSBDetails>("CPSBDetails", &CWnd::classCWnd, true);
static RuntimeClassRegistration s_regPsbDetails(&CPSBDetails::classCPSBDetails);
const CRuntimeClass* CPSBDetails::GetRuntimeClass() const { return &classCPSBDetails; }

const MessageMap* CPSBDetails::GetMessageMap() const {
  static const MessageMap map(CIdePropertyPage::ClassMessageMap(), {
      WmContextMenu(&CPSBDetails::OnContextMenu),
      Command(ID_IMS_EDIT_OBJECT, &CPSBDetails::OnEditObject),
      UpdateCommand(ID_IMS_EDIT_OBJECT, &CPSBDetails::OnUpdateEditObject),
      Notify(NM_DBLCLK, IDC_PSB_DETAILS_LIST, &CPSBDetails::OnDblClkList),
  });
  return &map;
}

CPSBDetails::CPSBDetails() : CIdePropertyPage(IDD_PSB_DETAILS_PAGE) {}

CPSBDetails::CPSBDetails(const char* fileName, const char*)
    : CIdePropertyPage(IDD_PSB_DETAILS_PAGE), m_strPsbName(BaseNameOf(fileName)) {}

AfxModule* CPSBDetails::GetResourceModule() const { return ImsModule(); }

BOOL CPSBDetails::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  m_pList = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_PSB_DETAILS_LIST));
  if (!m_pList) return TRUE;
  m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  SetUpPsbPcbColumns(m_pList);
  m_pList->DeleteAllItems();
  LoadPsbPcbs(m_strPsbName, m_nLocation, &m_rows);
  GroupPsbPcbs(&m_rows);
  FillPsbPcbList(m_pList, m_rows);
  return TRUE;
}

void CPSBDetails::OnContextMenu(CWnd* window, CPoint point) { View().ShowMenu(this, window, point, true); }

void CPSBDetails::OnEditObject() {
  bool applied = false;
  View().OpenSelectedPcb(false, &applied);
  if (applied && GetSheet()) GetSheet()->EndDialog(IDOK);
}

void CPSBDetails::OnUpdateEditObject(CCmdUI* pCmdUI) { UpdatePsbEditCommand(pCmdUI, m_pList, m_rows); }

void CPSBDetails::OnDblClkList(NMHDR*, LRESULT* result) {
  *result = 0;
  if (IsBuildRunning()) return;
  bool applied = false;
  if (View().OpenSelectedPcb(true, &applied) && GetSheet()) GetSheet()->EndDialog(IDOK);
}
