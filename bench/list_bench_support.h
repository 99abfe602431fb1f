// list_bench_support.h - what the headless list benchmarks share besides their location: the
// host opened on it with a front end that dismisses everything, and the tree item of a
// category.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "HostApp.h"
#include "ImsDetailView.h"
#include "ImsView.h"
#include "afx_ctrl_tree.h"
#include "afx_frontend.h"
#include "afx_wnd.h"
#include "transaction_location.h"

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

// The host with its plug-ins started and the location window open on a new location of
// `entries` transactions (MakeLocation), every popup dismissed.
class ListBenchHost {
 public:
  // False when the location cannot be made or the host cannot start or open it (the reason
  // on standard error for the last two).
  bool Open(const char* prefix, long entries, Shape shape = Shape::Numbered) {
    m_base = MakeLocation(prefix, entries, shape);
    if (m_base.empty()) return false;
    const std::string imsl = m_base + "/bench.imsl";
    m_transcript.SetEcho(false);
    HostSettings settings;
    settings.pluginDir = IMSIDE_PLUGIN_DIR;
    settings.startPrograms = false;
    m_app = std::make_unique<HostApp>(settings, &m_transcript);
    std::string error;
    if (!m_app->Initialize(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    AfxSetFrontEnd(&m_frontEnd);
    m_app->SetImsStatus(0);
    m_app->StartPlugins();
    if (!m_app->OpenDocumentFile(imsl.c_str()) || !ImsTreeView() || !ImsDetailView()) {
      std::fprintf(stderr, "cannot open %s\n", imsl.c_str());
      return false;
    }
    return true;
  }
  // Shuts the host down and removes the location.
  void Close() {
    m_app->Shutdown();
    AfxSetFrontEnd(nullptr);
    std::filesystem::remove_all(m_base);
  }
  HostApp& App() { return *m_app; }

 private:
  std::string m_base;
  Transcript m_transcript;
  std::unique_ptr<HostApp> m_app;
  SilentFrontEnd m_frontEnd;
};

}  // namespace bench_location
