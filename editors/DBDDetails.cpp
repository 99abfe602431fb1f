// DBDDetails.cpp - the segments of a generated DBD: the load from the DBD gens file, the
// list fill, and the "DBD Gen Details" page on template 665 with its Edit menu.
// SPDX-License-Identifier: Apache-2.0
#include "DBDDetails.h"

#include <algorithm>
#include <cstring>

#include "GenObjectRecords.h"
#include "QvImsFrg.h"
#include "ide_app.h"
#include "resource.h"

namespace {
struct SegmentColumn {
  const char* title;
  int width;
  int format;
};
const SegmentColumn kSegmentColumns[8] = {
    {"Seg Name", 80, LVCFMT_LEFT}, {"Seg Lvl", 50, LVCFMT_RIGHT},   {"Seg No", 50, LVCFMT_RIGHT},
    {"Parent", 80, LVCFMT_LEFT},   {"Seg Length", 70, LVCFMT_RIGHT}, {"Key Name", 80, LVCFMT_LEFT},
    {"Start", 35, LVCFMT_RIGHT},   {"Length", 45, LVCFMT_RIGHT},
};

void SetNumber(CListCtrl* list, int row, int column, LONG value) {
  if (value == -1) return;
  CString text;
  text.Format("%ld", static_cast<long>(value));
  list->SetItemText(row, column, text);
}

// One operand as DBDGEN writes it; a list of more than one value in parentheses.
void AddOperand(CString* text, const char* keyword, const CString& value) {
  if (value.IsEmpty()) return;
  if (!text->IsEmpty()) *text += ",";
  *text += keyword;
  *text += "=";
  *text += value.Find(',') >= 0 ? "(" + value + ")" : value;
}

CString Join(const CString& a, const CString& b) { return b.IsEmpty() ? a : a + "," + b; }

CString Field(const char* r, catalog_schema::Field field) {
  return TrimmedField(r + field.offset, static_cast<int>(field.width));
}

// The LCHILD, XDFLD or logical relationship record `r` in DBDGEN's own words (IBM, DBDGEN:
// LCHILD, XDFLD and SEGM PARENT=/SOURCE=/RULES= operands), so the page shows what the source
// said; `parent` is the segment's physical parent.
CString RelationText(const char* r, const CString& parent) {
  namespace s = catalog_schema;
  CString text;
  switch (r[s::dbd_object::kKind.offset]) {
    case s::dbd_object::kLchild:
      AddOperand(&text, "NAME", Join(Field(r, s::dbd_lchild::kChild), Field(r, s::dbd_lchild::kChildDbd)));
      AddOperand(&text, "PTR", Field(r, s::dbd_lchild::kPointer));
      AddOperand(&text, "PAIR", Field(r, s::dbd_lchild::kPair));
      AddOperand(&text, "INDEX", Field(r, s::dbd_lchild::kIndex));
      AddOperand(&text, "RULES", Field(r, s::dbd_lchild::kRules));
      return "LCHILD " + text;
    case s::dbd_object::kXdfld:
      AddOperand(&text, "NAME", Field(r, s::dbd_xdfld::kFieldName));
      // SEGMENT= only when it names a segment other than the target, as a source would.
      if (Field(r, s::dbd_xdfld::kSource).str() != Field(r, s::dbd_xdfld::kSegmentName).str())
        AddOperand(&text, "SEGMENT", Field(r, s::dbd_xdfld::kSource));
      AddOperand(&text, "SRCH", Field(r, s::dbd_xdfld::kSearch));
      AddOperand(&text, "SUBSEQ", Field(r, s::dbd_xdfld::kSubseq));
      AddOperand(&text, "DDATA", Field(r, s::dbd_xdfld::kDdata));
      AddOperand(&text, "NULLVAL", Field(r, s::dbd_xdfld::kNullval));
      return "XDFLD " + text;
    case s::dbd_object::kRelation: {
      CString physical = parent;
      if (!Field(r, s::dbd_relation::kParentPointer).IsEmpty()) physical += "," + Field(r, s::dbd_relation::kParentPointer);
      if (!Field(r, s::dbd_relation::kLogicalParent).IsEmpty()) {
        CString logical = Field(r, s::dbd_relation::kLogicalParent) + "," +
                          (r[s::dbd_relation::kLogicalKey.offset] == 'V' ? "VIRTUAL" : "PHYSICAL") + "," +
                          Field(r, s::dbd_relation::kLogicalParentDbd);
        AddOperand(&text, "PARENT", "(" + physical + "),(" + logical + ")");
      } else if (physical != parent) {
        AddOperand(&text, "PARENT", "(" + physical + ")");
      }
      CString source;
      const s::Field sources[2][3] = {{s::dbd_relation::kSource1, s::dbd_relation::kSource1Data, s::dbd_relation::kSource1Dbd},
                                      {s::dbd_relation::kSource2, s::dbd_relation::kSource2Data, s::dbd_relation::kSource2Dbd}};
      for (const auto& one : sources) {
        if (Field(r, one[0]).IsEmpty()) continue;
        if (!source.IsEmpty()) source += ",";
        source += "(" + Field(r, one[0]) + "," + (r[one[1].offset] == 'K' ? "KEY" : "DATA") + "," + Field(r, one[2]) + ")";
      }
      AddOperand(&text, "SOURCE", source);
      const CString twins = Field(r, s::dbd_relation::kTwinRule);
      AddOperand(&text, "RULES", twins.IsEmpty() ? Field(r, s::dbd_relation::kRules) : Field(r, s::dbd_relation::kRules) + "," + twins);
      return "SEGM " + text;
    }
    default: return CString();
  }
}

bool IsBuildRunning() {
  HostBuildService* build = ImsFrg().BuildService();
  return build && build->IsBuilding() != 0;
}
}  // namespace

