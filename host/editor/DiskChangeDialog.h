// DiskChangeDialog.h - asks what to do when a source with unsaved changes was changed on disk
// by someone else: keep mine (save over it), take theirs (reload), or compare first.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "afx_dialog.h"

enum : UINT { IDC_DISK_TEXT = 0x8111, IDC_DISK_KEEP = 0x8112, IDC_DISK_TAKE = 0x8113, IDC_DISK_COMPARE = 0x8114 };

class DiskChangeDialog : public CDialog {
 public:
  // `removed`: the file is gone from disk rather than changed.
  DiskChangeDialog(const std::string& name, bool removed);

  const DialogTemplate* FindTemplate() const override;
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnKeep() { EndDialog(IDC_DISK_KEEP); }
  void OnTake() { EndDialog(IDC_DISK_TAKE); }
  void OnCompare() { EndDialog(IDC_DISK_COMPARE); }
  void OnUpdateTake(CCmdUI* ui) { ui->Enable(!m_removed); }

  std::string m_name;
  bool m_removed;
};
