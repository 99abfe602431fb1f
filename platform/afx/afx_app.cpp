// afx_app.cpp - the application object: profile calls, document templates, recent files.
// SPDX-License-Identifier: Apache-2.0
#include "afx_app.h"

#include <cstdlib>

#include "afx_doc.h"

namespace {
CWinApp* s_app = nullptr;
}  // namespace

CWinApp* AfxGetApp() { return s_app; }
CWnd* AfxGetMainWnd() { return s_app ? s_app->m_pMainWnd : nullptr; }

CWinApp::CWinApp() { s_app = this; }

CWinApp::~CWinApp() {
  DeleteDocTemplates();
  if (s_app == this) s_app = nullptr;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
  CString v;
  if (!m_pProfile || !m_pProfile->Get(section, entry, &v) || v.IsEmpty()) return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(std::strtol(v, nullptr, 10));
}

bool CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  if (!m_pProfile) return false;
  m_pProfile->Set(section, entry, std::to_string(value).c_str());
  return m_pProfile->Save();
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
  CString v;
  if (!m_pProfile || !m_pProfile->Get(section, entry, &v)) return CString(defaultValue);
  return v;
}

bool CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  if (!m_pProfile) return false;
  m_pProfile->Set(section, entry, value);
  return m_pProfile->Save();
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) { m_templates.push_back(docTemplate); }

void CWinApp::DeleteDocTemplates() {
  std::vector<CDocTemplate*> templates;
  templates.swap(m_templates);
  for (CDocTemplate* t : templates) delete t;
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  for (CDocTemplate* t : m_templates)
    if (t->MatchesPath(path)) return t->OpenDocumentFile(path, true);
  return nullptr;
}

void CWinApp::AddToRecentFileList(const char* path) {
  CString p(path);
  for (auto it = m_recent.begin(); it != m_recent.end(); ++it)
    if (*it == p) {
      m_recent.erase(it);
      break;
    }
  m_recent.insert(m_recent.begin(), p);
  if (m_recent.size() > 8) m_recent.resize(8);
}

bool CWinApp::OnIdle(long) { return false; }
