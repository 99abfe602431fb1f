// HostApp.cpp - the host application: main window, documents, commands and events.
// SPDX-License-Identifier: Apache-2.0
#include "HostApp.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "HostHelp.h"
#include "HostAccelerators.h"
#include "HostServices.h"
#include "ListCommands.h"
#include "ListExport.h"
#include "OptionsDialog.h"
#include "RecentFiles.h"
#include "SourceFrame.h"
#include "ide_ims_interfaces.h"
#include "afx_frontend.h"
#include "ide_listctrl.h"

const MessageMap* HostMainFrame::GetMessageMap() const {
  static const MessageMap map(CFrameWnd::ClassMessageMap(), {});
  return &map;
}

const MessageMap* HostApp::GetMessageMap() const {
  static const MessageMap map(CWinApp::ClassMessageMap(), {
      Command(ID_FILE_OPEN, &HostApp::OnFileOpen),
      Command(ID_FILE_CLOSE, &HostApp::OnFileClose),
      UpdateCommand(ID_FILE_CLOSE, &HostApp::OnUpdateFileClose),
      Command(ID_APP_EXIT, &HostApp::OnAppExit),
      Command(ID_HOST_FILE_REFRESH, &HostApp::OnFileRefresh),
      CommandRange(ID_HOST_FILE_RECENT_FIRST, ID_HOST_FILE_RECENT_FIRST + kRecentFileCount - 1, &HostApp::OnFileRecent),
      Command(ID_HOST_BUILD, &HostApp::OnBuild),
      UpdateCommand(ID_HOST_BUILD, &HostApp::OnUpdateBuild),
      Command(ID_HOST_BUILD_STOP, &HostApp::OnBuildStop),
      UpdateCommand(ID_HOST_BUILD_STOP, &HostApp::OnUpdateBuildStop),
      Command(ID_HOST_TOOLS_OPTIONS, &HostApp::OnToolsOptions),
      Command(ID_HOST_TOOLS_IMS_TERMINAL, &HostApp::OnToolsImsTerminal),
      UpdateCommand(ID_HOST_TOOLS_IMS_TERMINAL, &HostApp::OnUpdateToolsImsTerminal),
      Command(ID_HOST_WINDOW_NEXT, &HostApp::OnWindowNext),
      CommandRange(ID_HOST_WINDOW_FIRST, ID_HOST_WINDOW_FIRST + kWindowListCount - 1, &HostApp::OnWindowActivate),
      Command(ID_HOST_HELP_ABOUT, &HostApp::OnHelpAbout),
      Command(ID_HOST_HELP_CONTENTS, &HostApp::OnHelpContents),
      Command(ID_HOST_FILE_PROPERTIES, &HostApp::OnFileProperties),
      UpdateCommand(ID_HOST_FILE_PROPERTIES, &HostApp::OnUpdateFileProperties),
      Command(ID_HOST_FILE_NEW_DBD, &HostApp::OnFileNewDbd),
      Command(ID_HOST_FILE_NEW_PSB, &HostApp::OnFileNewPsb),
      Command(ID_HOST_FILE_NEW_STAGE1, &HostApp::OnFileNewStage1),
      Command(ID_HOST_FILE_EXPORT_LIST, &HostApp::OnFileExportList),
      UpdateCommand(ID_HOST_FILE_EXPORT_LIST, &HostApp::OnUpdateFileExportList),
      Command(ID_EDIT_COPY, &HostApp::OnEditCopy),
      UpdateCommand(ID_EDIT_COPY, &HostApp::OnUpdateEditCopy),
  });
  return &map;
}

HostApp::HostApp(HostSettings settings, Transcript* transcript)
    : m_settings(std::move(settings)), m_transcript(transcript), m_services(std::make_unique<HostServices>(*this)),
      m_programs(std::make_unique<ProgramRuns>(m_settings.logDir, transcript)) {
  m_services->OfferAll();
  m_build = std::make_unique<BuildController>(*this);
  AfxAddWindowObserver(this);
}