CString BaseNameOf(const char* fileName) {
  CString name(fileName ? fileName : "");
  int cut = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
  if (cut >= 0) name = name.Mid(cut + 1);
  int dot = name.ReverseFind('.');
  if (dot >= 0) name = name.Left(dot);
  return name;
}

CString DbdDocumentName(const CString& dbdName) { return CString("DBD ") + dbdName + ".VoVIZUZ"; }

void LoadDbdSegments(const CString& name, WORD location, DbdGenArray* rows) {
  rows->RemoveAll();
  ForEachObjectRecord(IMS_CAT_DBD_GENS, name, location, [&](const char* r) {
    const char kind = r[catalog_schema::dbd_object::kKind.offset];
    if (kind != catalog_schema::dbd_object::kSegment) {
      // An index or logical relationship record goes to the row of the segment it belongs to.
      const CString segment = Field(r, catalog_schema::dbd_lchild::kSegmentName);
      for (int i = rows->GetSize() - 1; i >= 0; --i) {
        DbdGenEntry& row = (*rows)[i];
        if (row.m_strSegmentName.str() != segment.str()) continue;
        const CString text = RelationText(r, CString(row.m_strParent.str().c_str()));
        if (!text.IsEmpty()) row.m_strRelations += (row.m_strRelations.IsEmpty() ? "" : "; ") + text;
        break;
      }
      return;
    }
    DbdGenEntry row;
    row.m_strName = TrimmedField(r + DbdSegmentRecord::Name, 8);
    row.m_nLocation = location;
    row.m_strSegmentName = TrimmedField(r + DbdSegmentRecord::SegmentName, 8);
    row.m_nSegmentNumber = ParseFixedInt(r + DbdSegmentRecord::SegmentNumber, 3);
    row.m_nSegmentLevel = ParseFixedInt(r + DbdSegmentRecord::SegmentLevel, 2);
    row.m_strParent = TrimmedField(r + DbdSegmentRecord::Parent, 8);
    row.m_nSegmentLength = ParseFixedInt(r + DbdSegmentRecord::SegmentLength, 5);
    row.m_strKeyName = TrimmedField(r + DbdSegmentRecord::KeyName, 8);
    row.m_nKeyLength = ParseFixedInt(r + DbdSegmentRecord::KeyLength, 5);
    row.m_nKeyStart = ParseFixedInt(r + DbdSegmentRecord::KeyStart, 5);
    rows->Add(row);
  });
}


void SetUpDbdSegmentColumns(CListCtrl* list) {
  for (int i = 0; i < 8; ++i)
    list->InsertColumn(i, kSegmentColumns[i].title, kSegmentColumns[i].format, kSegmentColumns[i].width, i);
}

