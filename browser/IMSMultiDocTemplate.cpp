// IMSMultiDocTemplate.cpp - the template of IMS Location documents, as the plug-in object
// registers it, and opening a location: the profile switch and the one-location rule.
#include "IMSMultiDocTemplate.h"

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

CDocument* CIMSMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
  if (!path) return nullptr;
  CWinApp* app = AfxGetApp();
  if (!app || app->GetProfileInt("Ide", "Enable IMSL", 0) == 0) return nullptr;
  CQvImsFrg& frg = ImsFrg();
  if (!frg.g_pLocationDoc) {
    frg.g_pLocationDoc = static_cast<CImsDoc*>(CIdeMultiDocTemplate::OpenDocumentFile(path, makeVisible));
    if (!frg.g_pLocationDoc) return nullptr;
  }
  CImsDoc* doc = frg.g_pLocationDoc;
  if (doc->GetViewCount() > 0) {
    CView* first = doc->GetView(0);
    if (CFrameWnd* frame = first->GetParentFrame()) frame->ActivateFrame();
    first->SetFocus();
  }
  return doc;
}
