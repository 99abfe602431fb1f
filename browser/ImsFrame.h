// ImsFrame.h - CImsFrame, the window of an open IMS Location: the category tree on the left,
// the detail list on the right.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_frame.h"
#include "ide_app.h"

class CImsFrame : public CIdeChildWnd {
 public:
  CImsFrame();

  bool OnCreateClient(CREATESTRUCT* cs, CCreateContext* context) override;
  void OnUpdateWindowNew(CCmdUI* cmdUI);

  CWnd* m_pLeftPane = nullptr;
  CSplitterWnd m_wndSplitter;
  CWnd* m_pRightPane = nullptr;

  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCImsFrame;
  const CRuntimeClass* GetRuntimeClass() const override;
};
