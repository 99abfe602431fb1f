// afx_ctrl_button.h - CButton: push buttons, the default button, check boxes, radio buttons
// and group boxes of dialogs, with their check state kept in the model.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "afx_wnd.h"

enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

class CButton : public CWnd {
 public:
  bool IsPushButton() const { return m_strKind == "button" || m_strKind == "defbutton"; }
  bool IsCheckBox() const { return m_strKind == "checkbox"; }
  bool IsRadio() const { return m_strKind == "radio"; }
  // Check boxes and radio buttons toggle themselves when clicked unless the template marks
  // them "manual" (the dialog's handler then sets the state).
  bool IsAutomatic() const { return (IsCheckBox() || IsRadio()) && !HasStyleWord("manual"); }

  int GetCheck() const { return m_nCheck; }
  void SetCheck(int check);

  // What a click does to the button's own state (toggle, or select within the radio group);
  // the dialog calls it when the click reaches it, before its handlers run.
  void ApplyAutoClick();
  // A person's click: the button's parent gets BN_CLICKED.
  void Click() { CommandParent(BN_CLICKED); }

  // The radio buttons of this button's group, in tab order: from the one that starts the
  // group (WS_GROUP) through the last radio button before the next group.
  std::vector<CButton*> RadioGroup();

  void InitFromTemplate(const DialogControlTemplate& item) override;
  void AdoptControlState(CWnd& from) override;
  CString DescribeState() const override;

 private:
  int m_nCheck = BST_UNCHECKED;
};
