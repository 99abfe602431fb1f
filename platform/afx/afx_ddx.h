// afx_ddx.h - dialog data exchange and validation: moving members to and from controls,
// with the framework's standard messages for input that does not fit.
//
// A dialog's DoDataExchange lists its exchanges in the order the person reads the fields;
// each validation follows the exchange of its control:
//
//   DDX_Text(pDX, 14991, m_strName);
//   DDV_MaxChars(pDX, m_strName, 8);
//   DDX_Text(pDX, 14990, m_nNumber);
//   DDV_MinMaxInt(pDX, m_nNumber, 1, 127);
//
// The first failure shows its message, puts the focus on the control (selecting an edit's
// text) and marks the exchange failed; every exchange after it does nothing.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_string.h"
#include "afx_wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

  // The control `id` of the dialog as the current one for the validations that follow;
  // null (and the exchange failed) when the dialog has no such control, or after a failure.
  CWnd* PrepareCtrl(UINT id);
  CWnd* PrepareEditCtrl(UINT id);
  // Shows `message` (when not null), moves the focus to the current control and stops the
  // exchange.
  void Fail(const char* message);
  bool Failed() const { return m_bFailed; }

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  UINT m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;

 private:
  bool m_bFailed = false;
};

// A decimal integer with optional blanks around it and an optional sign; false for
// anything else, an empty text or a value outside the range of int.
bool AfxParseInteger(const CString& text, long* value);

// Text of an edit, a combo box's edit field or any control.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// An integer in a control's text: "Please enter an integer." when it is not one.
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
// Loading sets the input limit of the current edit or combo box; saving refuses a longer
// text: "Please enter no more than N characters."
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count);
// "Please enter an integer between MIN and MAX."
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minValue, long maxValue);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue);

// A combo box's selected index (-1 none).
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
// A combo box's text: loading selects the first item that begins with the text (a box with
// an edit field shows the text itself when no item does).
void DDX_CBString(CDataExchange* pDX, int id, CString& value);
// The same, but loading selects only an item of exactly that text.
void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value);
// A check box: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// A radio group, given its first button: the index of the checked button, -1 when none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Binds a control object of the dialog to its control (once; later exchanges leave it).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
