// ListCommands.cpp - Copy, Export List and the count of the list a window shows.
// SPDX-License-Identifier: Apache-2.0
#include "ListCommands.h"

#include "Clipboard.h"
#include "ListExport.h"
#include "Transcript.h"
#include "afx_filedialog.h"
#include "afx_ctrl_list.h"
#include "afx_frame.h"
#include "ide_app.h"

namespace {
// The list Copy acts on: the one with the focus, else the one the active window shows.
CListCtrl* CopyList(CMDIFrameWnd* main) {
  if (auto* focused = dynamic_cast<CListCtrl*>(CWnd::GetFocus())) return focused;
  return ShownList(main ? main->MDIGetActive() : nullptr);
}
}  // namespace

void CopySelectedRows(CMDIFrameWnd* main) {
  CListCtrl* list = CopyList(main);
  if (!list || list->GetSelectedCount() == 0) return;
  SetClipboardText(SelectedRowsAsTabText(*list));
}

void UpdateCopySelectedRows(CMDIFrameWnd* main, CCmdUI* ui) {
  CListCtrl* list = CopyList(main);
  ui->Enable(list && list->GetSelectedCount() > 0);
}

void ExportShownList(CMDIFrameWnd* main, Transcript& transcript) {
  CMDIChildWnd* active = main ? main->MDIGetActive() : nullptr;
  CListCtrl* list = ShownList(active);
  if (!list) return;
  std::string noun = ShownListNoun(active);
  std::string name = noun;
  for (char& c : name)
    if (c == ' ' || c == '/') c = '-';
  CFileDialog dialog(false, "csv", (name + ".csv").c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||");
  if (dialog.DoModal() != IDOK) return;
  std::string path = dialog.GetPathName().str();
  std::string csv = ShownRowsAsCsv(*list);
  std::string problem;
  if (!WriteExportFile(path, csv, &problem)) {
    AppMessageBox(("Cannot write " + path + ": " + problem + ".").c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
    return;
  }
  transcript.Line("export: " + GroupedNumber(list->GetVisibleCount()) + " " + noun + " to " + path);
}

void UpdateExportShownList(CMDIFrameWnd* main, CCmdUI* ui) {
  ui->Enable(ShownList(main ? main->MDIGetActive() : nullptr) != nullptr);
}

std::string ShownListStatus(CMDIFrameWnd* main) {
  CMDIChildWnd* active = main ? main->MDIGetActive() : nullptr;
  CListCtrl* list = ShownList(active);
  return list ? ListCountText(*list, ShownListNoun(active)) : std::string();
}
