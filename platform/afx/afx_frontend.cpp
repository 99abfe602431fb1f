// afx_frontend.cpp - the current front end and the window observers.
// SPDX-License-Identifier: Apache-2.0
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

// The observers. An observer removed while they are being told of a change leaves an empty
// place until the telling ends, so that a change is told without copying the list.
struct ObserverList {
  std::vector<IWindowObserver*> items;
  int telling = 0;
  bool removed = false;
};

ObserverList& Observers() {
  static ObserverList observers;
  return observers;
}

// Tells each observer there is now (those added meanwhile hear of the next change).
template <class Tell>
void TellObservers(Tell tell) {
  ObserverList& list = Observers();
  struct Telling {
    ObserverList& list;
    explicit Telling(ObserverList& l) : list(l) { ++list.telling; }
    ~Telling() {
      if (--list.telling > 0 || !list.removed) return;
      list.items.erase(std::remove(list.items.begin(), list.items.end(), nullptr), list.items.end());
      list.removed = false;
    }
  } telling(list);
  const std::size_t count = list.items.size();
  for (std::size_t i = 0; i < count; ++i)
    if (IWindowObserver* o = list.items[i]) tell(o);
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

void AfxAddWindowObserver(IWindowObserver* observer) { Observers().items.push_back(observer); }

void AfxRemoveWindowObserver(IWindowObserver* observer) {
  ObserverList& list = Observers();
  if (list.telling > 0) {
    std::replace(list.items.begin(), list.items.end(), observer, static_cast<IWindowObserver*>(nullptr));
    list.removed = true;
  } else {
    list.items.erase(std::remove(list.items.begin(), list.items.end(), observer), list.items.end());
  }
}

void AfxNotifyWindowCreated(CWnd* window) {
  TellObservers([&](IWindowObserver* o) { o->OnWindowCreated(window); });
}
void AfxNotifyWindowChanged(CWnd* window, WindowChange what) {
  TellObservers([&](IWindowObserver* o) { o->OnWindowChanged(window, what); });
}
void AfxNotifyWindowDestroyed(CWnd* window) {
  TellObservers([&](IWindowObserver* o) { o->OnWindowDestroyed(window); });
}
