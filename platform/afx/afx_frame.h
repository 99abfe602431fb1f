// afx_frame.h - frames (main, child), the creation context and the static splitter; with
// them the views they hold (afx_view.h).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "afx_doc.h"
#include "afx_resource.h"
#include "afx_view.h"
#include "afx_wnd.h"

struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Creates the frame window under `parent` (the main frame for document frames) and its
  // client area (OnCreateClient).
  virtual bool LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context);
  virtual bool OnCreateClient(CREATESTRUCT* cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

  CView* GetActiveView() const { return m_pViewActive; }
  virtual void SetActiveView(CView* view, bool notify = true);
  virtual CDocument* GetActiveDocument();
  virtual void InitialUpdateFrame(CDocument* doc, bool makeVisible);
  virtual void ActivateFrame(int cmd = -1);
  virtual void OnUpdateFrameTitle(bool addToTitle);

  // The frame's accelerators (may be empty).
  void SetAccelerators(const std::vector<AcceleratorEntry>* table) { m_pAccelerators = table; }
  const std::vector<AcceleratorEntry>* GetAccelerators() const { return m_pAccelerators; }
  bool PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Active view, then this frame, then the application.
  bool OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  void PostNcDestroy() override { delete this; }

  int OnCreate(CREATESTRUCT* cs);
  LRESULT OnClose(WPARAM, LPARAM);

  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCFrameWnd;
  const CRuntimeClass* GetRuntimeClass() const override;

 protected:
  CView* m_pViewActive = nullptr;
  const std::vector<AcceleratorEntry>* m_pAccelerators = nullptr;
};

// The accelerator of the frames from `from` up (the innermost frame first) for key `vk` with
// `modifiers` (1 Shift, 2 Control, 4 Alt), or null.
const AcceleratorEntry* AfxFindAccelerator(const CWnd* from, UINT vk, LPARAM modifiers);
// The accelerator that sends `command` in the frames from `from` up, or null: the shortcut a
// menu item shows.
const AcceleratorEntry* AfxFindCommandAccelerator(const CWnd* from, UINT command);

class CMDIChildWnd : public CFrameWnd {
 public:
  // Makes this the active document window of the main frame.
  void MDIActivate();
  void ActivateFrame(int cmd = -1) override;
  // A document window going away hands the main frame's activation to another one first.
  bool DestroyWindow() override;
  static const CRuntimeClass classCMDIChildWnd;
  const CRuntimeClass* GetRuntimeClass() const override;
};

// The main frame with its document windows; the active one comes first in command routing.
class CMDIFrameWnd : public CFrameWnd {
 public:
  CMDIChildWnd* MDIGetActive() const { return m_pActiveChild; }
  virtual void SetActiveChild(CMDIChildWnd* child);
  std::vector<CMDIChildWnd*> GetChildFrames() const;
  CDocument* GetActiveDocument() override;
  bool OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  void PostNcDestroy() override {}

 protected:
  CMDIChildWnd* m_pActiveChild = nullptr;
};

// A splitter with a fixed grid of panes.
class CSplitterWnd : public CWnd {
 public:
  bool CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = AFX_IDW_PANE_FIRST);
  // Creates pane (row, col) as a view of `viewClass` with the given initial size.
  bool CreateView(int row, int col, const CRuntimeClass* viewClass, CSize size, CCreateContext* context);
  CWnd* GetPane(int row, int col) const;
  int GetRowCount() const { return m_rows; }
  int GetColumnCount() const { return m_cols; }
  UINT IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + static_cast<UINT>(row * 16 + col); }

  static const CRuntimeClass classCSplitterWnd;
  const CRuntimeClass* GetRuntimeClass() const override;

 private:
  int m_rows = 0;
  int m_cols = 0;
  std::vector<int> m_colWidths;
  std::vector<int> m_rowHeights;
};
