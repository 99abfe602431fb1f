// HostApp.cpp - the host application: profile, plug-ins, services, main window and events.
#include "HostApp.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BuildPlan.h"
#include "CardColumns.h"
#include "Clipboard.h"
#include "ListExport.h"
#include "HostAccelerators.h"
#include "OptionsDialog.h"
#include "ProgramLogs.h"
#include "RecentFiles.h"
#include "ide_ims_interfaces.h"
#include "SourceDocument.h"
#include "SourceFrame.h"
#include "SourceView.h"
#include "afx_filedialog.h"
#include "afx_frontend.h"
#include "ide_fragment.h"
#include "ide_listctrl.h"

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  std::string p(buf);
  return p.substr(0, p.find_last_of('/'));
}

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

// A temporary profile is removed when the host is ended by a signal too: the handler may
// only use what is safe in a signal, so the names are kept ready in fixed buffers.
char s_signalProfileDir[4096];
char s_signalProfileFile[4096 + 16];
volatile std::sig_atomic_t s_signalProfileSet = 0;

extern "C" void RemoveProfileAndEnd(int signal) {
  if (s_signalProfileSet) {
    unlink(s_signalProfileFile);
    rmdir(s_signalProfileDir);
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void RemoveTemporaryProfileOnSignal(const std::string& dir) {
  if (dir.size() >= sizeof s_signalProfileDir) return;
  std::memcpy(s_signalProfileDir, dir.c_str(), dir.size() + 1);
  std::snprintf(s_signalProfileFile, sizeof s_signalProfileFile, "%s/imside.ini", dir.c_str());
  s_signalProfileSet = 1;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) std::signal(signal, RemoveProfileAndEnd);
  }
}

void ForgetTemporaryProfileOnSignal() { s_signalProfileSet = 0; }

// The IMS run-time's module directory: $IMSRT_MODULE_DIR, else lib/imside/imsrt beside the host.
std::string RuntimeDirectory() {
  const char* dir = std::getenv("IMSRT_MODULE_DIR");
  if (dir && *dir) return dir;
  std::string bin = ExecutableDir();
  return bin.substr(0, bin.find_last_of('/')) + "/lib/imside/imsrt";
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// A service object with its own reference count; the host owns it.
template <class Interface>
class ServiceBase : public Interface {
 public:
  explicit ServiceBase(const GUID& iid) : m_iid(iid) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == m_iid || iid == IID_IUnknown) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++m_refs; }
  std::uint32_t Release() override { return m_refs ? --m_refs : 0; }
  std::uint32_t Refs() const { return m_refs; }

 private:
  GUID m_iid;
  std::uint32_t m_refs = 1;
};
}  // namespace

struct HostApp::Services {
  struct Build : ServiceBase<HostBuildService> {
    explicit Build(HostApp* a) : ServiceBase(IID_HostBuildService), app(a) {}
    // A component's own build command runs as the host's build.
    std::int32_t StartBuild(const char* command) override {
      if (app->IsBuilding()) return 0;
      std::string error;
      if (command && *command) return app->Builds().BuildCommand(command, &error) ? 1 : 0;
      app->SetBuilding(true);
      return 1;
    }
    std::int32_t StopBuild() override {
      app->Builds().Stop();
      app->SetBuilding(false);
      return 1;
    }
    std::int32_t IsBuilding() override { return app->IsBuilding() ? 1 : 0; }
    HostApp* app;
  } build;
  struct Ims : ServiceBase<HostImsService> {
    explicit Ims(HostApp* a) : ServiceBase(IID_HostImsService), app(a) {}
    std::int32_t QueryStatus() override { return app->ImsStatus(); }
    std::int32_t GetRuntimeDirectory(char* buffer, std::int32_t size) override {
      std::string dir = RuntimeDirectory();
      if (!buffer || size <= 0) return 0;
      std::strncpy(buffer, dir.c_str(), static_cast<std::size_t>(size) - 1);
      buffer[size - 1] = '\0';
      return 1;
    }
    HostApp* app;
  } ims;
  struct Location : ServiceBase<HostLocationService> {
    explicit Location(HostApp* a) : ServiceBase(IID_HostLocationService), app(a) {}
    std::int32_t ShowStatusText(const char*) override { return 1; }
    std::int32_t AppendLog(const char* line) override {
      app->GetTranscript()->Line(std::string("log: ") + (line ? line : ""));
      return 1;
    }
    std::int32_t SetLocationOpen(std::int32_t open) override {
      app->LocationChanged(open != 0);
      return 1;
    }
    HostApp* app;
  } location;
  struct Project : ServiceBase<HostProjectService> {
    Project() : ServiceBase(IID_HostProjectService) {}
  } project;

