// ide_app.cpp - the host application object as plug-ins see it.
// SPDX-License-Identifier: Apache-2.0
#include "ide_app.h"

#include <cstdlib>

#include "afx_frontend.h"
#include "ide_fragment.h"

namespace {
CIdeApp* s_ideApp = nullptr;
}

CIdeApp* IdeGetApp() { return s_ideApp; }

CIdeApp::CIdeApp() { s_ideApp = this; }

CIdeApp::~CIdeApp() {
  if (s_ideApp == this) s_ideApp = nullptr;
}

int CIdeApp::QueryService(const GUID& iid, void** service) {
  if (!service) return 0;
  *service = nullptr;
  for (const ServiceEntry& e : m_services) {
    if (e.iid == iid && e.service) {
      e.service->AddRef();
      *service = e.service;
      return 1;
    }
  }
  return 0;
}

void CIdeApp::SetService(const GUID& iid, IUnknown* service) {
  for (ServiceEntry& e : m_services)
    if (e.iid == iid) {
      e.service = service;
      return;
    }
  m_services.push_back({iid, service});
}

void CIdeApp::AddFragment(CIdeFragment* fragment) { m_fragments.push_back(fragment); }

bool CIdeApp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CWinApp::OnCmdMsg(id, code, extra, info)) return true;
  for (CIdeFragment* f : m_fragments)
    if (f->OnCmdMsg(id, code, extra, info)) return true;
  return false;
}

CDocument* CIdeApp::OpenDocument(const char*) { return nullptr; }

// A host without a place of its own for logs keeps no output.
CString CIdeApp::ProgramLogPath(const CString&) { return CString(); }

CString CIdeApp::ProgramSearchPath() const {
  const char* path = std::getenv("PATH");
  return CString(path ? path : "/usr/local/bin:/usr/bin:/bin");
}

void CIdeApp::OnProgramStarted(const CString&, int, const CString&) {}
void CIdeApp::OnProgramNotStarted(const CString&, const CString&) {}

void CIdeApp::SetModuleRanges(AfxModule* module, std::vector<IdeResourceRange> ranges) {
  m_ranges[module] = std::move(ranges);
}

const std::vector<IdeResourceRange>* CIdeApp::GetModuleRanges(AfxModule* module) const {
  auto it = m_ranges.find(module);
  return it == m_ranges.end() ? nullptr : &it->second;
}

CIdeMultiDocTemplate::CIdeMultiDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass,
                                           CCmdTarget* owner)
    : CMultiDocTemplate(resourceId, docClass, frameClass, viewClass), m_pOwner(owner), m_pModule(AfxGetCurrentModule()) {}

CFrameWnd* CIdeMultiDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  CModuleSwitch module(m_pModule);
  CFrameWnd* frame = CMultiDocTemplate::CreateNewFrame(doc, other);
  if (frame && !frame->GetAccelerators() && IdeGetApp()) {
    if (const auto* ranges = IdeGetApp()->GetModuleRanges(m_pModule)) {
      for (const IdeResourceRange& r : *ranges) {
        if (r.kind != 2) continue;
        if (const auto* table = AfxFindAccelerators(r.first)) frame->SetAccelerators(table);
        break;
      }
    }
  }
  return frame;
}

const CRuntimeClass CIdeChildWnd::classCIdeChildWnd =
    MakeRuntimeClass<CIdeChildWnd>("CIdeChildWnd", &CMDIChildWnd::classCMDIChildWnd, true);
const CRuntimeClass* CIdeChildWnd::GetRuntimeClass() const { return &classCIdeChildWnd; }

int AppMessageBox(const char* text, UINT style, UINT) {
  const char* caption = IdeGetApp() ? IdeGetApp()->m_strAppName.c_str() : "imside";
  return AfxGetFrontEnd()->MessageBox(text, caption, style);
}

CString StringFromSpaceTerm(const char* field, int width) {
  std::string out;
  for (int i = 0; i < width && field[i] != ' ' && field[i] != '\0'; ++i) out += field[i];
  return CString(out);
}
