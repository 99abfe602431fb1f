// HostApp.h - the host application: the main window and the events a person sees (titles,
// locations), the plug-ins with their guarded calls, and the host's services, each kept by
// a part of its own (profile, services, started programs, source windows, builds).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuildController.h"
#include "HostPaths.h"
#include "MainMenu.h"
#include "PluginGuard.h"
#include "PluginLoader.h"
#include "ProfileStore.h"
#include "ProgramRuns.h"
#include "SourceDocument.h"
#include "SourceWindows.h"
#include "Transcript.h"
#include "afx_frame.h"
#include "afx_menu.h"
#include "ide_app.h"
#include "ide_services.h"
#include "ims_location.h"

class HostApp;
class HostServices;

// The main window: its menu bar and the document windows.
class HostMainFrame : public CMDIFrameWnd {
 public:
  explicit HostMainFrame(HostApp* app) : m_app(app) {}
  const MessageMap* GetMessageMap() const override;

 private:
  HostApp* m_app;
};

struct HostSettings {
  std::string profilePath;         // empty: a fresh temporary profile
  std::string pluginDir;
  bool startPrograms = true;       // false: program starts are only recorded
  std::string logDir;              // where started programs write their output (one
                                   // directory per run); empty: the user's state directory
};

class HostApp : public CIdeApp, private IWindowObserver {
 public:
  HostApp(HostSettings settings, Transcript* transcript);
  ~HostApp() override;

  // Profile, main window and menu; no plug-in yet.
  bool Initialize(std::string* error);
  // Loads the plug-ins and runs their start-up (services, menus, templates), once.
  void StartPlugins();
  bool PluginsStarted() const { return m_pluginsStarted; }
  // Releases the plug-ins' services, closes documents and drops the templates.
  void Shutdown();
  // Removes the fresh temporary profile (if the host made one); also for a run that ends
  // without unwinding.
  void DiscardTemporaryProfile();

  const std::vector<LoadedPlugin>& Plugins() const { return m_plugins; }
  const std::vector<std::string>& PluginProblems() const { return m_problems; }
  const std::string& PluginDirectory() const { return m_settings.pluginDir; }
  HostMainFrame* MainFrame() const { return m_mainFrame.get(); }
  CMenu* MainMenu() { return &m_menu; }
  Transcript* GetTranscript() const { return m_transcript; }

  // Script and window controls of the host's own state.
  void SetServiceOffered(const GUID& iid, bool offered);
  void SetImsStatus(int status) { m_imsStatus = status; m_imsStatusSet = true; }
  int ImsStatus() const;
  void SetBuilding(bool building);
  // A build runs: one the host started (Build > Build), or the state a script set.
  bool IsBuilding() const;
  BuildController& Builds() { return *m_build; }
  void SetStartPrograms(bool start) { m_settings.startPrograms = start; }
  bool LocationOpen() const { return m_locationOpen; }

  // Runs the idle pass: update handlers of the main menu.
  void IdlePass();
  // Calls a plug-in with its module current, guarded: an exception it throws is reported
  // with the plug-in's name and switches it off, and the host goes on. False when the call
  // threw or the plug-in is switched off.
  template <class F>
  bool WithPluginModule(const LoadedPlugin& plugin, F&& f) {
    return CallGuarded(plugin, "a call", [&] {
      f();
      return true;
    });
  }
  // The same for a call that answers whether it succeeded; a failing answer also switches
  // the plug-in off. `what` names the call in the report ("OnMergeMenus").
  template <class F>
  bool CallGuarded(const LoadedPlugin& plugin, const std::string& what, F&& f) {
    if (!plugin.enabled) return false;
    std::string problem;
    if (CallPlugin(plugin, what, std::forward<F>(f), &problem)) return true;
    SwitchOff(plugin, problem);
    return false;
  }
  // Reports `problem` and switches the plug-in off: its objects get no more calls, and its
  // document types (with their open documents) are withdrawn at the next idle pass.
  void SwitchOff(const LoadedPlugin& plugin, const std::string& problem);
  // Runs `send`, which delivers command `id`; an exception from a handler in a plug-in's
  // window is reported and switches off the plug-in whose commands include `id`.
  template <class F>
  void GuardedCommand(UINT id, F&& send) {
    try {
      send();
    } catch (const std::exception& e) {
      CommandThrew(id, std::string("threw an exception: ") + e.what());
    } catch (...) {
      CommandThrew(id, "threw an exception");
    }
  }
  // Sends a command to `target` as a menu or key would, guarded as above.
  void SendCommand(CWnd* target, UINT id);