  explicit Services(HostApp* app) : build(app), ims(app), location(app) {}
};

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
      Command(ID_HOST_WINDOW_NEXT, &HostApp::OnWindowNext),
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
    : m_settings(std::move(settings)), m_transcript(transcript), m_services(std::make_unique<Services>(this)) {
  SetService(IID_HostProjectService, &m_services->project);
  SetService(IID_HostBuildService, &m_services->build);
  SetService(IID_HostImsService, &m_services->ims);
  SetService(IID_HostLocationService, &m_services->location);
  m_build = std::make_unique<BuildController>(*this);
  AfxAddWindowObserver(this);
}

HostApp::~HostApp() {
  Shutdown();
  AfxRemoveWindowObserver(this);
  DiscardTemporaryProfile();
}

void HostApp::DiscardTemporaryProfile() {
  if (m_tempProfileDir.empty()) return;
  ForgetTemporaryProfileOnSignal();
  // The directory is the host's own (mkdtemp): whatever is in it goes, the profile and any
  // file a save left half way.
  if (DIR* dir = opendir(m_tempProfileDir.c_str())) {
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    for (const std::string& name : names) unlinkat(dirfd(dir), name.c_str(), 0);
    closedir(dir);
  }
  rmdir(m_tempProfileDir.c_str());
  m_tempProfileDir.clear();
}

bool HostApp::Initialize(std::string* error) {
  std::string path = m_settings.profilePath;
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/imside-profile-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      *error = "cannot create a temporary profile in " + tmpl.substr(0, tmpl.find_last_of('/'));
      return false;
    }
    m_tempProfileDir = tmpl;
    path = m_tempProfileDir + "/imside.ini";
    RemoveTemporaryProfileOnSignal(m_tempProfileDir);
  }
  m_profile.Load(path);
  SetProfile(&m_profile);
  if (m_profile.IsNew()) {
    // A new profile switches the IMS locations on, so that the demo opens.
    m_profile.Set("Ide", "Enable IMSL", "1");
    m_profile.Set("Ide", "IMS All Categories", "1");
    m_profile.Save();
  }
  if (m_settings.pluginDir.empty()) m_settings.pluginDir = ExecutableDir() + "/../lib/imside/plugins";
  m_logs = std::make_unique<ProgramLogs>(m_settings.logDir);
  m_sourceTemplate = std::make_unique<CMultiDocTemplate>(0, AFX_RUNTIME_CLASS(SourceDocument),
                                                         AFX_RUNTIME_CLASS(SourceFrame), AFX_RUNTIME_CLASS(SourceView));
  m_mainFrame = std::make_unique<HostMainFrame>(this);
  m_mainFrame->Create("mainframe", "imside", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
  m_pMainWnd = m_mainFrame.get();
  BuildMainMenu();
  m_mainFrame->SetMenu(&m_menu);
  m_mainFrame->SetAccelerators(&HostAccelerators());
  m_recent = LoadRecentFiles(*this);
  ShowRecentFiles();
  return true;
}