HostApp::~HostApp() {
  Shutdown();
  AfxRemoveWindowObserver(this);
  DiscardTemporaryProfile();
}

void HostApp::DiscardTemporaryProfile() { m_profile.Discard(); }

bool HostApp::Initialize(std::string* error) {
  if (!m_profile.Open(m_settings.profilePath, error)) return false;
  SetProfile(&m_profile.Profile());
  if (m_settings.pluginDir.empty()) m_settings.pluginDir = ExecutableDir() + "/../lib/imside/plugins";
  m_sources = std::make_unique<SourceWindows>();
  m_mainFrame = std::make_unique<HostMainFrame>(this);
  m_mainFrame->Create("mainframe", "imside", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
  m_pMainWnd = m_mainFrame.get();
  ::BuildMainMenu(m_menu);
  m_mainFrame->SetMenu(&m_menu);
  m_mainFrame->SetAccelerators(&HostAccelerators());
  m_recent = LoadRecentFiles(*this);
  ShowRecentFiles();
  return true;
}

void HostApp::Shutdown() {
  if (m_shutDown) return;
  m_shutDown = true;
  // A build still running ends with the host.
  if (m_build->Running()) {
    m_build->Stop();
    m_build->Wait(5);
  }
  if (m_mainFrame) {
    // Whoever ends the host has asked about unsaved changes already.
    SourceFrame::s_closeWithoutAsking = true;
    for (CMDIChildWnd* child : m_mainFrame->GetChildFrames()) child->SendMessage(WM_CLOSE);
    SourceFrame::s_closeWithoutAsking = false;
  }
  for (LoadedPlugin& p : m_plugins)
    for (CIdeFragment* f : p.fragments)
      CallGuarded(p, "OnReleaseServices", [&] {
        f->OnReleaseServices();
        return true;
      });
  // The templates are the plug-ins' classes: drop them while the modules are still there.
  DeleteDocTemplates();
  if (m_sources) m_sources->Reset();
  if (m_mainFrame) m_mainFrame->DestroyWindow();
  m_pMainWnd = nullptr;
  ReapPrograms();
}

void HostApp::SetServiceOffered(const GUID& iid, bool offered) {
  SetService(iid, offered ? m_services->Service(iid) : nullptr);
}

int HostApp::ImsStatus() const {
  if (m_imsStatusSet) return m_imsStatus;
  // IMS support is available while the IMS run-time can be found.
  return FileExists(RuntimeDirectory() + "/zqimsgen.so") ? 0 : -1;
}

void HostApp::SetBuilding(bool building) { m_building = building; }

bool HostApp::IsBuilding() const { return m_building || (m_build && m_build->Running()); }

void HostApp::IdlePass() {
  ShowWindowList();
  if (m_mainFrame) m_menu.UpdateItems(m_mainFrame.get());
  for (LoadedPlugin& p : m_plugins)
    for (CIdeFragment* f : p.fragments)
      CallGuarded(p, "OnIdle", [&] {
        f->OnIdle(0);
        return true;
      });
  OnIdle(0);
}

bool HostApp::OnIdle(long) {
  WithdrawSwitchedOff();
  ReapPrograms();
  m_build->Poll();
  return false;
}

CDocument* HostApp::OpenDocument(const char* name) {
  std::string documentName = name ? name : "";
  m_transcript->Line("document: " + documentName);
  SourceRequest request;
  std::string path;
  std::vector<std::string> dirs;
  int line = 0;
  bool source = ParseSourceDocumentName(documentName, &request);
  if (source) {
    // The name says no location: the entry the person acts on does (its row's Location), and
    // its directory is looked in first, then the others in location order.
    dirs = LocationDirectories();
    std::string own = ActiveRowLocation(m_mainFrame ? m_mainFrame->MDIGetActive() : nullptr);
    auto at = std::find(dirs.begin(), dirs.end(), own);
    if (at != dirs.end()) std::rotate(dirs.begin(), at, at + 1);
    path = request.kind == "MFS" ? FindMfsSourceFile(request.name, dirs, &line) : FindSourceFile(request, dirs);
  }
  CDocument* doc = nullptr;
  // An MFS name's source opens at its statement, where the screen beside it shows its format.
  if (!path.empty()) doc = OpenSource(path, line);
  if (!doc) {
    std::string text;
    if (!source) {
      text = "No component opens the document " + documentName + ".";
    } else if (!path.empty()) {
      text = "The source of " + request.kind + " " + request.name + ", " + path + ", cannot be read.";
    } else {
      // The generated object is in the catalog, its source is not beside it.
      text = "The source of " + request.kind + " " + request.name + " (" +
             (request.kind == "MFS" ? "a MSG or FMT statement named so in a .mfs file"
                                    : request.name + (request.kind == "DBD" ? ".dbd" : ".psb")) +
             ") is not in the location's directories";
      for (std::size_t i = 0; i < dirs.size(); ++i) text += (i ? ", " : ": ") + dirs[i];
      text += ".";
    }
    AppMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
    return nullptr;
  }
  // A PCB's document: the caret on that PCB's statement.
  if (request.pcb > 0) SourceWindows::GoToStatement(doc, "PCB", request.pcb);
  return doc;
}

CDocument* HostApp::OpenSource(const std::string& path, int line) {
  return m_sources ? m_sources->OpenSource(path, line) : nullptr;
}

CDocument* HostApp::OpenDocumentFile(const char* path) {
  if (path && SourceKindOfPath(path) != SourceKind::Unknown) {
    // A source the person opens is a recent file; one a component shows by name is not.
    CDocument* doc = OpenSource(path);
    if (doc) AddToRecentFileList(path);
    return doc;
  }
  return CIdeApp::OpenDocumentFile(path);
}

CDocument* HostApp::OpenListing(const std::string& path, const std::string& title) {
  return m_sources ? m_sources->OpenListing(path, title) : nullptr;
}

void HostApp::ShowReports(const std::vector<StartedProgram>& ended) {
  for (const StartedProgram& p : ended)
    if (std::string title = ReportTitle(p); !title.empty()) OpenListing(p.logPath, title);
}

bool HostApp::QueryCloseAll() { return !m_sources || m_sources->QueryCloseAll(); }

std::string HostApp::RecoveryDir() const {
  const std::string& profile = m_profile.Path();
  std::size_t slash = profile.find_last_of('/');
  return (slash == std::string::npos ? std::string(".") : profile.substr(0, slash)) + "/recovery";
}

int HostApp::KeepUnsavedSources() {
  if (!m_sources) return 0;
  std::string error;
  int kept = m_sources->WriteRecoveryCopies(RecoveryDir(), &error);
  if (kept > 0) m_transcript->Line("kept the unsaved text of " + std::to_string(kept) + " source(s) in " + RecoveryDir());
  if (!error.empty()) m_transcript->Line("error: cannot keep unsaved text: " + error);
  return kept;
}

int HostApp::OfferKeptSources() {
  std::vector<std::string> copies = SourceWindows::RecoveryCopies(RecoveryDir());
  if (copies.empty() || !m_sources) return 0;
  std::string names;
  for (const std::string& copy : copies) {
    std::string name = SourceWindows::RecoveredName(copy);
    if (name.empty()) continue;
    names += (names.empty() ? "" : ", ") + name;
  }
  if (names.empty()) return 0;
  std::string question = "The last session ended with unsaved changes to " + names +
                         ". Open them again?\n\nYes opens them as unsaved changes; No drops them; Cancel asks again "
                         "at the next start.";
  int answer = AppMessageBox(question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION, 0);
  if (answer == IDCANCEL) return 0;
  int opened = 0;
  for (const std::string& copy : copies) {
    if (answer == IDNO) {
      std::remove(copy.c_str());
      continue;
    }
    if (m_sources->RestoreRecoveryCopy(copy)) ++opened;
    else m_transcript->Line("error: cannot open the kept text " + copy);
  }
  return opened;
}

void HostApp::NewSource(SourceKind kind) {
  if (m_sources) m_sources->NewSource(kind);
}

void HostApp::OnEditCopy() { CopySelectedRows(m_mainFrame.get()); }

void HostApp::OnUpdateEditCopy(CCmdUI* ui) { UpdateCopySelectedRows(m_mainFrame.get(), ui); }

void HostApp::OnFileExportList() { ExportShownList(m_mainFrame.get(), *m_transcript); }

void HostApp::OnUpdateFileExportList(CCmdUI* ui) { UpdateExportShownList(m_mainFrame.get(), ui); }

std::string HostApp::ListStatusText() { return ShownListStatus(m_mainFrame.get()); }

void HostApp::OnFileNewDbd() { NewSource(SourceKind::Dbd); }
void HostApp::OnFileNewPsb() { NewSource(SourceKind::Psb); }
void HostApp::OnFileNewStage1() { NewSource(SourceKind::Stage1); }

imsloc::Location HostApp::OpenLocation() {
  // The plug-in that holds the open location says what it is.
  imsloc::Location location;
  const LoadedPlugin* owner = nullptr;
  auto* info = static_cast<IImsLocationInfo*>(FindPluginInterface(IID_IImsLocationInfo, &owner));
  if (!info) return location;
  CallGuarded(*owner, "IImsLocationInfo", [&] {
    const std::int32_t count = info->GetEntryCount();
    for (std::int32_t n = 1; n <= count; ++n) {
      std::int32_t kind = 0;
      std::string text(4096, '\0');
      std::int32_t length = info->GetEntry(n, &kind, text.data(), static_cast<std::int32_t>(text.size()));
      if (length >= static_cast<std::int32_t>(text.size())) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        length = info->GetEntry(n, &kind, text.data(), length + 1);
      }
      text.resize(static_cast<std::size_t>(std::max<std::int32_t>(length, 0)));
      location.Add({kind == IMS_ENTRY_SERVER ? imsloc::EntryKind::Server : imsloc::EntryKind::Directory, text, 0});
    }
    info->Release();
    return true;
  });
  return location;
}

