// afx_filedialog.cpp - file dialogs through the front end.
// SPDX-License-Identifier: Apache-2.0
#include "afx_filedialog.h"

#include "afx_types.h"

CFileDialog::CFileDialog(bool openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent) {
  m_request.open = openFileDialog;
  m_request.defaultExt = defaultExt;
  m_request.fileName = fileName;
  m_request.flags = flags;
  m_request.filter = filter;
  m_request.parent = parent;
}

int CFileDialog::DoModal() {
  m_request.result.Empty();
  if (!AfxGetFrontEnd()->RunFileDialog(m_request)) return IDCANCEL;
  m_strPath = m_request.result;
  return IDOK;
}

CString CFileDialog::GetFileName() const {
  int slash = -1;
  for (int i = 0; i < m_strPath.GetLength(); ++i)
    if (m_strPath[i] == '/' || m_strPath[i] == '\\') slash = i;
  return m_strPath.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}