void HostApp::BuildMainMenu() {
  m_menu.CreateMenu();
  auto file = std::make_unique<CMenu>();
  file->CreatePopupMenu();
  auto fileNew = std::make_unique<CMenu>();
  fileNew->CreatePopupMenu();
  fileNew->AppendMenu(MF_STRING, ID_HOST_FILE_NEW_DBD, "&DBD Source");
  fileNew->AppendMenu(MF_STRING, ID_HOST_FILE_NEW_PSB, "&PSB Source");
  fileNew->AppendMenu(MF_STRING, ID_HOST_FILE_NEW_STAGE1, "&Stage 1 Deck");
  file->AppendPopup(std::move(fileNew), "&New");
  file->AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open...");
  file->AppendMenu(MF_STRING, ID_FILE_CLOSE, "&Close");
  file->AppendMenu(MF_STRING, ID_HOST_FILE_REFRESH, "&Refresh");
  file->AppendMenu(MF_STRING, ID_FILE_SAVE, "&Save");
  file->AppendMenu(MF_STRING, ID_FILE_SAVE_AS, "Save &As...");
  file->AppendMenu(MF_SEPARATOR);
  file->AppendMenu(MF_STRING, ID_HOST_FILE_EXPORT_LIST, "Export &List...");
  file->AppendMenu(MF_STRING, ID_HOST_FILE_PROPERTIES, "IMS &Properties of File...");
  file->AppendMenu(MF_SEPARATOR);
  file->AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
  m_menu.AppendPopup(std::move(file), "&File");
  auto edit = std::make_unique<CMenu>();
  edit->CreatePopupMenu();
  edit->AppendMenu(MF_STRING, ID_EDIT_UNDO, "&Undo");
  edit->AppendMenu(MF_STRING, ID_EDIT_REDO, "&Redo");
  edit->AppendMenu(MF_SEPARATOR);
  edit->AppendMenu(MF_STRING, ID_EDIT_CUT, "Cu&t");
  edit->AppendMenu(MF_STRING, ID_EDIT_COPY, "&Copy");
  edit->AppendMenu(MF_STRING, ID_EDIT_PASTE, "&Paste");
  edit->AppendMenu(MF_STRING, ID_EDIT_SELECT_ALL, "Select &All");
  edit->AppendMenu(MF_SEPARATOR);
  edit->AppendMenu(MF_STRING, ID_EDIT_FIND, "&Find...");
  edit->AppendMenu(MF_STRING, ID_EDIT_REPEAT, "Find &Next");
  edit->AppendMenu(MF_STRING, ID_EDIT_REPLACE, "R&eplace...");
  edit->AppendMenu(MF_STRING, ID_HOST_EDIT_GOTO, "&Go to Line...");
  m_menu.AppendPopup(std::move(edit), "&Edit");
  auto build = std::make_unique<CMenu>();
  build->CreatePopupMenu();
  build->AppendMenu(MF_STRING, ID_HOST_BUILD, "&Build");
  build->AppendMenu(MF_STRING, ID_HOST_BUILD_STOP, "&Stop Build");
  m_menu.AppendPopup(std::move(build), "&Build");
  auto tools = std::make_unique<CMenu>();
  tools->CreatePopupMenu();
  tools->AppendMenu(MF_STRING, ID_HOST_TOOLS_OPTIONS, "&Options...");
  m_menu.AppendPopup(std::move(tools), "&Tools");
  auto window = std::make_unique<CMenu>();
  window->CreatePopupMenu();
  window->AppendMenu(MF_STRING, ID_HOST_WINDOW_NEXT, "&Next Window");
  m_menu.AppendPopup(std::move(window), "&Window");
  auto help = std::make_unique<CMenu>();
  help->CreatePopupMenu();
  help->AppendMenu(MF_STRING, ID_HOST_HELP_CONTENTS, "imside &Help");
  help->AppendMenu(MF_SEPARATOR);
  help->AppendMenu(MF_STRING, ID_HOST_HELP_ABOUT, "&About imside...");
  m_menu.AppendPopup(std::move(help), "&Help");
}