std::vector<std::string> HostApp::LocationDirectories() { return OpenLocation().Directories(); }

std::vector<std::string> HostApp::LocationEnvironment() {
  const imsloc::Location location = OpenLocation();
  std::vector<std::string> variables;
  if (location.Empty()) return variables;
  for (const auto& [name, value] : location.Environment()) variables.push_back(name + "=" + value);
  return variables;
}

CString HostApp::ProgramLogPath(const CString& program) { return CString(m_programs->NewLogPath(program.str())); }

CString HostApp::ProgramSearchPath() const {
  // The programs the plug-in starts (zqimsw, IMSUTILCMD, DBDMAP, ...) live beside the host,
  // in the build tree and when installed; the user's PATH comes after them.
  std::string dirs = ExecutableDir() + ":" + RuntimeDirectory();
  const char* path = std::getenv("PATH");
  if (path && *path) dirs += std::string(":") + path;
  return CString(dirs);
}

void HostApp::OnProgramStarted(const CString& commandLine, int pid, const CString& logPath) {
  m_transcript->Line("launch: " + commandLine.str());
  m_programs->Started(commandLine.str(), pid, logPath.str());
}

void HostApp::OnProgramNotStarted(const CString& commandLine, const CString& reason) {
  m_transcript->Line("launch failed: " + commandLine.str() + " | " + reason.str());
}

