// SourceDocument.cpp - IMS source documents: reading, editing, saving, the read-only rule and
// the look-up of a generated object's source.
// SPDX-License-Identifier: Apache-2.0
#include "SourceDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DiskChangeDialog.h"
#include "EbcdicText.h"
#include "macro_source.h"
#include "SourceTemplates.h"
#include "SourceWindows.h"
#include "afx_filedialog.h"
#include "file_replace.h"
#include "ide_app.h"

const CRuntimeClass SourceDocument::classSourceDocument =
    MakeRuntimeClass<SourceDocument>("SourceDocument", &CDocument::classCDocument, true);
const CRuntimeClass* SourceDocument::GetRuntimeClass() const { return &classSourceDocument; }

namespace {
// Sources are card decks of some thousand lines; a file far beyond that is no source.
constexpr long long kLargestSource = 256LL * 1024 * 1024;

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

bool NotWritable(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

bool IsValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (more < 0 || (more > 0 && i + static_cast<std::size_t>(more) >= s.size())) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) >> 6) != 0x2) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// False when a character has no Latin-1 form.
bool Utf8ToLatin1(const std::string& s, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      *out += s[i];
    } else if ((c >> 5) == 0x6 && c <= 0xC3 && i + 1 < s.size()) {
      *out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F));
    } else {
      return false;
    }
  }
  return true;
}
}  // namespace

SourceKind SourceKindOfPath(const std::string& path) {
  if (EndsWithNoCase(path, ".dbd")) return SourceKind::Dbd;
  if (EndsWithNoCase(path, ".psb")) return SourceKind::Psb;
  if (EndsWithNoCase(path, ".mfs")) return SourceKind::Mfs;
  if (EndsWithNoCase(path, ".asm") || EndsWithNoCase(path, ".stage1") || EndsWithNoCase(path, ".s1"))
    return SourceKind::Stage1;
  return SourceKind::Unknown;
}

SourceKind SourceKindOfContent(const std::string& path) {
  // IBM's macro names: DBDGEN and PSBGEN utilities, the MFS language utility, and the stage 1
  // system definition macros (IMS system definition reference).
  static const std::set<std::string, std::less<>> kDbd = {"DBD", "SEGM", "FIELD", "LCHILD", "XDFLD", "DBDGEN"};
  static const std::set<std::string, std::less<>> kPsb = {"PCB", "SENSEG", "SENFLD", "PSBGEN"};
  static const std::set<std::string, std::less<>> kMfs = {"FMT", "MSG", "DEV", "DIV", "DPAGE", "DFLD", "LPAGE",
                                                          "SEG", "MFLD", "FMTEND", "MSGEND", "PPAGE", "PASSWORD"};
  static const std::set<std::string, std::less<>> kStage1 = {
      "IMSCTRL", "IMSCTF", "APPLCTN", "TRANSACT", "RTCODE", "DATABASE", "LINEGRP", "LINE", "TERMINAL",
      "NAME", "CTLUNIT", "STATION", "TYPE", "VTAMPOOL", "SUBPOOL", "MSGQUEUE", "BUFPOOLS", "COMM", "IMSGEN",
      "SECURITY", "FPCTRL", "MSPLINK", "MSLINK", "MSNAME", "IDLIST"};
  SourceKind kind = SourceKind::Unknown;
  auto classify = [&](std::string_view op) {
    if (kind != SourceKind::Unknown) return;
    if (kDbd.count(op)) kind = SourceKind::Dbd;
    else if (kPsb.count(op)) kind = SourceKind::Psb;
    else if (kMfs.count(op)) kind = SourceKind::Mfs;
    else if (kStage1.count(op)) kind = SourceKind::Stage1;
  };
  imsrt::macro::ReadOptions options;
  // The first statement that names its kind is near the top: a large deck (a build looks at
  // every source of a location) is read to its end only when its head names none. The head
  // ends at a line (or an 80-byte record): the statements in it are read as in the whole.
  constexpr std::size_t kHead = 64 * 1024;
  std::ifstream in(path, std::ios::binary);
  std::string head(kHead + 1, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  // A small source is all head (read here, without the reader's thread a large one gets).
  const bool whole = head.size() <= kHead;
  if (!whole) {
    head.resize(kHead);
    const std::size_t newline = head.rfind('\n');
    head.resize(newline != std::string::npos ? newline + 1 : kHead / 80 * 80);
  }
  std::vector<imsrt::macro::Diagnostic> ignored;
  for (const imsrt::macro::Statement& s : imsrt::macro::ReadSource(head, options, &ignored)) classify(s.op);
  if (whole || kind != SourceKind::Unknown) return kind;
  std::string error;
  imsrt::macro::ForEachStatementInFile(
      path, options, [&](const imsrt::macro::StatementView& s) { classify(s.op); },
      [](imsrt::macro::Diagnostic&&) {}, &error);
  return kind;
}

const char* SourceKindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::Dbd: return "DBD";
    case SourceKind::Psb: return "PSB";
    case SourceKind::Mfs: return "MFS";
    case SourceKind::Stage1: return "stage 1";
    case SourceKind::Listing: return "listing";
    case SourceKind::Unknown: break;
  }
  return "text";
}

