// afx_doc.cpp - documents and document templates.
// SPDX-License-Identifier: Apache-2.0
#include "afx_doc.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "afx_app.h"
#include "afx_frame.h"
#include "afx_module.h"

const CRuntimeClass CDocument::classCDocument = MakeRuntimeClass<CDocument>("CDocument", &CObject::classCObject, false);
const CRuntimeClass* CDocument::GetRuntimeClass() const { return &classCDocument; }

const MessageMap* CDocument::ClassMessageMap() {
  static const MessageMap map(CCmdTarget::ClassMessageMap(), {});
  return &map;
}
const MessageMap* CDocument::GetMessageMap() const { return ClassMessageMap(); }

CDocument::CDocument() = default;

CDocument::~CDocument() {
  for (CView* v : m_views) v->m_pDocument = nullptr;
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title) {
  m_strTitle = title;
  for (CView* v : m_views)
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(true);
}

void CDocument::SetPathName(const char* path, bool addToRecent) {
  m_strPathName = path;
  m_bEmbedded = false;
  if (addToRecent && AfxGetApp()) AfxGetApp()->AddToRecentFileList(path);
}

bool CDocument::IsModified() { return m_bModified; }
void CDocument::SetModifiedFlag(bool modified) { m_bModified = modified; }
void CDocument::Serialize(CArchive&) {}

bool CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnOpenDocument(const char*) {
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

void CDocument::OnCloseDocument() {
  bool autoDelete = m_bAutoDelete;
  m_bAutoDelete = false;  // destroying the frames must not delete the document midway
  while (!m_views.empty()) {
    CView* view = m_views.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame) {
      frame->DestroyWindow();
    } else {
      RemoveView(view);
    }
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

void CDocument::AddView(CView* view) {
  if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
  m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (CView* v : std::vector<CView*>(m_views))
    if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
  m_strDocStrings.LoadString(resourceId);
}

CDocTemplate::~CDocTemplate() {
  for (CDocument* d : std::vector<CDocument*>(m_docs)) {
    d->m_pDocTemplate = nullptr;
  }
}

bool CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
  text.Empty();
  const std::string& s = m_strDocStrings.str();
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = s.find('\n', start);
    if (start == std::string::npos) return false;
    ++start;
  }
  std::size_t end = s.find('\n', start);
  text = CString(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
  return !text.IsEmpty();
}

bool CDocTemplate::MatchesPath(const char* path) const {
  CString ext;
  if (!GetDocString(ext, filterExt) || !path) return false;
  std::size_t n = std::strlen(path);
  std::size_t e = static_cast<std::size_t>(ext.GetLength());
  return n >= e && strcasecmp(path + n - e, ext) == 0;
}

void CDocTemplate::AddDocument(CDocument* doc) {
  m_docs.push_back(doc);
  doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
  m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), doc), m_docs.end());
  doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  auto* doc = dynamic_cast<CDocument*>(m_pDocClass->CreateObject());
  if (doc) AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  if (!m_pFrameClass) return nullptr;
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  auto* frame = dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
  if (!frame) return nullptr;
  if (!frame->LoadFrame(m_nIDResource, WS_VISIBLE, AfxGetMainWnd(), &context)) {
    // A frame whose creation failed has destroyed (and deleted) itself.
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, bool makeVisible) {
  frame->InitialUpdateFrame(doc, makeVisible);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  if (!frame) {
    delete doc;
    return nullptr;
  }
  bool opened = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
  if (!opened) {
    // A document that never opened is not closed: take it down without OnCloseDocument.
    doc->m_bAutoDelete = false;
    frame->DestroyWindow();
    delete doc;
    return nullptr;
  }
  if (path) doc->SetPathName(path, true);
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}
