// afx_ctrl_spin.h - CSpinButtonCtrl: an up-down control with its range, position and buddy
// (the control whose number it steps).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_wnd.h"

// Up-down notification: the position is about to change (WM_NOTIFY code).
inline constexpr int UDN_DELTAPOS = -722;

struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};

class CSpinButtonCtrl : public CWnd {
 public:
  // The range as given: `lower` is the value at the bottom arrow, `upper` at the top; either
  // order is allowed (the up arrow then counts down).
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const {
    lower = m_nLower;
    upper = m_nUpper;
  }
  // With a buddy that shows the number ("setbuddyint"), the position is the buddy's number.
  int GetPos() const;
  int SetPos(int pos);

  // The buddy by control id among the siblings ("autobuddy": the control before this one).
  CWnd* GetBuddy() const;
  CWnd* SetBuddy(CWnd* buddy);
  bool SetsBuddyText() const { return HasStyleWord("setbuddyint"); }

  // A person's arrow click: +1 for the up arrow, -1 for the down arrow. The position stays
  // within the range; the parent is told (UDN_DELTAPOS) and the buddy's text follows.
  bool Step(int delta);

  void InitFromTemplate(const DialogControlTemplate& item) override;
  void AdoptControlState(CWnd& from) override;
  CString DescribeState() const override;

 private:
  int Clamp(int pos) const;
  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nPos = 0;
  UINT m_nBuddyId = 0;
  bool m_bHasBuddy = false;
};
