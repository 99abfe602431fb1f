// ImsDoc.cpp - reading an IMS Location file into the document's location, which the plug-in
// hands to the catalog routine and to the programs it starts.
// SPDX-License-Identifier: Apache-2.0
#include "ImsDoc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CatalogGateway.h"
#include "CatalogRequest.h"
#include "ImsDetailView.h"
#include "ImsView.h"
#include "QvImsFrg.h"
#include "resource.h"

const CRuntimeClass CImsDoc::classCImsDoc = MakeRuntimeClass<CImsDoc>("CImsDoc", &CDocument::classCDocument, true);
static RuntimeClassRegistration s_regImsDoc(&CImsDoc::classCImsDoc);
const CRuntimeClass* CImsDoc::GetRuntimeClass() const { return &classCImsDoc; }

const MessageMap* CImsDoc::GetMessageMap() const {
  static const MessageMap map(CDocument::ClassMessageMap(), {
      UpdateCommand(ID_FILE_SAVE, &CImsDoc::OnUpdateFileSave),
      UpdateCommand(ID_FILE_SAVE_AS, &CImsDoc::OnUpdateFileSave),
  });
  return &map;
}

CImsDoc::CImsDoc() = default;
CImsDoc::~CImsDoc() {
  // A document deleted without a close must not leave the plug-in pointing at its location.
  if (&ImsFrg().OpenLocation() == &m_location) ImsFrg().SetOpenLocation(nullptr);
}

void CImsDoc::SetPathName(const char* path, bool addToRecent) {
  m_strPathName = path;
  m_bEmbedded = false;
  if (addToRecent && AfxGetApp()) AfxGetApp()->AddToRecentFileList(path);
}

bool CImsDoc::IsModified() { return CDocument::IsModified(); }
void CImsDoc::SetModifiedFlag(bool modified) { m_bModified = modified; }
void CImsDoc::Serialize(CArchive&) {}

bool CImsDoc::OnNewDocument() {
  CString text;
  text.LoadString(IDS_NO_NEW_DOCUMENT);
  AppMessageBox(text, MB_OK, 0);
  return false;
}

