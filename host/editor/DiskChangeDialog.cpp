// DiskChangeDialog.cpp - the "changed on disk" question before a save.
// SPDX-License-Identifier: Apache-2.0
#include "DiskChangeDialog.h"

namespace {
const DialogTemplate& Template() {
  static const DialogTemplate dialog = [] {
    std::string text = "DIALOG 1 0 0 260 70 \"Changed on Disk\"\n"
                       "  CONTROL label " + std::to_string(IDC_DISK_TEXT) + " \"\" 7 7 246 30\n"
                       "  CONTROL button " + std::to_string(IDC_DISK_KEEP) + " \"&Keep Mine\" 7 48 56 14\n"
                       "  CONTROL button " + std::to_string(IDC_DISK_TAKE) + " \"&Take Theirs\" 67 48 56 14\n"
                       "  CONTROL button " + std::to_string(IDC_DISK_COMPARE) + " \"C&ompare\" 127 48 56 14\n"
                       "  CONTROL defbutton 2 \"Cancel\" 203 48 50 14\n"
                       "END\n";
    return DialogTemplateFromText(text);
  }();
  return dialog;
}
}  // namespace

DiskChangeDialog::DiskChangeDialog(const std::string& name, bool removed)
    : CDialog(0, nullptr), m_name(name), m_removed(removed) {}

const DialogTemplate* DiskChangeDialog::FindTemplate() const { return &Template(); }

const MessageMap* DiskChangeDialog::GetMessageMap() const {
  static const MessageMap map(CDialog::ClassMessageMap(), {
      Command(IDC_DISK_KEEP, &DiskChangeDialog::OnKeep),
      Command(IDC_DISK_TAKE, &DiskChangeDialog::OnTake),
      UpdateCommand(IDC_DISK_TAKE, &DiskChangeDialog::OnUpdateTake),
      Command(IDC_DISK_COMPARE, &DiskChangeDialog::OnCompare),
  });
  return &map;
}

BOOL DiskChangeDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  std::string what = m_removed ? m_name + " was removed from disk since you opened it."
                               : m_name + " was changed on disk since you opened it.";
  SetDlgItemText(IDC_DISK_TEXT, (what + " Keep Mine saves your text over it; Take Theirs drops your changes "
                                        "and loads the file; Compare shows the file beside your text.").c_str());
  return TRUE;
}
