// SourceWindows.cpp - the host's source and listing windows.
// SPDX-License-Identifier: Apache-2.0
#include "SourceWindows.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "CardColumns.h"
#include "SourceFrame.h"
#include "SourceView.h"
#include "file_replace.h"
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

// A recovery copy: a header of "key<TAB>value" lines, a blank line, then the text as the
// editor held it (UTF-8, LF).
constexpr const char* kRecoveryMagic = "imside recovery copy 1";
constexpr const char* kRecoverySuffix = ".recovered";

struct RecoveryHeader {
  std::string path;  // the source's file; empty for an untitled source
  std::string name;  // the name the person saw
  std::string text;
};

bool ReadRecoveryCopy(const std::string& file, RecoveryHeader* copy) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != kRecoveryMagic) return false;
  while (std::getline(in, line) && !line.empty()) {
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    std::string key = line.substr(0, tab), value = line.substr(tab + 1);
    if (key == "path") copy->path = value;
    else if (key == "name") copy->name = value;
  }
  std::ostringstream rest;
  rest << in.rdbuf();
  copy->text = rest.str();
  return !copy->name.empty();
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
  return m_template ? OpenListingWith(*m_template, path, title) : nullptr;
}

CDocument* OpenListingWith(CDocTemplate& sources, const std::string& path, const std::string& title) {
  auto* listing = dynamic_cast<SourceDocument*>(sources.CreateNewDocument());
  if (!listing) return nullptr;
  // A listing before its window exists: the window shows it without card columns.
  listing->MakeListing(title);
  CFrameWnd* frame = sources.CreateNewFrame(listing, nullptr);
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
  sources.InitialUpdateFrame(frame, listing, true);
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

int SourceWindows::WriteRecoveryCopies(const std::string& dir, std::string* error) {
  if (!m_template) return 0;
  int written = 0;
  bool madeDir = false;
  int n = 0;
  for (CDocument* doc : m_template->GetDocuments()) {
    auto* source = dynamic_cast<SourceDocument*>(doc);
    if (!source || !source->IsModified() || source->IsReadOnly()) continue;
    if (!madeDir && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      if (error->empty()) *error = dir + ": " + std::strerror(errno);
      return written;
    }
    madeDir = true;
    std::string data = std::string(kRecoveryMagic) + "\npath\t" + source->GetPathName().str() + "\nname\t" +
                       source->DisplayName() + "\n\n" + source->Text().Text();
    // Named by process and number: copies of an earlier session that were kept stay apart.
    std::string file = dir + "/" + std::to_string(getpid()) + "-" + std::to_string(++n) + kRecoverySuffix;
    // Readable by the owner only: a source may be private.
    fileio::ReplaceOptions options;
    options.newMode = 0600;
    std::string failure;
    if (fileio::ReplaceFile(file, data, options, &failure)) ++written;
    else if (error->empty()) *error = file + ": " + failure;
  }
  return written;
}

std::vector<std::string> SourceWindows::RecoveryCopies(const std::string& dir) {
  std::vector<std::pair<long long, std::string>> found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      std::size_t suffix = std::strlen(kRecoverySuffix);
      if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kRecoverySuffix) != 0) continue;
      std::string path = dir + "/" + name;
      struct stat st {};
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        found.emplace_back(static_cast<long long>(st.st_mtime), path);
    }
    closedir(d);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [time, path] : found) paths.push_back(path);
  return paths;
}

std::string SourceWindows::RecoveredName(const std::string& path) {
  RecoveryHeader copy;
  return ReadRecoveryCopy(path, &copy) ? copy.name : std::string();
}

CDocument* SourceWindows::RestoreRecoveryCopy(const std::string& path) {
  RecoveryHeader copy;
  if (!m_template || !ReadRecoveryCopy(path, &copy)) return nullptr;
  SourceDocument* source = nullptr;
  struct stat st {};
  if (!copy.path.empty() && stat(copy.path.c_str(), &st) == 0) {
    source = dynamic_cast<SourceDocument*>(OpenSource(copy.path));
  } else {
    // Untitled, or its file is gone: a new source under the name it had, to be saved anew.
    source = dynamic_cast<SourceDocument*>(m_template->CreateNewDocument());
    CFrameWnd* frame = source ? m_template->CreateNewFrame(source, nullptr) : nullptr;
    if (!frame) {
      delete source;
      return nullptr;
    }
    std::string name = copy.name;
    SourceKind kind = SourceKindOfPath(name);
    std::size_t dot = name.find_last_of('.');
    source->NewFromTemplate(kind, dot == std::string::npos || kind == SourceKind::Unknown ? name : name.substr(0, dot));
    m_template->InitialUpdateFrame(frame, source, true);
  }
  if (!source || source->IsReadOnly()) return source;
  // The recovered text is an unsaved change the person keeps or drops.
  source->Edit(0, source->Text().Text().size(), copy.text, true);
  unlink(path.c_str());
  return source;
}