namespace {
// The file's name as the title shows it: after its last separator, as the file system spells
// it (a Linux file name's case is part of the name; no catalog rule applies to it).
CString ShownName(const char* path) {
  CString file(path);
  int cut = std::max(file.ReverseFind('\\'), file.ReverseFind('/'));
  if (cut >= 0) file = file.Mid(cut + 1);
  return file;
}

void Tell(UINT format, UINT style, const char* first, const char* second = "") {
  CString pattern, text;
  pattern.LoadString(format);
  text.Format(pattern, first, second);
  AppMessageBox(text, style, 0);
}

bool IsDirectory(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

CString CImsDoc::TitleName(const char* path) { return ShownName(path); }

namespace {
template <class View>
View* ViewOf(const CDocument& doc) {
  for (int i = 0; i < doc.GetViewCount(); ++i)
    if (auto* view = dynamic_cast<View*>(doc.GetView(i))) return view;
  return nullptr;
}
}  // namespace

CImsView* CImsDoc::TreeView() const { return ViewOf<CImsView>(*this); }
CImsDetailView* CImsDoc::DetailView() const { return ViewOf<CImsDetailView>(*this); }

CImsView* ImsTreeView() {
  CImsDoc* doc = ImsFrg().LocationDoc();
  return doc ? doc->TreeView() : nullptr;
}

CImsDetailView* ImsDetailView() {
  CImsDoc* doc = ImsFrg().LocationDoc();
  return doc ? doc->DetailView() : nullptr;
}

bool CImsDoc::OnOpenDocument(const char* path) {
  m_location.Clear();
  CQvImsFrg& frg = ImsFrg();
  imsloc::Location location;
  // The whole file is read before the document's location changes, so that a file that
  // cannot be read leaves nothing half open.
  if (!imsloc::Location::ReadFile(path, &location)) {
    Tell(IDS_OPEN_FAILED, MB_OK | MB_ICONSTOP, ShownName(path), std::strerror(errno));
    frg.SetImsUsable(false);
    return false;
  }
  if (location.Empty()) {
    Tell(IDS_OPEN_EMPTY, MB_OK | MB_ICONSTOP, ShownName(path));
    frg.SetImsUsable(false);
    return false;
  }
  // IMSDAT separates the directories with ";": a directory with one in its name would reach
  // the run-time as two.
  if (int unusable = location.FindUnusable(); unusable >= 0) {
    CString format, text;
    format.LoadString(IDS_LOCATION_SEMICOLON);
    text.Format(format, location.Entries()[static_cast<std::size_t>(unusable)].text.c_str());
    AppMessageBox(text, MB_OK | MB_ICONSTOP, 0);
    frg.SetImsUsable(false);
    return false;
  }
  m_location = std::move(location);
  // The catalog conversations and the programs the plug-in starts take it from there; this
  // process's environment stays as it is.
  frg.SetOpenLocation(&m_location);

  CString title;
  title.LoadString(IDS_LOCATION_TITLE);
  SetTitle(title + ShownName(path));

  if (frg.LocationService()) frg.LocationService()->SetLocationOpen(1);
  frg.SetImsUsable(true);

  // A directory that is not there is named; the others open as they are.
  m_strMissing = MissingDirectories();
  if (!m_strMissing.IsEmpty())
    Tell(IDS_OPEN_MISSING_DIRS, MB_OK | MB_ICONEXCLAMATION, ShownName(path), m_strMissing.Left(m_strMissing.GetLength() - 1));
  // A server that cannot be reached, or that refuses the role (a wrong or missing password),
  // is told with its own reason; the other locations open.
  if (const CString servers = UnreachableServers(); !servers.IsEmpty())
    Tell(IDS_OPEN_SERVERS_FAILED, MB_OK | MB_ICONEXCLAMATION, ShownName(path), servers.Left(servers.GetLength() - 1));
  return true;
}

CString CImsDoc::UnreachableServers() {
  CString failed;
  CatalogLock lock(m_location);
  for (const imsloc::LocationEntry& entry : m_location.Entries()) {
    if (entry.kind != imsloc::EntryKind::Server) continue;
    const WORD number = static_cast<WORD>(&entry - m_location.Entries().data() + 1);
    CatalogRequest request{};
    const DWORD status = lock.OpenToRead(&request, IMS_CAT_SYSTEM, number) & 0xFFFFu;
    if (status == 0 || status == IMS_STATUS_READ_ONLY) {
      lock.CloseFile(&request, IMS_CAT_SYSTEM);
      continue;
    }
    // No system file yet is a catalog that was reached; a refusal by the host is told elsewhere.
    if (status == IMS_STATUS_NO_FILE || status == IMS_OPEN_REFUSED) continue;
    std::string reason(request.MessageText, sizeof request.MessageText);
    reason.erase(reason.find_last_not_of(' ') + 1);
    CString line;
    line.Format("location %d: %s: %s\n", static_cast<int>(number), imsloc::ShownText(entry.text).c_str(), reason.c_str());
    failed += line;
  }
  return failed;
}

CString CImsDoc::MissingDirectories() {
  CString missing;
  for (const imsloc::LocationEntry& entry : m_location.Entries()) {
    if (entry.kind == imsloc::EntryKind::Server || IsDirectory(entry.text.c_str())) continue;
    CString line;
    line.Format("location %d: %s\n", static_cast<int>(&entry - m_location.Entries().data()) + 1, entry.text.c_str());
    missing += line;
  }
  return missing;
}

void CImsDoc::ReportDirectoriesGone() {
  const CString missing = MissingDirectories();
  // Only the lines not told before: a directory that stays away is not told at every F5.
  CString gone;
  int start = 0;
  while (start < missing.GetLength()) {
    int end = missing.Find('\n', start);
    const CString line = missing.Mid(start, end + 1 - start);
    if (m_strMissing.Find(line) < 0) gone += line;
    start = end + 1;
  }
  m_strMissing = missing;
  if (!gone.IsEmpty())
    Tell(IDS_LOCATION_DIRS_GONE, MB_OK | MB_ICONEXCLAMATION, ShownName(GetPathName()), gone.Left(gone.GetLength() - 1));
}

void CImsDoc::OnCloseDocument() {
  CQvImsFrg& frg = ImsFrg();
  if (frg.LocationService()) frg.LocationService()->SetLocationOpen(0);
  frg.SetOpenLocation(nullptr);
  CDocument::OnCloseDocument();  // destroys the frames and views and deletes this document
  frg.SetImsUsable(false);
  frg.SetLocationDoc(nullptr);
}

void CImsDoc::OnUpdateFileSave(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
