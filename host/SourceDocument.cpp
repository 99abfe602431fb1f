// SourceDocument.cpp - read-only source document windows and the look-up of a generated
// object's source in the location directories.
#include "SourceDocument.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>

const CRuntimeClass SourceDocument::classSourceDocument =
    MakeRuntimeClass<SourceDocument>("SourceDocument", &CDocument::classCDocument, true);
const CRuntimeClass* SourceDocument::GetRuntimeClass() const { return &classSourceDocument; }
const CRuntimeClass SourceView::classSourceView = MakeRuntimeClass<SourceView>("SourceView", &CView::classCView, true);
const CRuntimeClass* SourceView::GetRuntimeClass() const { return &classSourceView; }
const CRuntimeClass SourceFrame::classSourceFrame =
    MakeRuntimeClass<SourceFrame>("SourceFrame", &CMDIChildWnd::classCMDIChildWnd, true);
const CRuntimeClass* SourceFrame::GetRuntimeClass() const { return &classSourceFrame; }

const MessageMap* SourceDocument::GetMessageMap() const {
  static const MessageMap map(CDocument::ClassMessageMap(), {
      UpdateCommand(ID_FILE_SAVE, &SourceDocument::OnUpdateFileSave),
      UpdateCommand(ID_FILE_SAVE_AS, &SourceDocument::OnUpdateFileSave),
  });
  return &map;
}

void SourceDocument::OnUpdateFileSave(CCmdUI* ui) { ui->Enable(FALSE); }

bool SourceDocument::OnOpenDocument(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  m_lines.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_lines.push_back(line);
  }
  std::string file(path);
  std::size_t slash = file.find_last_of('/');
  if (slash != std::string::npos) file = file.substr(slash + 1);
  SetTitle((file + " (read-only)").c_str());
  return true;
}

// The path is kept, but a source shown on request is no recent file of the user's.
void SourceDocument::SetPathName(const char* path, bool) { m_strPathName = path; }

void SourceView::OnDraw(CDC* dc) {
  SourceDocument* doc = GetSourceDocument();
  if (!doc) return;
  int top = 0;
  for (const std::string& line : doc->Lines()) {
    CRect rect(0, top, static_cast<int>(line.size()) * CDC::s_charWidth, top + CDC::s_lineHeight);
    dc->DrawText(CString(line), &rect, 0);
    top += CDC::s_lineHeight;
  }
}

CString SourceView::DescribeState() const {
  SourceDocument* doc = GetSourceDocument();
  CString s;
  s.Format("lines=%d read-only", doc ? static_cast<int>(doc->Lines().size()) : 0);
  return s;
}

bool ParseSourceDocumentName(const std::string& documentName, SourceRequest* request) {
  const std::string suffix = ".VoVIZUZ";
  if (documentName.size() <= suffix.size() ||
      documentName.compare(documentName.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  std::istringstream words(documentName.substr(0, documentName.size() - suffix.size()));
  std::string kind, name;
  if (!(words >> kind >> name)) return false;
  if (kind != "DBD" && kind != "PSB") return false;
  request->kind = kind;
  request->name = name;
  return true;
}

std::string FindSourceFile(const SourceRequest& request, const std::vector<std::string>& directories) {
  std::string wanted = request.name + (request.kind == "DBD" ? ".dbd" : ".psb");
  for (const std::string& dir : directories) {
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    std::string found;
    while (dirent* entry = readdir(d)) {
      if (strcasecmp(entry->d_name, wanted.c_str()) != 0) continue;
      std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + entry->d_name;
      struct stat st {};
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        found = path;
        break;
      }
    }
    closedir(d);
    if (!found.empty()) return found;
  }
  return {};
}