void FillDbdSegmentList(CListCtrl* list, const DbdGenArray& rows) {
  // The relationships get a column only in a DBD that has some.
  bool relations = false;
  for (int i = 0; i < rows.GetSize(); ++i) relations = relations || !rows[i].m_strRelations.IsEmpty();
  if (relations) list->InsertColumn(8, "Relationships", LVCFMT_LEFT, 300, 8);
  for (int i = 0; i < rows.GetSize(); ++i) {
    const DbdGenEntry& row = rows[i];
    list->InsertItem(LVIF_PARAM, i, nullptr, 0, 0, 0, i);
    list->SetItemText(i, 0, row.m_strSegmentName);
    SetNumber(list, i, 1, row.m_nSegmentLevel);
    SetNumber(list, i, 2, row.m_nSegmentNumber);
    list->SetItemText(i, 3, row.m_strParent);
    SetNumber(list, i, 4, row.m_nSegmentLength);
    list->SetItemText(i, 5, row.m_strKeyName);
    SetNumber(list, i, 6, row.m_nKeyStart);
    SetNumber(list, i, 7, row.m_nKeyLength);
    if (relations) list->SetItemText(i, 8, row.m_strRelations);
  }
}

// ---- the page ----

const CRuntimeClass CDBDDetails::classCDBDDetails =
    MakeRuntimeClass<CDBDDetails>("CDBDDetails", &CWnd::classCWnd, true);
static RuntimeClassRegistration s_regDbdDetails(&CDBDDetails::classCDBDDetails);
const CRuntimeClass* CDBDDetails::GetRuntimeClass() const { return &classCDBDDetails; }

const MessageMap* CDBDDetails::GetMessageMap() const {
  static const MessageMap map(CIdePropertyPage::ClassMessageMap(), {
      WmContextMenu(&CDBDDetails::OnContextMenu),
      Command(ID_IMS_EDIT_OBJECT, &CDBDDetails::OnEditObject),
      UpdateCommand(ID_IMS_EDIT_OBJECT, &CDBDDetails::OnUpdateEditObject),
  });
  return &map;
}

CDBDDetails::CDBDDetails() : CIdePropertyPage(IDD_DBD_DETAILS_PAGE) {}

CDBDDetails::CDBDDetails(const char* fileName, const char*)
    : CIdePropertyPage(IDD_DBD_DETAILS_PAGE), m_strDbdName(BaseNameOf(fileName)) {}

AfxModule* CDBDDetails::GetResourceModule() const { return ImsModule(); }

BOOL CDBDDetails::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  m_pList = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_DBD_DETAILS_LIST));
  if (!m_pList) return TRUE;
  SetUpDbdSegmentColumns(m_pList);
  m_pList->DeleteAllItems();
  LoadDbdSegments(m_strDbdName, m_nLocation, &m_rows);
  FillDbdSegmentList(m_pList, m_rows);
  return TRUE;
}

void CDBDDetails::OnContextMenu(CWnd* window, CPoint point) {
  if (!ImsFrg().ImsService() || !m_pList || window != m_pList || m_pList->GetSelectedCount() == 0) return;
  if (point.x == -1 && point.y == -1) {
    CRect rect;
    GetWindowRect(&rect);
    point = rect.TopLeft();
  }
  m_menu.DestroyMenu();
  if (!m_menu.LoadMenu(IDR_DETAILS_MENU)) return;
  CMenu* popup = m_menu.GetSubMenu(0);
  if (!popup) return;
  CString format, text;
  format.LoadString(IDS_EDIT_DBD);
  text.Format(format, m_strDbdName.c_str());
  popup->ModifyMenu(ID_IMS_EDIT_OBJECT, MF_BYCOMMAND | MF_STRING, ID_IMS_EDIT_OBJECT, text);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDBDDetails::OnEditObject() {
  if (!m_pList || m_pList->GetSelectedCount() == 0) return;
  HostImsService* ims = ImsFrg().ImsService();
  if (ims && ims->QueryStatus() < 0) return;
  if (CIdeApp* app = IdeGetApp()) app->OpenDocument(DbdDocumentName(m_strDbdName));
  if (CPropertySheet* sheet = GetSheet()) sheet->EndDialog(IDOK);
}

void CDBDDetails::OnUpdateEditObject(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsBuildRunning()); }
