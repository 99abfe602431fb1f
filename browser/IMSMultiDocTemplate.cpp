// IMSMultiDocTemplate.cpp - opening an IMS Location: the profile switch and the one-location
// rule.
#include "IMSMultiDocTemplate.h"

#include "ImsDoc.h"
#include "QvImsFrg.h"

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