void HostApp::StartPlugins() {
  if (m_pluginsStarted) return;
  m_pluginsStarted = true;
  PluginLoader loader;
  m_plugins = loader.LoadDirectory(m_settings.pluginDir, &m_problems);
  for (const std::string& p : m_problems) std::fprintf(stderr, "imside: plug-in %s\n", p.c_str());
  // Each start-up step only while the ones before it succeeded.
  for (LoadedPlugin& p : m_plugins)
    for (CIdeFragment* f : p.fragments)
      CallGuarded(p, "OnHostServicesReady", [&] { return f->OnHostServicesReady() != 0; }) &&
          CallGuarded(p, "OnMergeMenus", [&] { return f->OnMergeMenus(&m_menu) != 0; }) &&
          CallGuarded(p, "OnCreateDocTemplates", [&] { return f->OnCreateDocTemplates() != 0; });
}

LoadedPlugin* HostApp::PluginOwning(CIdeFragment* fragment) {
  for (LoadedPlugin& p : m_plugins)
    if (std::find(p.fragments.begin(), p.fragments.end(), fragment) != p.fragments.end()) return &p;
  return nullptr;
}

void HostApp::SwitchOff(const LoadedPlugin& plugin, const std::string& problem) {
  LoadedPlugin* p = nullptr;
  for (LoadedPlugin& candidate : m_plugins)
    if (&candidate == &plugin || (candidate.handle == plugin.handle && candidate.name == plugin.name)) p = &candidate;
  if (!p || !p->enabled) return;
  p->enabled = false;
  const std::string text = problem + "; the plug-in is switched off";
  m_problems.push_back(text);
  std::fprintf(stderr, "imside: plug-in %s\n", text.c_str());
  m_transcript->Line("plug-in: " + text);
  // Commands no longer go to its objects. Its windows may be on the stack of this very call,
  // so its documents and their types go later, at the next idle pass.
  for (CIdeFragment* f : p->fragments) m_fragments.erase(std::remove(m_fragments.begin(), m_fragments.end(), f), m_fragments.end());
}

void HostApp::WithdrawSwitchedOff() {
  for (LoadedPlugin& p : m_plugins) {
    if (p.enabled || p.withdrawn) continue;
    p.withdrawn = true;
    std::vector<CDocTemplate*> own;
    for (CDocTemplate* t : m_templates) {
      auto* ide = dynamic_cast<CIdeMultiDocTemplate*>(t);
      const bool owner = ide && std::find(p.fragments.begin(), p.fragments.end(), ide->m_pOwner) != p.fragments.end();
      if (ide && (owner || (p.module && ide->GetModule() == p.module))) own.push_back(t);
    }
    for (CDocTemplate* t : own) {
      const std::vector<CDocument*> documents = t->GetDocuments();
      for (CDocument* doc : documents) {
        try {
          CModuleSwitch module(p.module);
          doc->OnCloseDocument();
        } catch (...) {
        }
      }
      if (!t->GetDocuments().empty()) continue;  // a document that would not close keeps its type
      m_templates.erase(std::remove(m_templates.begin(), m_templates.end(), t), m_templates.end());
      delete t;
    }
  }
}

bool HostApp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CWinApp::OnCmdMsg(id, code, extra, info)) return true;
  // A copy: a plug-in switched off on the way leaves the list.
  const std::vector<CIdeFragment*> fragments = m_fragments;
  for (CIdeFragment* f : fragments) {
    if (std::find(m_fragments.begin(), m_fragments.end(), f) == m_fragments.end()) continue;
    LoadedPlugin* p = PluginOwning(f);
    if (!p) {
      if (f->OnCmdMsg(id, code, extra, info)) return true;
      continue;
    }
    bool handled = false;
    CallGuarded(*p, code == CN_UPDATE_COMMAND_UI ? "the update of command " + std::to_string(id)
                                                  : "command " + std::to_string(id),
                [&] {
                  handled = f->OnCmdMsg(id, code, extra, info);
                  return true;
                });
    if (handled) return true;
  }
  return false;
}