std::vector<HostApp::StartedProgram> HostApp::ReapPrograms() {
  std::vector<StartedProgram> ended = m_programs->Reap();
  ShowReports(ended);
  return ended;
}

std::vector<HostApp::StartedProgram> HostApp::WaitForPrograms() {
  std::vector<StartedProgram> ended = m_programs->WaitAll();
  ShowReports(ended);
  return ended;
}

void HostApp::LocationChanged(bool open) {
  m_locationOpen = open;
  m_transcript->Line(open ? "location: open" : "location: closed");
}

void HostApp::OnFileOpen() {
  FileDialogRequest request;
  request.open = true;
  request.defaultExt = "imsl";
  request.filter =
      "IMS Location (*.imsl)|*.imsl|IMS Sources (*.dbd;*.psb;*.mfs;*.asm)|*.dbd;*.psb;*.mfs;*.asm|All Files (*.*)|*.*||";
  request.flags = 4;
  if (AfxGetFrontEnd()->RunFileDialog(request)) OpenDocumentFile(request.result);
}

void HostApp::OnFileClose() {
  if (CMDIChildWnd* child = m_mainFrame ? m_mainFrame->MDIGetActive() : nullptr) child->SendMessage(WM_CLOSE);
}

void HostApp::OnUpdateFileClose(CCmdUI* ui) { ui->Enable(m_mainFrame && m_mainFrame->MDIGetActive() != nullptr); }

