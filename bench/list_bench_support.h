// list_bench_support.h - what the list benchmarks share besides their location: a front end
// that dismisses everything, and the tree item of a category.
#pragma once

#include "afx_ctrl_tree.h"
#include "afx_frontend.h"
#include "afx_wnd.h"

namespace bench_location {

// Accepts every popup and message as dismissed; the benchmarks only select and click.
class SilentFrontEnd : public IFrontEnd {
 public:
  int RunModal(CWnd* window) override {
    window->EndModalLoop(IDCANCEL);
    return IDCANCEL;
  }
  int MessageBox(const char*, const char*, UINT) override { return IDOK; }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return 0; }
  void SetWaitCursor(bool) override {}
};

inline HTREEITEM ItemNamed(CTreeCtrl& tree, const char* text) {
  for (HTREEITEM item : tree.VisibleItems())
    if (tree.GetItemText(item) == text) return item;
  return nullptr;
}

}  // namespace bench_location