void HostApp::SendCommand(CWnd* target, UINT id) {
  if (!target) return;
  GuardedCommand(id, [&] { target->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0); });
}

void HostApp::CommandThrew(UINT id, const std::string& why) {
  // The handler was in a window of a plug-in: the plug-in whose commands include this one.
  for (LoadedPlugin& p : m_plugins) {
    const std::vector<IdeResourceRange>* ranges = p.module ? GetModuleRanges(p.module) : nullptr;
    if (!ranges) continue;
    for (const IdeResourceRange& r : *ranges)
      if (r.kind == 1 && id >= r.first && id <= r.last) {
        SwitchOff(p, p.name + ": command " + std::to_string(id) + " " + why);
        return;
      }
  }
  const std::string text = "command " + std::to_string(id) + " " + why;
  m_problems.push_back(text);
  std::fprintf(stderr, "imside: %s\n", text.c_str());
  m_transcript->Line("plug-in: " + text);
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
  m_sourceTemplate.reset();
  if (m_mainFrame) m_mainFrame->DestroyWindow();
  m_pMainWnd = nullptr;
  ReapPrograms();
}

void HostApp::SetServiceOffered(const GUID& iid, bool offered) {
  IUnknown* service = nullptr;
  if (offered) {
    if (iid == IID_HostBuildService) service = &m_services->build;
    if (iid == IID_HostImsService) service = &m_services->ims;
    if (iid == IID_HostLocationService) service = &m_services->location;
  }
  SetService(iid, service);
}

int HostApp::ImsStatus() const {
  if (m_imsStatusSet) return m_imsStatus;
  // IMS support is available while the IMS run-time can be found.
  return FileExists(RuntimeDirectory() + "/zqimsgen.so") ? 0 : -1;
}

void HostApp::SetBuilding(bool building) { m_building = building; }

bool HostApp::IsBuilding() const { return m_building || (m_build && m_build->Running()); }

void HostApp::IdlePass() {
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
  bool source = ParseSourceDocumentName(documentName, &request);
  if (source) {
    // The name says no location: the entry the person acts on does (its row's Location), and
    // its directory is looked in first, then the others in location order.
    dirs = LocationDirectories();
    std::string own = ActiveRowLocation(m_mainFrame ? m_mainFrame->MDIGetActive() : nullptr);
    auto at = std::find(dirs.begin(), dirs.end(), own);
    if (at != dirs.end()) std::rotate(dirs.begin(), at, at + 1);
    path = FindSourceFile(request, dirs);
  }
  CDocument* doc = nullptr;
  if (!path.empty()) doc = OpenSource(path);
  if (!doc) {
    std::string text;
    if (!source) {
      text = "No component opens the document " + documentName + ".";
    } else if (!path.empty()) {
      text = "The source of " + request.kind + " " + request.name + ", " + path + ", cannot be read.";
    } else {
      // The generated object is in the catalog, its source is not beside it.
      text = "The source of " + request.kind + " " + request.name + " (" + request.name +
             (request.kind == "DBD" ? ".dbd" : ".psb") + ") is not in the location's directories";
      for (std::size_t i = 0; i < dirs.size(); ++i) text += (i ? ", " : ": ") + dirs[i];
      text += ".";
    }
    AppMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
    return nullptr;
  }
  // A PCB's document: the caret on that PCB's statement.
  if (request.pcb > 0)
    if (auto* source = dynamic_cast<SourceDocument*>(doc)) {
      int line = StatementLine(source->Text(), "PCB", request.pcb);
      for (int v = 0; line > 0 && v < source->GetViewCount(); ++v)
        if (auto* view = dynamic_cast<SourceView*>(source->GetView(v))) view->GoToLine(line);
    }
  return doc;
}

