// OptionsDialog.cpp - the host's Options dialog.
// SPDX-License-Identifier: Apache-2.0
#include "OptionsDialog.h"

#include <string>

#include "BuildPlan.h"
#include "afx_app.h"
#include "afx_ddx.h"

namespace {
const DialogTemplate& Template() {
  static const DialogTemplate dialog = [] {
    auto id = [](UINT value) { return std::to_string(value); };
    std::string text =
        "DIALOG 1 0 0 260 146 \"Options\"\n"
        "  CONTROL groupbox 65535 \"IMS\" 7 7 246 52\n"
        "  CONTROL checkbox " + id(IDC_OPTIONS_ENABLE_IMSL) + " \"&Open IMS Location files (.imsl)\" 14 20 232 10\n"
        "  CONTROL checkbox " + id(IDC_OPTIONS_ALL_CATEGORIES) +
        " \"Show &all IMS categories (MFS Gens, Transactions, Printers/LTERMs)\" 14 34 232 10\n"
        "  CONTROL label 65535 \"Changes show when a location is opened next.\" 14 46 232 8\n"
        "  CONTROL label 65535 \"&Build command:\" 7 66 246 8\n"
        "  CONTROL edit " + id(IDC_OPTIONS_BUILD_COMMAND) + " \"\" 7 77 246 12\n"
        "  CONTROL label " + id(IDC_OPTIONS_PROFILE) + " \"\" 7 96 246 20\n"
        "  CONTROL defbutton 1 \"OK\" 149 125 50 14\n"
        "  CONTROL button 2 \"Cancel\" 203 125 50 14\n"
        "END\n";
    return DialogTemplateFromText(text);
  }();
  return dialog;
}
}  // namespace

OptionsDialog::OptionsDialog(CWinApp& app, std::string where)
    : CDialog(0, nullptr), m_app(app), m_where(std::move(where)) {
  m_enableImsl = app.GetProfileInt("Ide", "Enable IMSL", 0) != 0 ? 1 : 0;
  m_allCategories = app.GetProfileInt("Ide", "IMS All Categories", 0) != 0 ? 1 : 0;
  // A profile without a command builds with the default: the field shows what a build runs.
  m_storedCommand = app.GetProfileString("Build", "Command", "");
  m_buildCommand = m_storedCommand.IsEmpty() ? CString(kDefaultBuildCommand) : m_storedCommand;
}

const DialogTemplate* OptionsDialog::FindTemplate() const { return &Template(); }

BOOL OptionsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_OPTIONS_PROFILE, m_where.c_str());
  return TRUE;
}

void OptionsDialog::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, IDC_OPTIONS_ENABLE_IMSL, m_enableImsl);
  DDX_Check(pDX, IDC_OPTIONS_ALL_CATEGORIES, m_allCategories);
  DDX_Text(pDX, IDC_OPTIONS_BUILD_COMMAND, m_buildCommand);
}

bool OptionsDialog::Save() const {
  bool saved = m_app.WriteProfileInt("Ide", "Enable IMSL", m_enableImsl);
  saved = m_app.WriteProfileInt("Ide", "IMS All Categories", m_allCategories) && saved;
  // The default shown and left as it was stays out of the profile, so that a later default
  // still applies; an emptied field asks for the default too.
  const bool asDefault = m_buildCommand.IsEmpty() || m_buildCommand == kDefaultBuildCommand;
  if (!(asDefault && m_storedCommand.IsEmpty()))
    saved = m_app.WriteProfileString("Build", "Command", m_buildCommand == kDefaultBuildCommand ? "" : m_buildCommand.c_str()) &&
            saved;
  return saved;
}