void HostApp::OnFileRefresh() { CIdeListCtrl::RefreshAllLists(); }

void HostApp::ShowRecentFiles() { ::ShowRecentFiles(m_menu.GetSubMenu(0), m_recent, ID_HOST_FILE_RECENT_FIRST); }

void HostApp::AddToRecentFileList(const char* path) {
  // Kept as a full path: the list reopens the file from wherever the host runs next time.
  char full[PATH_MAX];
  CWinApp::AddToRecentFileList(path && realpath(path, full) ? full : path);
  SaveRecentFiles(*this, m_recent);
  ShowRecentFiles();
}

void HostApp::OnFileRecent(UINT id) {
  std::size_t index = id - ID_HOST_FILE_RECENT_FIRST;
  if (index >= m_recent.size()) return;
  CString path = m_recent[index];
  // A file that is gone is said so once, before any window is made for it; one that is there
  // but does not open has been explained by the component that opened it.
  if (FileExists(path.str())) {
    OpenDocumentFile(path);
    return;
  }
  std::string text = "The file " + path.str() + " does not exist any more; it is taken off the recent files.";
  AppMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
  m_recent.erase(m_recent.begin() + static_cast<long>(index));
  SaveRecentFiles(*this, m_recent);
  ShowRecentFiles();
}

void HostApp::OnAppExit() {
  if (QueryCloseAll()) m_exitRequested = true;
}

void HostApp::OnBuild() { m_build->BuildActive(); }

void HostApp::OnUpdateBuild(CCmdUI* ui) { ui->Enable(!IsBuilding()); }

void HostApp::OnBuildStop() {
  if (m_build->Running()) m_build->Stop();
  else m_building = false;
}

void HostApp::OnUpdateBuildStop(CCmdUI* ui) { ui->Enable(IsBuilding()); }

void HostApp::OnToolsOptions() {
  char plugins[PATH_MAX];
  std::string pluginDir = realpath(m_settings.pluginDir.c_str(), plugins) ? plugins : m_settings.pluginDir;
  OptionsDialog dialog(*this, "Settings: " + m_profile.Path() + "\nPlug-ins: " + pluginDir);
  if (dialog.DoModal() != IDOK || dialog.Save()) return;
  // Nothing half saved: the settings in use and in the file stay the old ones.
  CIniProfile& profile = m_profile.Profile();
  profile.DiscardChanges();
  const std::string text = "The settings could not be saved in " + profile.Path() + ": " + profile.LastError() +
                           ".\nThe settings stay as they were.";
  AppMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
}

void HostApp::OnToolsImsTerminal() {
  const std::vector<std::string> directories = LocationDirectories();
  if (directories.empty()) {
    AppMessageBox("The terminal runs the transactions of an IMS Location: open one first.", MB_OK | MB_ICONINFORMATION, 0);
    return;
  }
  m_transcript->Line("terminal: " + directories.front());
  if (!m_terminalUi || !m_terminalUi(directories.front(), LocationEnvironment(), ExecutableDir() + "/imsrun"))
    AppMessageBox("The terminal needs the desktop window; on the command line, imsterm is the same terminal.",
                  MB_OK | MB_ICONINFORMATION, 0);
}

void HostApp::OnUpdateToolsImsTerminal(CCmdUI* ui) { ui->Enable(!LocationDirectories().empty()); }