bool IsBuildableKind(SourceKind kind) {
  return kind == SourceKind::Dbd || kind == SourceKind::Psb || kind == SourceKind::Mfs || kind == SourceKind::Stage1;
}

std::string ReadOnlyReasonOf(const std::string& path) {
  if (NotWritable(path)) return "the file is read-only";
  std::string dir = DirectoryOf(path);
  if (NotWritable(dir)) return "the location " + dir + " is read-only";
  return {};
}

const MessageMap* SourceDocument::GetMessageMap() const {
  static const MessageMap map(CDocument::ClassMessageMap(), {
      Command(ID_FILE_SAVE, &SourceDocument::OnFileSave),
      UpdateCommand(ID_FILE_SAVE, &SourceDocument::OnUpdateFileSave),
      Command(ID_FILE_SAVE_AS, &SourceDocument::OnFileSaveAs),
      UpdateCommand(ID_FILE_SAVE_AS, &SourceDocument::OnUpdateFileSaveAs),
  });
  return &map;
}

bool SourceDocument::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  m_text.Reset({});
  m_readOnlyReason.clear();
  if (m_untitledName.empty()) m_untitledName = "Untitled";
  UpdateTitle();
  return true;
}

bool SourceDocument::NewFromTemplate(SourceKind kind, const std::string& name) {
  m_kind = kind;
  std::string base = name;
  m_untitledName = base + SourceExtension(kind);
  m_strPathName.Empty();
  m_readOnlyReason.clear();
  m_text.Reset(SourceTemplateText(kind, base));
  UpdateTitle();
  UpdateAllViews(nullptr);
  return true;
}

bool SourceDocument::Load(const std::string& path, std::string* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "it is not a file";
    return false;
  }
  if (st.st_size > kLargestSource) {
    *error = "it is larger than 256 MB, too large to be a source";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::strerror(errno);
    return false;
  }
  // Read into its own string at its size: a large deck is held once, not grown and copied.
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.good() && in.peek() != std::char_traits<char>::eof()) {
    std::ostringstream rest;  // grown since it was looked at: the rest too
    rest << in.rdbuf();
    text += rest.str();
  }
  if (in.bad()) {
    *error = std::strerror(errno);
    return false;
  }
  m_ebcdic = EbcdicForm{};
  if (LooksLikeEbcdic(text)) {
    // A file from z/OS: the code page is the one the person set for EBCDIC sources (gen's
    // --encoding), IBM-1047 unless told otherwise.
    CWinApp* app = AfxGetApp();
    std::string page = app ? app->GetProfileString("Editor", "CodePage", "").str() : std::string();
    if (page.empty()) page = "IBM1047";
    std::string utf8;
    if (!EbcdicToUtf8(text, page, &m_ebcdic, &utf8, error)) {
      m_ebcdic = EbcdicForm{};
      return false;
    }
    m_crlf = m_latin1 = false;
    m_text.Reset(std::move(utf8));
    return true;
  }
  m_crlf = text.find("\r\n") != std::string::npos;
  if (m_crlf) {
    std::string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
    text = std::move(lf);
  }
  m_latin1 = !IsValidUtf8(text);
  if (m_latin1) text = Latin1ToUtf8(text);
  m_text.Reset(std::move(text));
  return true;
}

