// afx_frontend.cpp - the current front end and the window observers.
#include "afx_frontend.h"

#include <algorithm>
#include <vector>

#include "afx_module.h"
#include "afx_wnd.h"

namespace {
// Without a front end the model answers as a user who cancels everything.
class CancellingFrontEnd : public IFrontEnd {
 public:
  int RunModal(CWnd* window) override {
    if (window->IsModalLoopRunning()) window->EndModalLoop(IDCANCEL);
    return IDCANCEL;
  }
  int MessageBox(const char*, const char*, UINT style) override {
    return (style & 0xF) == MB_YESNO ? IDNO : IDOK;
  }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return 0; }
  void SetWaitCursor(bool) override {}
};

IFrontEnd* s_frontEnd = nullptr;

std::vector<IWindowObserver*>& Observers() {
  static std::vector<IWindowObserver*> observers;
  return observers;
}
}  // namespace

void AfxSetFrontEnd(IFrontEnd* frontEnd) { s_frontEnd = frontEnd; }

IFrontEnd* AfxGetFrontEnd() {
  static CancellingFrontEnd cancelling;
  return s_frontEnd ? s_frontEnd : &cancelling;
}

int AfxMessageBox(const char* text, UINT type, UINT) { return AfxGetFrontEnd()->MessageBox(text, "", type); }

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(stringId);
  return AfxMessageBox(text, type, helpId);
}

void AfxAddWindowObserver(IWindowObserver* observer) { Observers().push_back(observer); }

void AfxRemoveWindowObserver(IWindowObserver* observer) {
  auto& obs = Observers();
  obs.erase(std::remove(obs.begin(), obs.end(), observer), obs.end());
}

void AfxNotifyWindowCreated(CWnd* window) {
  for (IWindowObserver* o : std::vector<IWindowObserver*>(Observers())) o->OnWindowCreated(window);
}
void AfxNotifyWindowChanged(CWnd* window, WindowChange what) {
  for (IWindowObserver* o : std::vector<IWindowObserver*>(Observers())) o->OnWindowChanged(window, what);
}
void AfxNotifyWindowDestroyed(CWnd* window) {
  for (IWindowObserver* o : std::vector<IWindowObserver*>(Observers())) o->OnWindowDestroyed(window);
}