  // CIdeApp
  CDocument* OpenDocument(const char* name) override;
  // Opens an IMS Location by its template, or a source (.dbd, .psb, .mfs, .asm) in an editor.
  CDocument* OpenDocumentFile(const char* path) override;
  // The source at `path` in its editor (the open window, else a new one), the caret on `line`
  // (1-based; 0 leaves it). Null when the file cannot be opened.
  CDocument* OpenSource(const std::string& path, int line = 0);
  // Asks about every document with unsaved changes; false when the person cancels.
  bool QueryCloseAll();
  // The session ends under the host (logout, SIGTERM): the unsaved text of every modified
  // source is kept beside the profile, the files stay as they are. How many were kept.
  int KeepUnsavedSources();
  // At start: offers the text kept when the last session ended (open it, drop it, or ask
  // again next time). How many sources were opened.
  int OfferKeptSources();
  // Where that text is kept: "recovery" beside the profile.
  std::string RecoveryDir() const;
  // A utility's report (the log of its run) in a read-only fixed-font window of its own,
  // titled `title`. Null when the file cannot be read.
  CDocument* OpenListing(const std::string& path, const std::string& title);
  // What the status bar says of the active window's list ("12 of 100,000 transactions"),
  // empty when it shows none.
  std::string ListStatusText();
  bool StartsPrograms() const override { return m_settings.startPrograms; }
  CString ProgramLogPath(const CString& program) override;
  // The host's own program directory, then the IMS run-time's, then $PATH.
  CString ProgramSearchPath() const override;
  void OnProgramStarted(const CString& commandLine, int pid, const CString& logPath) override;
  void OnProgramNotStarted(const CString& commandLine, const CString& reason) override;
  bool OnIdle(long count) override;
  bool OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  // Commands of the host's menus.
  void OnFileOpen();
  void OnFileClose();
  // Every list reloads (F5), as after a change the host made.
  void OnFileRefresh();
  // File's recent files: choosing one opens it again.
  void OnFileRecent(UINT id);
  void AddToRecentFileList(const char* path) override;
  void OnUpdateFileClose(CCmdUI* ui);
  void OnAppExit();
  void OnBuild();
  void OnUpdateBuild(CCmdUI* ui);
  void OnBuildStop();
  void OnUpdateBuildStop(CCmdUI* ui);
  void OnToolsOptions();
  // Tools > IMS > Terminal...: a 3270 terminal over the open location, in a window of the
  // front end that offers one (the desktop); a script has none and is told so.
  void OnToolsImsTerminal();
  void OnUpdateToolsImsTerminal(CCmdUI* ui);
  // The front end's terminal window: opened for the location's first directory (formats,
  // catalog, programs), with the variables its MPPs are given (LocationEnvironment: every
  // entry, servers included) and the imsrun that runs them; false when it could not open one.
  using TerminalUi = std::function<bool(const std::string& directory, const std::vector<std::string>& environment,
                                        const std::string& imsrun)>;
  void SetTerminalUi(TerminalUi ui) { m_terminalUi = std::move(ui); }
  void OnWindowNext();
  // Window's list of the open documents: choosing one brings it forward.
  void OnWindowActivate(UINT id);
  void OnHelpAbout();
  // Shows the README in the person's viewer.
  void OnHelpContents();
  // The help document: the installed README, else the source tree's; empty when neither is
  // there.
  std::string HelpFilePath() const;
  void OnFileProperties();
  void OnUpdateFileProperties(CCmdUI* ui);
  void OnFileNewDbd();
  void OnFileNewPsb();
  void OnFileNewStage1();
  void OnFileExportList();
  void OnUpdateFileExportList(CCmdUI* ui);
  void OnEditCopy();
  void OnUpdateEditCopy(CCmdUI* ui);
  void NewSource(SourceKind kind);
  const MessageMap* GetMessageMap() const override;

  // The first plug-in object that offers interface `iid`, with a reference the caller
  // releases (through a guarded call of `owner`), and the plug-in it belongs to; null when no
  // plug-in offers it.
  void* FindPluginInterface(const GUID& iid, const LoadedPlugin** owner);
  // Asks the plug-ins, as any host component would, to show the IMS properties of the file
  // at `path` (IIMSFileDetails). False when no plug-in offers them.
  bool ShowFileProperties(const char* path);
  // The directories of the open IMS Location (as its plug-in holds it), or none while no
  // location is open.
  std::vector<std::string> LocationDirectories();
  // What a program the host starts for the open location is given ("IMSLIB=...", ...,
  // "IMSDAT=..."; every entry, servers included), or none while no location is open.
  std::vector<std::string> LocationEnvironment();

  // Location service notification.
  void LocationChanged(bool open);
  bool ExitRequested() const { return m_exitRequested; }
  // The window that was asked to end has ended: a new one starts without the request.
  void ExitDone() { m_exitRequested = false; }

  using StartedProgram = ::StartedProgram;
  const std::vector<StartedProgram>& StartedPrograms() const { return m_programs->All(); }
  // Collects programs that have ended; returns those that ended now.
  std::vector<StartedProgram> ReapPrograms();
  // Waits until every started program has ended; returns those that ended now, in the order
  // they were started.
  std::vector<StartedProgram> WaitForPrograms();

 private:
  // The open IMS Location as its plug-in holds it (IImsLocationInfo); empty while none is open.
  imsloc::Location OpenLocation();
  // Programs that ended: a DBD map's report opens in a listing window.
  void ShowReports(const std::vector<StartedProgram>& ended);
  void OnWindowChanged(CWnd* window, WindowChange what) override;
  void CheckTitle();
  void ShowRecentFiles();
  // Puts the open documents under Window, the active one checked.
  void ShowWindowList();
  void WithdrawSwitchedOff();
  void CommandThrew(UINT id, const std::string& why);
  LoadedPlugin* PluginOwning(CIdeFragment* fragment);

  HostSettings m_settings;
  Transcript* m_transcript;
  ProfileStore m_profile;
  std::unique_ptr<HostMainFrame> m_mainFrame;
  CMenu m_menu;
  std::vector<LoadedPlugin> m_plugins;
  std::vector<std::string> m_problems;
  bool m_pluginsStarted = false;
  bool m_shutDown = false;
  int m_imsStatus = 0;
  bool m_imsStatusSet = false;
  bool m_building = false;
  bool m_locationOpen = false;
  bool m_exitRequested = false;
  std::string m_lastTitle;

  std::unique_ptr<HostServices> m_services;
  std::unique_ptr<ProgramRuns> m_programs;
  // Editors for the sources that OpenDocument finds, new sources and listings.
  std::unique_ptr<SourceWindows> m_sources;
  std::unique_ptr<BuildController> m_build;
  TerminalUi m_terminalUi;
};
