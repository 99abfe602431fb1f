// afx_ddx.cpp - data exchange and validation with the standard messages.
// SPDX-License-Identifier: Apache-2.0
#include "afx_ddx.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "afx_ctrl_button.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_frontend.h"

CWnd* CDataExchange::PrepareCtrl(UINT id) {
  if (m_bFailed || !m_pDlgWnd) return nullptr;
  CWnd* control = m_pDlgWnd->GetDlgItem(id);
  m_idLastControl = id;
  m_bEditLastControl = FALSE;
  if (!control) {
    CString message;
    message.Format("The window has no control %u to exchange data with.", id);
    Fail(message);
  }
  return control;
}

CWnd* CDataExchange::PrepareEditCtrl(UINT id) {
  CWnd* control = PrepareCtrl(id);
  if (control) m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail(const char* message) {
  if (m_bFailed) return;
  m_bFailed = true;
  if (message) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  CWnd* control = m_pDlgWnd && m_idLastControl ? m_pDlgWnd->GetDlgItem(m_idLastControl) : nullptr;
  if (!control || !control->IsWindowEnabled()) return;
  control->SetFocus();
  if (auto* edit = dynamic_cast<CEdit*>(control)) edit->SetSel(0, -1);
  else if (auto* combo = dynamic_cast<CComboBox*>(control)) combo->SetEditSel(0, -1);
}

bool AfxParseInteger(const CString& text, long* value) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    v = v * 10 + (*p++ - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return false;
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<long>(v);
  return true;
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  CWnd* control = pDX->PrepareEditCtrl(static_cast<UINT>(id));
  if (!control) return;
  if (pDX->m_bSaveAndValidate) value = control->GetWindowTextValue();
  else control->SetWindowText(value);
}

namespace {
bool ExchangeInteger(CDataExchange* pDX, int id, long* value) {
  CWnd* control = pDX->PrepareEditCtrl(static_cast<UINT>(id));
  if (!control) return false;
  if (!pDX->m_bSaveAndValidate) {
    CString text;
    text.Format("%ld", *value);
    control->SetWindowText(text);
    return true;
  }
  if (!AfxParseInteger(control->GetWindowTextValue(), value)) {
    pDX->Fail("Please enter an integer.");
    return false;
  }
  return true;
}
}  // namespace

void DDX_Text(CDataExchange* pDX, int id, int& value) {
  long v = value;
  if (ExchangeInteger(pDX, id, &v) && pDX->m_bSaveAndValidate) value = static_cast<int>(v);
}

void DDX_Text(CDataExchange* pDX, int id, long& value) { ExchangeInteger(pDX, id, &value); }

void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
  long v = static_cast<long>(value);
  if (!ExchangeInteger(pDX, id, &v) || !pDX->m_bSaveAndValidate) return;
  if (v < 0) {
    pDX->Fail("Please enter a positive integer.");
    return;
  }
  value = static_cast<UINT>(v);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count) {
  if (pDX->Failed()) return;
  CWnd* control = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl) : nullptr;
  if (!pDX->m_bSaveAndValidate) {
    // The person cannot type more than fits.
    if (auto* edit = dynamic_cast<CEdit*>(control)) edit->SetLimitText(count);
    else if (auto* combo = dynamic_cast<CComboBox*>(control)) combo->LimitText(count);
    return;
  }
  if (value.GetLength() > count) {
    CString message;
    if (count == 1) message = "Please enter no more than 1 character.";
    else message.Format("Please enter no more than %d characters.", count);
    pDX->Fail(message);
  }
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minValue, long maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  if (value < minValue || value > maxValue) {
    CString message;
    message.Format("Please enter an integer between %ld and %ld.", minValue, maxValue);
    pDX->Fail(message);
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue) {
  DDV_MinMaxLong(pDX, value, minValue, maxValue);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  if (value < minValue || value > maxValue) {
    CString message;
    message.Format("Please enter an integer between %u and %u.", minValue, maxValue);
    pDX->Fail(message);
  }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  auto* combo = dynamic_cast<CComboBox*>(pDX->PrepareCtrl(static_cast<UINT>(id)));
  if (!combo) return;
  if (pDX->m_bSaveAndValidate) index = combo->GetCurSel();
  else combo->SetCurSel(index);
}

namespace {
void ExchangeComboString(CDataExchange* pDX, int id, CString& value, bool exact) {
  CWnd* control = pDX->PrepareEditCtrl(static_cast<UINT>(id));
  auto* combo = dynamic_cast<CComboBox*>(control);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    value = control->GetWindowTextValue();
    return;
  }
  if (!combo) {
    control->SetWindowText(value);
    return;
  }
  int index = exact ? combo->FindStringExact(-1, value) : combo->FindString(-1, value);
  if (index != CB_ERR) combo->SetCurSel(index);
  else if (combo->HasEdit()) combo->SetWindowText(value);
  else combo->SetCurSel(-1);
}
}  // namespace

void DDX_CBString(CDataExchange* pDX, int id, CString& value) { ExchangeComboString(pDX, id, value, false); }
void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value) { ExchangeComboString(pDX, id, value, true); }

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  auto* button = dynamic_cast<CButton*>(pDX->PrepareCtrl(static_cast<UINT>(id)));
  if (!button) return;
  if (pDX->m_bSaveAndValidate) value = button->GetCheck();
  else button->SetCheck(value);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
  auto* first = dynamic_cast<CButton*>(pDX->PrepareCtrl(static_cast<UINT>(id)));
  if (!first) return;
  std::vector<CButton*> group = first->RadioGroup();
  // The group as seen from its first button onwards.
  while (!group.empty() && group.front() != first) group.erase(group.begin());
  if (pDX->m_bSaveAndValidate) {
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i]->GetCheck() == BST_CHECKED) {
        value = static_cast<int>(i);
        break;
      }
    return;
  }
  for (std::size_t i = 0; i < group.size(); ++i)
    group[i]->SetCheck(static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (pDX->Failed() || !pDX->m_pDlgWnd) return;
  if (control.IsCreated() && control.GetParent() == pDX->m_pDlgWnd && control.GetDlgCtrlID() == static_cast<UINT>(id))
    return;
  if (!pDX->PrepareCtrl(static_cast<UINT>(id))) return;
  if (!control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd)) pDX->Fail("A control could not be bound.");
}
