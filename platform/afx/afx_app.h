// afx_app.h - the application object: main window, document templates, profile, idle.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "afx_cmdtarget.h"
#include "afx_profile.h"

class CDocTemplate;
class CDocument;
class CWnd;

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  CWnd* m_pMainWnd = nullptr;

  void SetProfile(CIniProfile* profile) { m_pProfile = profile; }
  CIniProfile* GetProfile() const { return m_pProfile; }
  virtual UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
  virtual bool WriteProfileInt(const char* section, const char* entry, int value);
  virtual CString GetProfileString(const char* section, const char* entry, const char* defaultValue = "");
  virtual bool WriteProfileString(const char* section, const char* entry, const char* value);

  // The application owns its templates and deletes them with itself (or in CloseTemplates).
  void AddDocTemplate(CDocTemplate* docTemplate);
  const std::vector<CDocTemplate*>& GetDocTemplates() const { return m_templates; }
  void DeleteDocTemplates();
  // Opens `path` with the template whose extension matches; null when none opens it.
  virtual CDocument* OpenDocumentFile(const char* path);
  virtual void AddToRecentFileList(const char* path);
  const std::vector<CString>& GetRecentFiles() const { return m_recent; }

  virtual bool OnIdle(long count);

 protected:
  CIniProfile* m_pProfile = nullptr;
  std::vector<CDocTemplate*> m_templates;
  std::vector<CString> m_recent;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
