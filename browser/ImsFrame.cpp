// ImsFrame.cpp - the location window and its two panes.
// SPDX-License-Identifier: Apache-2.0
#include "ImsFrame.h"

#include "ImsDetailView.h"
#include "ImsView.h"

const CRuntimeClass CImsFrame::classCImsFrame =
    MakeRuntimeClass<CImsFrame>("CImsFrame", &CIdeChildWnd::classCIdeChildWnd, true);
static RuntimeClassRegistration s_regImsFrame(&CImsFrame::classCImsFrame);
const CRuntimeClass* CImsFrame::GetRuntimeClass() const { return &classCImsFrame; }

const MessageMap* CImsFrame::GetMessageMap() const {
  static const MessageMap map(CFrameWnd::ClassMessageMap(), {
      UpdateCommand(ID_WINDOW_NEW, &CImsFrame::OnUpdateWindowNew),
  });
  return &map;
}

CImsFrame::CImsFrame() { m_bSavePlacement = 1; }

bool CImsFrame::OnCreateClient(CREATESTRUCT*, CCreateContext* context) {
  CRect client;
  GetClientRect(&client);
  int width = client.Width();
  int height = client.Height();
  if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return false;
  if (!m_wndSplitter.CreateView(0, 0, AFX_RUNTIME_CLASS(CImsView), CSize(static_cast<int>(width * 0.33), height),
                                context))
    return false;
  m_wndSplitter.CreateView(0, 1, AFX_RUNTIME_CLASS(CImsDetailView), CSize(static_cast<int>(width * 0.67), height),
                           context);
  m_pLeftPane = m_wndSplitter.GetPane(0, 0);
  m_pRightPane = m_wndSplitter.GetPane(0, 1);
  return true;
}

void CImsFrame::OnUpdateWindowNew(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