CDocument* HostApp::OpenSource(const std::string& path, int line) {
  if (!m_sourceTemplate) return nullptr;
  CDocument* doc = nullptr;
  for (CDocument* open : m_sourceTemplate->GetDocuments())
    if (open->GetPathName() == CString(path)) doc = open;
  if (doc) {
    // The window that shows it already comes to the front.
    for (int v = 0; v < doc->GetViewCount(); ++v)
      if (auto* child = dynamic_cast<CMDIChildWnd*>(doc->GetView(v)->GetParentFrame())) child->MDIActivate();
  } else {
    doc = m_sourceTemplate->OpenDocumentFile(path.c_str(), true);
  }
  if (doc && line > 0)
    for (int v = 0; v < doc->GetViewCount(); ++v)
      if (auto* view = dynamic_cast<SourceView*>(doc->GetView(v))) {
        view->GoToLine(line);
        view->SetFocus();
      }
  return doc;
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
  if (!m_sourceTemplate) return nullptr;
  auto* listing = dynamic_cast<SourceDocument*>(m_sourceTemplate->CreateNewDocument());
  if (!listing) return nullptr;
  // A listing before its window exists: the window shows it without card columns.
  listing->MakeListing(title);
  CFrameWnd* frame = m_sourceTemplate->CreateNewFrame(listing, nullptr);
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
  m_sourceTemplate->InitialUpdateFrame(frame, listing, true);
  return listing;
}

void HostApp::ShowReports(const std::vector<StartedProgram>& ended) {
  for (const StartedProgram& p : ended) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (words.size() < 2 && at < p.commandLine.size()) {
      std::size_t start = p.commandLine.find_first_not_of(' ', at);
      if (start == std::string::npos) break;
      std::size_t end = p.commandLine.find(' ', start);
      words.push_back(p.commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start));
      at = end == std::string::npos ? p.commandLine.size() : end;
    }
    std::string program = words.empty() ? std::string() : words[0].substr(words[0].find_last_of('/') + 1);
    struct stat st {};
    bool report = strcasecmp(program.c_str(), "DBDMAP") == 0 && WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0 &&
                  !p.logPath.empty() && stat(p.logPath.c_str(), &st) == 0 && st.st_size > 0;
    if (report) OpenListing(p.logPath, "DBD Map of " + (words.size() > 1 ? words[1] : std::string("?")));
  }
}

bool HostApp::QueryCloseAll() {
  if (!m_sourceTemplate) return true;
  for (CDocument* doc : std::vector<CDocument*>(m_sourceTemplate->GetDocuments()))
    if (auto* source = dynamic_cast<SourceDocument*>(doc); source && !source->SaveModified()) return false;
  return true;
}

void HostApp::NewSource(SourceKind kind) {
  if (!m_sourceTemplate) return;
  auto* source = dynamic_cast<SourceDocument*>(m_sourceTemplate->CreateNewDocument());
  if (!source) return;
  CFrameWnd* frame = m_sourceTemplate->CreateNewFrame(source, nullptr);
  if (!frame) {
    delete source;
    return;
  }
  const char* prefix = kind == SourceKind::Dbd ? "NEWDBD" : kind == SourceKind::Psb ? "NEWPSB" : "STAGE";
  source->NewFromTemplate(kind, prefix + std::to_string(++m_untitledCount));
  m_sourceTemplate->InitialUpdateFrame(frame, source, true);
}

namespace {
// The list Copy acts on: the one with the focus, else the one the active window shows.
CListCtrl* CopyList(CMDIFrameWnd* main) {
  if (auto* focused = dynamic_cast<CListCtrl*>(CWnd::GetFocus())) return focused;
  return ShownList(main ? main->MDIGetActive() : nullptr);
}
}  // namespace

void HostApp::OnEditCopy() {
  CListCtrl* list = CopyList(m_mainFrame.get());
  if (!list || list->GetSelectedCount() == 0) return;
  SetClipboardText(SelectedRowsAsTabText(*list));
}

