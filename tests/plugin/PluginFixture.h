// PluginFixture.h - a host stand-in for driving the IMS plug-in in-process: an application
// that records program starts, a front end that answers message boxes, services that count
// their references and calls, and a fixture that starts the plug-in as the host does.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx_frontend.h"
#include "ide_app.h"
#include "ide_services.h"
#include "ImsDoc.h"
#include "IMSMultiDocTemplate.h"
#include "QvImsFrg.h"

extern "C" int InitFragment();
extern "C" int DoCmdLine(int count, char** words);
extern "C" int DoCmdLineHelp();

namespace plugintest {

class TestApp : public CIdeApp {
 public:
  struct Start {
    std::string commandLine;
    int pid;
    std::string logPath;
  };
  struct Failure {
    std::string commandLine;
    std::string reason;
  };
  bool StartsPrograms() const override { return startPrograms; }
  CString ProgramLogPath(const CString& program) override {
    if (!logPathOverride.empty()) return CString(logPathOverride);
    std::string base = program.str().substr(program.str().find_last_of('/') + 1);
    return CString(logDir + "/" + std::to_string(++logs) + "-" + base + ".log");
  }
  void OnProgramStarted(const CString& commandLine, int pid, const CString& logPath) override {
    started.push_back({commandLine.str(), pid, logPath.str()});
  }
  void OnProgramNotStarted(const CString& commandLine, const CString& reason) override {
    failed.push_back({commandLine.str(), reason.str()});
  }
  std::vector<std::string> StartedLines() const {
    std::vector<std::string> out;
    for (const Start& s : started) out.push_back(s.commandLine);
    return out;
  }

  bool startPrograms = false;
  std::string logDir = "/tmp";
  std::string logPathOverride;
  int logs = 0;
  std::vector<Start> started;
  std::vector<Failure> failed;
};

class TestFrontEnd : public IFrontEnd {
 public:
  struct Box {
    std::string text;
    UINT style;
  };
  int RunModal(CWnd* window) override {
    ++modalRuns;
    if (window->IsModalLoopRunning()) window->EndModalLoop(IDCANCEL);
    return IDCANCEL;
  }
  int MessageBox(const char* text, const char*, UINT style) override {
    boxes.push_back({text ? text : "", style});
    return IDOK;
  }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return 0; }
  void SetWaitCursor(bool) override {}
  std::vector<Box> boxes;
  int modalRuns = 0;
};

// The reference count and release calls of a service.
template <class Interface>
class Counted : public Interface {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override {
    ++releases;
    return refs ? --refs : 0;
  }
  std::uint32_t refs = 1;
  int releases = 0;
};

struct FakeBuild : Counted<HostBuildService> {
  std::int32_t StartBuild(const char*) override { return 1; }
  std::int32_t StopBuild() override { return 1; }
  std::int32_t IsBuilding() override { return building; }
  std::int32_t building = 0;
};
struct FakeIms : Counted<HostImsService> {
  std::int32_t QueryStatus() override {
    ++queries;
    return status;
  }
  std::int32_t GetRuntimeDirectory(char*, std::int32_t) override { return 0; }
  std::int32_t status = 0;
  int queries = 0;
};
struct FakeLocation : Counted<HostLocationService> {
  std::int32_t ShowStatusText(const char*) override { return 1; }
  std::int32_t AppendLog(const char*) override { return 1; }
  std::int32_t SetLocationOpen(std::int32_t open) override {
    calls.push_back(open);
    return 1;
  }
  std::vector<int> calls;
};
struct FakeProject : Counted<HostProjectService> {};

// Starts the plug-in object the way the host does, and puts every piece of its state back
// afterwards (the object lives as long as the library, across tests).
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ims-plugin-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    app.logDir = dir.string();
    app.SetProfile(&profile);
    profile.Set("Ide", "Enable IMSL", "1");
    main.Create("mainframe", "host", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
    app.m_pMainWnd = &main;
    hostMenu.CreateMenu();
    auto tools = std::make_unique<CMenu>();
    tools->CreatePopupMenu();
    tools->AppendMenu(MF_STRING, 0x8003, "&Options...");
    hostMenu.AppendPopup(std::move(tools), "&Tools");
    AfxSetFrontEnd(&frontEnd);
    for (const char* name : {"IMSLIB", "IMSLIB2", "IMSLIB3", "IMSLIB4", "IMSDAT"}) unsetenv(name);
  }

  // Offers every service except those switched off, then runs the plug-in's start-up.
  void StartPlugin(bool offerProject = true, bool offerBuild = true, bool offerIms = true, bool offerLocation = true) {
    if (offerProject) app.SetService(IID_HostProjectService, &project);
    if (offerBuild) app.SetService(IID_HostBuildService, &build);
    if (offerIms) app.SetService(IID_HostImsService, &ims);
    if (offerLocation) app.SetService(IID_HostLocationService, &location);
    CModuleSwitch module(ImsModule());
    ASSERT_EQ(InitFragment(), 0);
    ASSERT_EQ(Frg().OnHostServicesReady(), 1);
    ASSERT_EQ(Frg().OnMergeMenus(&hostMenu), 1);
    ASSERT_EQ(Frg().OnCreateDocTemplates(), 1);
  }

  void TearDown() override {
    CQvImsFrg& frg = Frg();
    if (frg.LocationDoc()) frg.LocationDoc()->OnCloseDocument();
    frg.OnReleaseServices();
    app.DeleteDocTemplates();
    frg.SetDocTemplate(nullptr);
    frg.SetLocationDoc(nullptr);
    frg.SetImsUsable(false);
    main.DestroyWindow();
    AfxSetFrontEnd(nullptr);
    std::filesystem::remove_all(dir);
  }

  static CQvImsFrg& Frg() { return ImsFrg(); }

  // Writes `text` to a file of the test directory and returns its path.
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  CImsDoc* Open(const std::string& path) { return static_cast<CImsDoc*>(app.OpenDocumentFile(path.c_str())); }

  // Whether the update rule of `id` enables it, asked along the host's routing.
  bool Enabled(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(ui.DoUpdate(&app, true)) << "no update rule answered for " << id;
    return ui.m_bEnabled;
  }

  static std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "<unset>";
  }

  std::filesystem::path dir;
  TestApp app;
  CIniProfile profile;
  CMDIFrameWnd main;
  CMenu hostMenu;
  TestFrontEnd frontEnd;
  FakeProject project;
  FakeBuild build;
  FakeIms ims;
  FakeLocation location;
};

}  // namespace plugintest
