// SourceWindows.cpp - the host's source and listing windows.
#include "SourceWindows.h"

#include <vector>

#include "CardColumns.h"
#include "SourceFrame.h"
#include "SourceView.h"
#include "afx_frame.h"

namespace {

// The 1-based line of the `occurrence`-th statement with operation `operation`, 0 if none.
int StatementLine(const SourceText& text, std::string_view operation, int occurrence) {
  bool continued = false;
  int seen = 0;
  for (int line = 0; line < text.LineCount(); ++line) {
    std::string_view card = text.Line(line);
    if (!continued)
      for (const CardSpan& span : SplitCard(card, false))
        if (span.field == CardField::Operation &&
            card.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.length)) == operation &&
            ++seen == occurrence)
          return line + 1;
    continued = ContinuesOnNextLine(card);
  }
  return 0;
}

}  // namespace

SourceWindows::SourceWindows()
    : m_template(std::make_unique<CMultiDocTemplate>(0, AFX_RUNTIME_CLASS(SourceDocument), AFX_RUNTIME_CLASS(SourceFrame),
                                                     AFX_RUNTIME_CLASS(SourceView))) {}

SourceWindows::~SourceWindows() = default;

CDocument* SourceWindows::OpenSource(const std::string& path, int line) {
  if (!m_template) return nullptr;
  CDocument* doc = nullptr;
  for (CDocument* open : m_template->GetDocuments())
    if (open->GetPathName() == CString(path)) doc = open;
  if (doc) {
    // The window that shows it already comes to the front.
    for (int v = 0; v < doc->GetViewCount(); ++v)
      if (auto* child = dynamic_cast<CMDIChildWnd*>(doc->GetView(v)->GetParentFrame())) child->MDIActivate();
  } else {
    doc = m_template->OpenDocumentFile(path.c_str(), true);
  }
  if (doc && line > 0)
    for (int v = 0; v < doc->GetViewCount(); ++v)
      if (auto* view = dynamic_cast<SourceView*>(doc->GetView(v))) {
        view->GoToLine(line);
        view->SetFocus();
      }
  return doc;
}

void SourceWindows::GoToStatement(CDocument* doc, std::string_view operation, int occurrence) {
  auto* source = dynamic_cast<SourceDocument*>(doc);
  if (!source) return;
  int line = StatementLine(source->Text(), operation, occurrence);
  for (int v = 0; line > 0 && v < source->GetViewCount(); ++v)
    if (auto* view = dynamic_cast<SourceView*>(source->GetView(v))) view->GoToLine(line);
}

CDocument* SourceWindows::OpenListing(const std::string& path, const std::string& title) {
  if (!m_template) return nullptr;
  auto* listing = dynamic_cast<SourceDocument*>(m_template->CreateNewDocument());
  if (!listing) return nullptr;
  // A listing before its window exists: the window shows it without card columns.
  listing->MakeListing(title);
  CFrameWnd* frame = m_template->CreateNewFrame(listing, nullptr);
  if (!frame) {
    delete listing;
    return nullptr;
  }
  if (!listing->OnOpenDocument(path.c_str())) {
    listing->m_bAutoDelete = false;
    frame->DestroyWindow();
    delete listing;
    return nullptr;
  }
  m_template->InitialUpdateFrame(frame, listing, true);
  return listing;
}

bool SourceWindows::QueryCloseAll() {
  if (!m_template) return true;
  for (CDocument* doc : std::vector<CDocument*>(m_template->GetDocuments()))
    if (auto* source = dynamic_cast<SourceDocument*>(doc); source && !source->SaveModified()) return false;
  return true;
}

void SourceWindows::NewSource(SourceKind kind) {
  if (!m_template) return;
  auto* source = dynamic_cast<SourceDocument*>(m_template->CreateNewDocument());
  if (!source) return;
  CFrameWnd* frame = m_template->CreateNewFrame(source, nullptr);
  if (!frame) {
    delete source;
    return;
  }
  const char* prefix = kind == SourceKind::Dbd ? "NEWDBD" : kind == SourceKind::Psb ? "NEWPSB" : "STAGE";
  source->NewFromTemplate(kind, prefix + std::to_string(++m_untitledCount));
  m_template->InitialUpdateFrame(frame, source, true);
}
