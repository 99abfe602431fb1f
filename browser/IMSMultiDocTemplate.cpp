// IMSMultiDocTemplate.cpp - the template of IMS Location documents, as the plug-in object
// registers it, and opening a location: the profile switch and the one-location rule.
// SPDX-License-Identifier: Apache-2.0
#include "IMSMultiDocTemplate.h"

#include <sys/stat.h>

#include "ImsDoc.h"
#include "ImsFrame.h"
#include "ImsView.h"
#include "QvImsFrg.h"
#include "resource.h"

int CQvImsFrg::OnCreateDocTemplates() {
  m_pDocTemplate = new CIMSMultiDocTemplate(IDR_IMS_LOCATION, AFX_RUNTIME_CLASS(CImsDoc),
                                            AFX_RUNTIME_CLASS(CImsFrame), AFX_RUNTIME_CLASS(CImsView), this);
  if (CIdeApp* app = IdeGetApp()) app->AddDocTemplate(m_pDocTemplate);
  m_pDocTemplate->m_nNewMenuFlag = 0;
  return 1;
}

namespace {
void Tell(UINT format, const CString& first, const CString& second = CString()) {
  CString pattern, text;
  pattern.LoadString(format);
  text.Format(pattern, first.c_str(), second.c_str());
  AppMessageBox(text, MB_OK | MB_ICONINFORMATION, 0);
}

// The same file, however the path names it.
bool SameFile(const CString& a, const CString& b) {
  if (a == b) return true;
  struct stat x {}, y {};
  return stat(a, &x) == 0 && stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
}  // namespace

CDocument* CIMSMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
  if (!path) return nullptr;
  CWinApp* app = AfxGetApp();
  if (!app || app->GetProfileInt("Ide", "Enable IMSL", 0) == 0) {
    Tell(IDS_OPEN_DISABLED, CImsDoc::TitleName(path));
    return nullptr;
  }
  CQvImsFrg& frg = ImsFrg();
  // One location at a time: the open one comes to the front, its tree focused, when it or
  // another one is asked for.
  bool other = frg.LocationDoc() && !SameFile(frg.LocationDoc()->GetPathName(), path);
  if (other) Tell(IDS_OPEN_SECOND, CImsDoc::TitleName(path), CImsDoc::TitleName(frg.LocationDoc()->GetPathName()));
  if (!frg.LocationDoc()) {
    frg.SetLocationDoc(static_cast<CImsDoc*>(CIdeMultiDocTemplate::OpenDocumentFile(path, makeVisible)));
    if (!frg.LocationDoc()) return nullptr;
  }
  CImsDoc* doc = frg.LocationDoc();
  if (doc->GetViewCount() > 0) {
    CView* first = doc->GetView(0);
    if (CFrameWnd* frame = first->GetParentFrame()) frame->ActivateFrame();
    first->SetFocus();
  }
  return other ? nullptr : doc;
}
