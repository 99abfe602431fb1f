// afx_filedialog.h - CFileDialog: the open and save file dialogs, run by the front end.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_frontend.h"
#include "afx_string.h"

enum : DWORD {
  OFN_READONLY = 0x00000001,
  OFN_OVERWRITEPROMPT = 0x00000002,
  OFN_HIDEREADONLY = 0x00000004,
  OFN_NOCHANGEDIR = 0x00000008,
  OFN_ALLOWMULTISELECT = 0x00000200,
  OFN_PATHMUSTEXIST = 0x00000800,
  OFN_FILEMUSTEXIST = 0x00001000,
};

class CWnd;

class CFileDialog {
 public:
  // `filter` in the form "Name (*.ext)|*.ext|All Files (*.*)|*.*||".
  CFileDialog(bool openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr, CWnd* parent = nullptr);
  virtual ~CFileDialog() = default;

  // IDOK with the chosen path, or IDCANCEL.
  virtual int DoModal();
  CString GetPathName() const { return m_strPath; }
  // The name after the last '/' or '\', its extension after the last dot, and the name
  // without the extension.
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;

  FileDialogRequest m_request;

 private:
  CString m_strPath;
};
