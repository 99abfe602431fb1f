// OptionsDialog.h - Tools > Options...: the host's settings in the profile: whether IMS
// Location files open ("Enable IMSL"), whether the tree shows every IMS category ("IMS All
// Categories"), and the command a build runs.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "afx_dialog.h"

enum : UINT {
  IDC_OPTIONS_ENABLE_IMSL = 0x8201,
  IDC_OPTIONS_ALL_CATEGORIES = 0x8202,
  IDC_OPTIONS_BUILD_COMMAND = 0x8203,
  IDC_OPTIONS_PROFILE = 0x8204,
};

class CWinApp;

class OptionsDialog : public CDialog {
 public:
  // Shows the settings of `app`'s profile; `where` tells where the profile and the plug-ins are.
  OptionsDialog(CWinApp& app, std::string where);
  // Writes the settings the person confirmed back to the profile.
  // False when the profile could not be written (its LastError says why).
  bool Save() const;

  const DialogTemplate* FindTemplate() const override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  CWinApp& m_app;
  std::string m_where;
  int m_enableImsl = 0;
  int m_allCategories = 0;
  CString m_buildCommand;
  CString m_storedCommand;  // the profile's, "" when it names none
};
