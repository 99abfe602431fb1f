// afx_frontend.h - what the model asks of a front end (modal runs, message boxes, file
// dialogs, popup menus, the wait cursor) and the observers that mirror window state.
//
// The framework never draws. A front end (the Qt window, the script driver, a test) is set
// once; windows tell the observers when they are created, change or go away.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_string.h"
#include "afx_types.h"

class CWnd;
class CMenu;

struct FileDialogRequest {
  bool open = true;       // open or save
  CString defaultExt;     // without the dot
  CString fileName;       // initial name
  DWORD flags = 0;
  CString filter;         // "Name (*.ext)|*.ext|...||"
  CWnd* parent = nullptr;
  CString result;         // the chosen full path on OK
};

class IFrontEnd {
 public:
  virtual ~IFrontEnd() = default;
  // Runs `window` modally until its modal loop is ended (CWnd::EndModalLoop); returns the
  // end code. Nested runs (a message box inside a dialog) are allowed.
  virtual int RunModal(CWnd* window) = 0;
  // Shows a message box; returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO).
  virtual int MessageBox(const char* text, const char* caption, UINT style) = 0;
  // Runs a file dialog; true when the user confirmed, with the path in request.result.
  virtual bool RunFileDialog(FileDialogRequest& request) = 0;
  // Tracks a popup menu at a screen point; returns the chosen command, 0 when dismissed.
  virtual UINT TrackPopupMenu(CMenu* popup, UINT flags, CPoint point, CWnd* owner) = 0;
  // The wait cursor: shown while the count is above zero.
  virtual void SetWaitCursor(bool on) = 0;
  // Shows the file at `path` in the person's own viewer for its kind (a help page in the
  // browser); false when there is none. A front end without viewers answers false.
  virtual bool OpenInViewer(const char* /*path*/) { return false; }
};

void AfxSetFrontEnd(IFrontEnd* frontEnd);
// Never null: without a front end of its own the model answers as a user who cancels.
IFrontEnd* AfxGetFrontEnd();

int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);

enum class WindowChange { Text, Visible, Enabled, Focus, Rect, Content, Selection, Check, Style, Active, Paint };

class IWindowObserver {
 public:
  virtual ~IWindowObserver() = default;
  virtual void OnWindowCreated(CWnd* /*window*/) {}
  virtual void OnWindowChanged(CWnd* /*window*/, WindowChange /*what*/) {}
  virtual void OnWindowDestroyed(CWnd* /*window*/) {}
};

void AfxAddWindowObserver(IWindowObserver* observer);
void AfxRemoveWindowObserver(IWindowObserver* observer);
void AfxNotifyWindowCreated(CWnd* window);
void AfxNotifyWindowChanged(CWnd* window, WindowChange what);
void AfxNotifyWindowDestroyed(CWnd* window);