void HostApp::OnUpdateEditCopy(CCmdUI* ui) {
  CListCtrl* list = CopyList(m_mainFrame.get());
  ui->Enable(list && list->GetSelectedCount() > 0);
}

void HostApp::OnFileExportList() {
  CMDIChildWnd* active = m_mainFrame ? m_mainFrame->MDIGetActive() : nullptr;
  CListCtrl* list = ShownList(active);
  if (!list) return;
  std::string noun = ShownListNoun(active);
  std::string name = noun;
  for (char& c : name)
    if (c == ' ' || c == '/') c = '-';
  CFileDialog dialog(false, "csv", (name + ".csv").c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||");
  if (dialog.DoModal() != IDOK) return;
  std::string path = dialog.GetPathName().str();
  std::string csv = ShownRowsAsCsv(*list);
  std::string problem;
  if (!WriteExportFile(path, csv, &problem)) {
    AppMessageBox(("Cannot write " + path + ": " + problem + ".").c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
    return;
  }
  m_transcript->Line("export: " + GroupedNumber(list->GetVisibleCount()) + " " + noun + " to " + path);
}

void HostApp::OnUpdateFileExportList(CCmdUI* ui) {
  ui->Enable(ShownList(m_mainFrame ? m_mainFrame->MDIGetActive() : nullptr) != nullptr);
}

std::string HostApp::ListStatusText() {
  CMDIChildWnd* active = m_mainFrame ? m_mainFrame->MDIGetActive() : nullptr;
  CListCtrl* list = ShownList(active);
  return list ? ListCountText(*list, ShownListNoun(active)) : std::string();
}

void HostApp::OnFileNewDbd() { NewSource(SourceKind::Dbd); }
void HostApp::OnFileNewPsb() { NewSource(SourceKind::Psb); }
void HostApp::OnFileNewStage1() { NewSource(SourceKind::Stage1); }

std::vector<std::string> HostApp::LocationDirectories() const {
  std::vector<std::string> dirs;
  const char* imsdat = std::getenv("IMSDAT");
  if (!m_locationOpen || !imsdat) return dirs;
  std::string list = imsdat;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty()) dirs.push_back(dir);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return dirs;
}

namespace {
// The first plug-in object that offers the file-details interface, with a reference the
// caller releases, and the plug-in it belongs to.
IIMSFileDetails* FindFileDetails(HostApp& app, const LoadedPlugin** owner) {
  for (const LoadedPlugin& p : app.Plugins())
    for (CIdeFragment* f : p.fragments) {
      void* object = nullptr;
      HRESULT answer = E_NOINTERFACE;
      app.CallGuarded(p, "ExternalQueryInterface", [&] {
        answer = f->ExternalQueryInterface(&IID_IIMSFileDetails, &object);
        return true;
      });
      if (answer == S_OK && object) {
        *owner = &p;
        return static_cast<IIMSFileDetails*>(object);
      }
    }
  return nullptr;
}
}  // namespace

bool HostApp::ShowFileProperties(const char* path) {
  const LoadedPlugin* owner = nullptr;
  IIMSFileDetails* details = FindFileDetails(*this, &owner);
  if (!details) {
    AppMessageBox("No plug-in shows the IMS properties of files.", MB_OK | MB_ICONINFORMATION, 0);
    return false;
  }
  return CallGuarded(*owner, "ShowFileDetails", [&] {
    details->ShowFileDetails(path);
    details->Release();
    return true;
  });
}

void HostApp::OnFileProperties() {
  FileDialogRequest request;
  request.open = true;
  request.defaultExt = "acb";
  request.filter = "Generated IMS Files (*.acb;*.mfsx)|*.acb;*.mfsx|All Files (*.*)|*.*||";
  request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  if (AfxGetFrontEnd()->RunFileDialog(request)) ShowFileProperties(request.result);
}

void HostApp::OnUpdateFileProperties(CCmdUI* ui) {
  const LoadedPlugin* owner = nullptr;
  IIMSFileDetails* details = FindFileDetails(*this, &owner);
  ui->Enable(details != nullptr);
  if (details) CallGuarded(*owner, "Release", [&] {
    details->Release();
    return true;
  });
}

CString HostApp::ProgramLogPath(const CString& program) {
  if (!m_logs) m_logs = std::make_unique<ProgramLogs>(m_settings.logDir);
  std::string problem;
  std::string path = m_logs->NewLogPath(program.str(), &problem);
  // Without a private place the output is not kept; said once, the programs still start.
  if (path.empty() && !m_logProblemShown) {
    m_logProblemShown = true;
    std::fprintf(stderr, "imside: program output is not kept: %s\n", problem.c_str());
    m_transcript->Line("log: program output is not kept: " + problem);
  }
  return CString(path);
}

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
  if (pid > 0) m_started.push_back({pid, commandLine.str(), logPath.str()});
}