bool SourceDocument::OnOpenDocument(const char* path) {
  std::string error;
  if (!Load(path, &error)) {
    AppMessageBox(("Cannot open " + std::string(path) + ": " + error + ".").c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
    return false;
  }
  // A listing is a report to read, not a file of the person's: it keeps no path.
  if (m_kind != SourceKind::Listing) {
    m_kind = SourceKindOfPath(path);
    m_readOnlyReason = ReadOnlyReasonOf(path);
    m_strPathName = path;
    m_disk = StampOf(path);
  }
  UpdateTitle();
  return true;
}

void SourceDocument::MakeListing(const std::string& title) {
  m_kind = SourceKind::Listing;
  m_listingTitle = title;
  m_readOnlyReason = "a listing is read-only";
  UpdateTitle();
  UpdateAllViews(nullptr);
}

// The path is kept, but a source shown on request is no recent file of the user's.
void SourceDocument::SetPathName(const char* path, bool) { m_strPathName = path; }

std::string SourceDocument::DisplayName() const {
  if (!m_listingTitle.empty()) return m_listingTitle;
  if (!m_strPathName.IsEmpty()) return BaseName(m_strPathName.str());
  return m_untitledName.empty() ? "Untitled" : m_untitledName;
}

void SourceDocument::UpdateTitle() {
  std::string title = DisplayName();
  if (IsReadOnly() && m_kind != SourceKind::Listing) title += " (read-only)";
  if (IsModified()) title += " *";
  m_wasModified = IsModified();
  if (CString(title) != GetTitle()) SetTitle(title.c_str());
}

void SourceDocument::TextChanged() {
  if (IsModified() != m_wasModified) UpdateTitle();
  UpdateAllViews(nullptr);
}

bool SourceDocument::Edit(std::size_t offset, std::size_t length, std::string_view insert, bool newStep) {
  if (IsReadOnly()) return false;
  if (!m_text.Replace(offset, length, insert, newStep)) return false;
  TextChanged();
  return true;
}

std::optional<std::size_t> SourceDocument::Undo() {
  if (IsReadOnly()) return std::nullopt;
  auto caret = m_text.Undo();
  if (caret) TextChanged();
  return caret;
}

std::optional<std::size_t> SourceDocument::Redo() {
  if (IsReadOnly()) return std::nullopt;
  auto caret = m_text.Redo();
  if (caret) TextChanged();
  return caret;
}

int SourceDocument::ReplaceAll(std::string_view what, std::string_view with, const FindOptions& options) {
  if (IsReadOnly()) return 0;
  int n = m_text.ReplaceAll(what, with, options);
  if (n > 0) TextChanged();
  return n;
}

bool SourceDocument::SaveTo(const std::string& path, std::string* error) {
  std::string data = m_text.Text();
  if (!m_ebcdic.codePage.empty()) {
    std::string ebcdic;
    if (!Utf8ToEbcdic(data, m_ebcdic, &ebcdic, error)) return false;
    data = std::move(ebcdic);
  } else if (m_latin1) {
    std::string latin1;
    if (!Utf8ToLatin1(data, &latin1)) {
      *error = "the text has characters that the file's Latin-1 encoding cannot hold";
      return false;
    }
    data = std::move(latin1);
  }
  if (m_crlf) {
    std::string crlf;
    crlf.reserve(data.size() + data.size() / 40);
    for (char c : data) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    data = std::move(crlf);
  }
  // The old file stays whole until the new one is complete on disk; a file opened through a
  // link of the user's own is saved where the link points.
  fileio::ReplaceOptions options;
  options.links = fileio::LinkPolicy::WriteTarget;
  return fileio::ReplaceFile(path, data, options, error);
}

SourceDocument::DiskStamp SourceDocument::StampOf(const std::string& path) {
  DiskStamp stamp;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.seconds = st.st_mtim.tv_sec;
  stamp.nanoseconds = st.st_mtim.tv_nsec;
  return stamp;
}

void SourceDocument::RememberDisk() { m_disk = StampOf(m_strPathName.str()); }

SourceDocument::DiskChange SourceDocument::ChangeOnDisk() const {
  if (IsUntitled() || m_kind == SourceKind::Listing || !m_disk.exists) return DiskChange::None;
  DiskStamp now = StampOf(m_strPathName.str());
  if (!now.exists) return DiskChange::Removed;
  return now == m_disk ? DiskChange::None : DiskChange::Changed;
}

bool SourceDocument::Reload() {
  std::string error;
  if (!Load(m_strPathName.str(), &error)) return false;
  m_disk = StampOf(m_strPathName.str());
  m_readOnlyReason = ReadOnlyReasonOf(m_strPathName.str());
  UpdateTitle();
  UpdateAllViews(nullptr);
  return true;
}

bool SourceDocument::CheckDisk() {
  // A modified source keeps the person's text; the question comes with its next save.
  if (IsModified() || ChangeOnDisk() != DiskChange::Changed) return false;
  return Reload();
}

void SourceDocument::CompareWithDisk() {
  if (CDocTemplate* sources = GetDocTemplate()) OpenListingWith(*sources, m_strPathName.str(), DisplayName() + " (on disk)");
}

bool SourceDocument::ConfirmOverwrite() {
  DiskChange change = ChangeOnDisk();
  if (change == DiskChange::None) return true;
  DiskChangeDialog question(DisplayName(), change == DiskChange::Removed);
  switch (question.DoModal()) {
    case IDC_DISK_KEEP: return true;
    case IDC_DISK_TAKE:
      if (!Reload())
        AppMessageBox(("Cannot read " + m_strPathName.str() + " again.").c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
      return false;
    case IDC_DISK_COMPARE:
      // The file as it is now, read-only beside the person's text; the save waits.
      CompareWithDisk();
      return false;
    default: return false;
  }
}

void SourceDocument::OnFileSave() {
  if (IsUntitled() || IsReadOnly()) {
    OnFileSaveAs();
    return;
  }
  if (!ConfirmOverwrite()) return;
  std::string error;
  if (!SaveTo(m_strPathName.str(), &error)) {
    AppMessageBox(("Cannot save " + m_strPathName.str() + ": " + error + ".").c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
    return;
  }
  RememberDisk();
  m_text.SetSavePoint();
  UpdateTitle();
  UpdateAllViews(nullptr);
}

void SourceDocument::OnFileSaveAs() {
  if (m_kind == SourceKind::Listing && m_strPathName.IsEmpty()) return;
  std::string ext = SourceExtension(m_kind);
  CFileDialog dialog(false, ext.substr(1).c_str(), DisplayName().c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "IMS Sources (*.dbd;*.psb;*.mfs;*.asm)|*.dbd;*.psb;*.mfs;*.asm|All Files (*.*)|*.*||");
  if (dialog.DoModal() != IDOK) return;
  std::string path = dialog.GetPathName().str();
  std::string error;
  if (!SaveTo(path, &error)) {
    AppMessageBox(("Cannot save " + path + ": " + error + ".").c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
    return;
  }
  m_strPathName = path;
  RememberDisk();
  if (m_kind == SourceKind::Unknown || m_kind == SourceKind::Listing) m_kind = SourceKindOfPath(path);
  m_readOnlyReason = ReadOnlyReasonOf(path);
  m_untitledName.clear();
  m_listingTitle.clear();
  m_text.SetSavePoint();
  UpdateTitle();
  UpdateAllViews(nullptr);
}

void SourceDocument::OnUpdateFileSave(CCmdUI* ui) { ui->Enable(!IsReadOnly() && (IsModified() || IsUntitled())); }
void SourceDocument::OnUpdateFileSaveAs(CCmdUI* ui) { ui->Enable(m_kind != SourceKind::Listing || !IsUntitled()); }

bool SourceDocument::SaveModified() {
  if (!IsModified() || IsReadOnly()) return true;
  std::string question = "Save the changes to " + DisplayName() + "?";
  int answer = AppMessageBox(question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION, 0);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  OnFileSave();
  return !IsModified();
}

bool ParseSourceDocumentName(const std::string& documentName, SourceRequest* request) {
  const std::string suffix = ".VoVIZUZ";
  if (documentName.size() <= suffix.size() ||
      documentName.compare(documentName.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  std::istringstream words(documentName.substr(0, documentName.size() - suffix.size()));
  std::string kind, name, pcb;
  if (!(words >> kind >> name)) return false;
  if (kind != "DBD" && kind != "PSB" && kind != "MFS") return false;
  request->kind = kind;
  request->name = name;
  request->pcb = 0;
  if (kind == "PSB" && (words >> pcb)) request->pcb = std::atoi(pcb.c_str());
  return true;
}

namespace {
// The line of the MSG or FMT statement labelled `name` in an MFS source (label in column 1,
// the operation after it), 0 when there is none.
int MfsStatementLine(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line[0] == ' ' || line[0] == '*') continue;
    std::istringstream words(line);
    std::string label, operation;
    if (words >> label >> operation && strcasecmp(label.c_str(), name.c_str()) == 0 &&
        (strcasecmp(operation.c_str(), "MSG") == 0 || strcasecmp(operation.c_str(), "FMT") == 0))
      return number;
  }
  return 0;
}
}  // namespace

std::string FindMfsSourceFile(const std::string& name, const std::vector<std::string>& directories, int* line) {
  for (const std::string& dir : directories) {
    std::vector<std::string> sources;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* entry = readdir(d)) {
        const std::string file = entry->d_name;
        if (file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".mfs") == 0)
          sources.push_back(dir + (dir.empty() || dir.back() == '/' ? "" : "/") + file);
      }
      closedir(d);
    }
    std::sort(sources.begin(), sources.end());
    for (const std::string& path : sources)
      if ((*line = MfsStatementLine(path, name)) > 0) return path;
  }
  return {};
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