void HostApp::OnWindowNext() {
  if (!m_mainFrame) return;
  auto children = m_mainFrame->GetChildFrames();
  if (children.size() < 2) return;
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i] == m_mainFrame->MDIGetActive()) {
      children[(i + 1) % children.size()]->MDIActivate();
      return;
    }
}

void HostApp::ShowWindowList() {
  CMenu* window = nullptr;
  for (const CMenu::Item& item : m_menu.Items())
    if (item.popup && item.text == "&Window") window = item.popup.get();
  if (!window) return;
  // Take out the list (and its separator) an earlier pass put in.
  for (int pos = window->GetMenuItemCount() - 1; pos >= 0; --pos) {
    const UINT id = window->GetMenuItemID(pos);
    if (id >= ID_HOST_WINDOW_FIRST && id < ID_HOST_WINDOW_FIRST + kWindowListCount) window->RemoveMenu(static_cast<UINT>(pos), MF_BYPOSITION);
  }
  const int last = window->GetMenuItemCount() - 1;
  if (last >= 0 && window->GetMenuItemID(last) == 0) window->RemoveMenu(static_cast<UINT>(last), MF_BYPOSITION);
  if (!m_mainFrame) return;
  const auto children = m_mainFrame->GetChildFrames();
  if (children.empty()) return;
  window->AppendMenu(MF_SEPARATOR);
  for (std::size_t i = 0; i < children.size() && i < static_cast<std::size_t>(kWindowListCount); ++i) {
    CDocument* doc = children[i]->GetActiveDocument();
    const CString title = doc ? doc->GetTitle() : children[i]->GetWindowTextValue();
    const std::string text = "&" + std::to_string(i + 1) + " " + title.str();
    window->AppendMenu(MF_STRING | (children[i] == m_mainFrame->MDIGetActive() ? UINT{MF_CHECKED} : UINT{0}),
                       ID_HOST_WINDOW_FIRST + static_cast<UINT>(i), text.c_str());
  }
}

void HostApp::OnWindowActivate(UINT id) {
  if (!m_mainFrame) return;
  const auto children = m_mainFrame->GetChildFrames();
  const std::size_t index = id - ID_HOST_WINDOW_FIRST;
  if (index < children.size()) children[index]->MDIActivate();
}

std::string HostApp::HelpFilePath() const { return ::HelpFilePath(); }

void HostApp::OnHelpContents() { ShowHelpContents(); }

void HostApp::OnWindowChanged(CWnd* window, WindowChange what) {
  if (!m_mainFrame) return;
  if ((window == m_mainFrame.get() && what == WindowChange::Active) ||
      (what == WindowChange::Text && window == m_mainFrame->MDIGetActive()))
    CheckTitle();
}

namespace {
// The main window's title: the active document's file as its window names it, then the
// program ("demo.imsl - imside"); the program alone without a document.
std::string MainWindowTitle(CMDIChildWnd* active) {
  CDocument* doc = active ? active->GetActiveDocument() : nullptr;
  if (!doc) return "imside";
  std::string title = doc->GetTitle().str();
  std::string path = doc->GetPathName().str();
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (!name.empty() && title.size() >= name.size() &&
      strcasecmp(title.c_str() + title.size() - name.size(), name.c_str()) == 0)
    name = title.substr(title.size() - name.size());
  if (name.empty()) name = title.empty() ? active->GetWindowTextValue().str() : title;
  if (name.empty()) return "imside";
  return name + (doc->IsModified() ? " *" : "") + " - imside";
}
}  // namespace

void HostApp::CheckTitle() {
  CMDIChildWnd* active = m_mainFrame->MDIGetActive();
  m_mainFrame->SetWindowText(MainWindowTitle(active).c_str());
  if (!active) {
    m_lastTitle.clear();
    return;
  }
  std::string title = active->GetWindowTextValue().str();
  if (title.empty() || title == m_lastTitle) return;
  m_lastTitle = title;
  m_transcript->Line("title: " + title);
}
