// afx_doc.h - documents and document templates (the seven-part document string, the
// creation of a document with its frame and views).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "afx_cmdtarget.h"

class CView;
class CFrameWnd;
class CDocTemplate;

class CArchive {};

class CDocument : public CCmdTarget {
 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const char* title);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(const char* path, bool addToRecent = true);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  virtual bool IsModified();
  virtual void SetModifiedFlag(bool modified = true);
  virtual void Serialize(CArchive& archive);
  virtual bool OnNewDocument();
  virtual bool OnOpenDocument(const char* path);
  // Destroys every frame showing the document, then deletes it (when auto-delete is set).
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}

  void AddView(CView* view);
  void RemoveView(CView* view);
  int GetViewCount() const { return static_cast<int>(m_views.size()); }
  CView* GetView(int index) const { return m_views[static_cast<std::size_t>(index)]; }
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCDocument;
  const CRuntimeClass* GetRuntimeClass() const override;

  bool m_bAutoDelete = true;
  bool m_bEmbedded = false;

 protected:
  friend class CDocTemplate;
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  bool m_bModified = false;
  std::vector<CView*> m_views;
};

class CDocTemplate : public CCmdTarget {
 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

  // `resourceId` names the document string in the string table.
  CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  ~CDocTemplate() override;

  // One of the seven parts of the document string (separated by '\n').
  bool GetDocString(CString& text, DocStringIndex index) const;
  // True when `path` ends with this template's filter extension (case ignored).
  bool MatchesPath(const char* path) const;

  virtual CDocument* OpenDocumentFile(const char* path, bool makeVisible = true) = 0;
  virtual void AddDocument(CDocument* doc);
  virtual void RemoveDocument(CDocument* doc);
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, bool makeVisible = true);

  const std::vector<CDocument*>& GetDocuments() const { return m_docs; }

 protected:
  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
  std::vector<CDocument*> m_docs;
};

class CMultiDocTemplate : public CDocTemplate {
 public:
  using CDocTemplate::CDocTemplate;
  // Creates the document, its frame and views; opens `path` (or a new document without one)
  // and runs the initial update. On a failed open everything is destroyed again and the
  // result is null.
  CDocument* OpenDocumentFile(const char* path, bool makeVisible = true) override;
};
