// SourceDocument.h - read-only document windows for the sources of generated IMS objects
// (a DBD's or PSB's macro source), which plug-ins ask the host to open by document name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "afx_doc.h"
#include "afx_frame.h"

// A source file's text; it cannot be changed or saved.
class SourceDocument : public CDocument {
 public:
  bool OnOpenDocument(const char* path) override;
  void SetPathName(const char* path, bool addToRecent = true) override;
  bool IsModified() override { return false; }
  const std::vector<std::string>& Lines() const { return m_lines; }
  void OnUpdateFileSave(CCmdUI* ui);
  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classSourceDocument;
  const CRuntimeClass* GetRuntimeClass() const override;

 private:
  std::vector<std::string> m_lines;
};

// Shows the document's lines, one text line each, from the top.
class SourceView : public CView {
 public:
  SourceDocument* GetSourceDocument() const { return dynamic_cast<SourceDocument*>(GetDocument()); }
  void OnDraw(CDC* dc) override;
  CString DescribeState() const override;
  static const CRuntimeClass classSourceView;
  const CRuntimeClass* GetRuntimeClass() const override;
};

class SourceFrame : public CMDIChildWnd {
 public:
  static const CRuntimeClass classSourceFrame;
  const CRuntimeClass* GetRuntimeClass() const override;
};

// What a document name asks for: "DBD NAME.VoVIZUZ" or "PSB NAME PCB.VoVIZUZ".
struct SourceRequest {
  std::string kind;  // "DBD" or "PSB"
  std::string name;
};
bool ParseSourceDocumentName(const std::string& documentName, SourceRequest* request);
// The source file of `request` in one of `directories`: NAME with the extension of its kind
// (".dbd" or ".psb"), name and extension compared without regard to case. Empty when none.
std::string FindSourceFile(const SourceRequest& request, const std::vector<std::string>& directories);