void HostApp::OnProgramNotStarted(const CString& commandLine, const CString& reason) {
  m_transcript->Line("launch failed: " + commandLine.str() + " | " + reason.str());
}

std::vector<HostApp::StartedProgram> HostApp::ReapPrograms() {
  std::vector<StartedProgram> ended;
  for (StartedProgram& p : m_started) {
    if (p.finished) continue;
    int status = 0;
    if (waitpid(p.pid, &status, WNOHANG) == p.pid) {
      p.finished = true;
      p.status = status;
      ended.push_back(p);
    }
  }
  ShowReports(ended);
  return ended;
}

std::vector<HostApp::StartedProgram> HostApp::WaitForPrograms() {
  std::vector<StartedProgram> ended;
  for (StartedProgram& p : m_started) {
    if (p.finished) continue;
    int status = 0;
    pid_t got;
    do got = waitpid(p.pid, &status, 0);
    while (got < 0 && errno == EINTR);
    p.finished = true;
    p.status = got == p.pid ? status : 0;
    ended.push_back(p);
  }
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
  if (dialog.DoModal() == IDOK) dialog.Save();
}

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

std::string HostApp::HelpFilePath() const {
  for (const std::string& path : {ExecutableDir() + "/../share/doc/imside/README.md", std::string(IMSIDE_SOURCE_README)})
    if (FileExists(path)) return path;
  return {};
}

void HostApp::OnHelpContents() {
  std::string path = HelpFilePath();
  if (!path.empty() && AfxGetFrontEnd()->OpenInViewer(path.c_str())) return;
  std::string problem = "The help of imside (README.md) is not installed.";
  if (!path.empty()) {
    // The desktop's viewer is started through xdg-open; without it the person needs to know
    // what to install.
    const char* search = std::getenv("PATH");
    problem = "No program was found to show " + path +
              (FindProgram("xdg-open", search ? search : "").empty() ? ": xdg-open was not found; install the package xdg-utils."
                                                                     : ".");
  }
  AppMessageBox(problem.c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
}

void HostApp::OnHelpAbout() {
  std::string text = "imside: IMS development on Linux";
  for (const LoadedPlugin& p : m_plugins)
    for (CIdeFragment* f : p.fragments) {
      char version[256] = {};
      if (CallGuarded(p, "GetVersionString", [&] {
            f->GetVersionString(version, sizeof version - 1);
            return true;
          }))
        text += "\n" + std::string(version);
    }
  AppMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION, 0);
}

void HostApp::OnWindowChanged(CWnd* window, WindowChange what) {
  if (!m_mainFrame) return;
  if ((window == m_mainFrame.get() && what == WindowChange::Active) ||
      (what == WindowChange::Text && window == m_mainFrame->MDIGetActive()))
    CheckTitle();
}

namespace {
// The main window's title: the active document's file as its window names it, then the
// program ("DEMO.IMSL - imside"); the program alone without a document.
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
  return name.empty() ? "imside" : name + " - imside";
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
