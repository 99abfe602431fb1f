// HostAppTest.cpp - the host application's start-up: its profile, its plug-ins called in
// their own module, shut down once, and the IMS service status.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>

#include "HostApp.h"
#include "OptionsDialog.h"
#include "PluginHelp.h"
#include "afx_ctrl_button.h"
#include "afx_dialog.h"

namespace fs = std::filesystem;

namespace {

class HostAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/imside-host-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    transcript.SetEcho(false);
    SaveRuntimeVariable();
  }
  void TearDown() override {
    if (hadRuntime) {
      setenv("IMSRT_MODULE_DIR", savedRuntime.c_str(), 1);
    } else {
      unsetenv("IMSRT_MODULE_DIR");
    }
    fs::remove_all(dir);
  }
  // ImsStatus reads IMSRT_MODULE_DIR; the test puts it back as it was.
  void SaveRuntimeVariable() {
    const char* v = std::getenv("IMSRT_MODULE_DIR");
    hadRuntime = v != nullptr;
    savedRuntime = v ? v : "";
  }
  HostSettings Settings() {
    HostSettings s;
    s.profilePath = (dir / "imside.ini").string();
    s.pluginDir = TEST_PLUGIN_DIR;
    s.logDir = (dir / "logs").string();
    return s;
  }
  fs::path dir;
  Transcript transcript;
  bool hadRuntime = false;
  std::string savedRuntime;
};

TEST_F(HostAppTest, NewProfileSwitchesLocationsOn) {
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  EXPECT_EQ(app.GetProfileInt("Ide", "Enable IMSL", 0), 1u);
  std::ifstream in(dir / "imside.ini");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Enable IMSL=1"), std::string::npos) << text;
}

TEST_F(HostAppTest, ExistingProfileKeepsTheUsersChoice) {
  std::ofstream(dir / "imside.ini") << "[Ide]\nEnable IMSL=0\n";
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  EXPECT_EQ(app.GetProfileInt("Ide", "Enable IMSL", 1), 0u);
}

TEST_F(HostAppTest, TemporaryProfileGoesAwayWithTheHost) {
  HostSettings s = Settings();
  s.profilePath.clear();
  std::string path;
  {
    HostApp app(s, &transcript);
    std::string error;
    ASSERT_TRUE(app.Initialize(&error)) << error;
    path = app.GetProfile()->Path();
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
}

TEST_F(HostAppTest, PluginsAreStartedInTheirModuleAndShutDownOnce) {
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  app.StartPlugins();
  app.StartPlugins();  // once only
  ASSERT_EQ(app.Plugins().size(), 1u);
  EXPECT_EQ(app.PluginProblems().size(), 5u);
  auto calls = reinterpret_cast<const char* (*)()>(dlsym(app.Plugins()[0].handle, "TestModuleCalls"));
  ASSERT_NE(calls, nullptr);
  auto endsWith = [](const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  std::string started = calls();
  EXPECT_TRUE(endsWith(started, "ready@a_good.so;menus@a_good.so;templates@a_good.so;")) << started;
  app.Shutdown();
  app.Shutdown();
  std::string stopped = calls();
  EXPECT_EQ(stopped, started + "release@a_good.so;");
}

TEST_F(HostAppTest, ImsStatusFollowsTheRuntimeUntilAScriptSetsIt) {
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  fs::create_directory(dir / "rt");
  setenv("IMSRT_MODULE_DIR", (dir / "rt").c_str(), 1);
  EXPECT_LT(app.ImsStatus(), 0) << "no catalog routine there";
  std::ofstream(dir / "rt" / "zqimsgen.so") << "";
  EXPECT_EQ(app.ImsStatus(), 0);
  app.SetImsStatus(-4);
  EXPECT_EQ(app.ImsStatus(), -4);
}

TEST_F(HostAppTest, WithdrawnServicesAreNotHandedOut) {
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  for (const GUID* iid : {&IID_HostBuildService, &IID_HostImsService, &IID_HostLocationService}) {
    void* service = nullptr;
    ASSERT_EQ(app.QueryService(*iid, &service), 1);
    static_cast<IUnknown*>(service)->Release();
    app.SetServiceOffered(*iid, false);
    EXPECT_EQ(app.QueryService(*iid, &service), 0);
    EXPECT_EQ(service, nullptr);
  }
  void* project = nullptr;
  EXPECT_EQ(app.QueryService(IID_HostProjectService, &project), 1);
  static_cast<IUnknown*>(project)->Release();
}

TEST_F(HostAppTest, ProgramsThatDoNotStartAreShownWithTheirReason) {
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  transcript.TakeSinceLastCheck();
  app.OnProgramNotStarted("IMSUTILCMD  ", "program 'IMSUTILCMD' not found");
  app.OnProgramStarted("zqims.exe IMSUTIL", 0, "");
  EXPECT_EQ(transcript.TakeSinceLastCheck(),
            "launch failed: IMSUTILCMD   | program 'IMSUTILCMD' not found\nlaunch: zqims.exe IMSUTIL\n");
  EXPECT_TRUE(app.StartedPrograms().empty()) << "a recorded start is not waited for";
}

// A person at the Options dialog: notes what it shows, then does `act` and presses OK.
class OptionsPerson : public IFrontEnd {
 public:
  std::function<void(CDialog*)> act;
  int shownEnable = -1, shownAll = -1;
  std::string shownCommand;
  int RunModal(CWnd* window) override {
    auto* dialog = dynamic_cast<CDialog*>(window);
    auto check = [&](UINT id) {
      auto* box = dynamic_cast<CButton*>(dialog->GetDlgItem(id));
      return box ? box->GetCheck() : -1;
    };
    shownEnable = check(IDC_OPTIONS_ENABLE_IMSL);
    shownAll = check(IDC_OPTIONS_ALL_CATEGORIES);
    shownCommand = dialog->GetDlgItem(IDC_OPTIONS_BUILD_COMMAND)->GetWindowTextValue().str();
    if (act) act(dialog);
    if (window->IsModalLoopRunning()) window->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return window->GetModalResult();
  }
  int MessageBox(const char*, const char*, UINT) override { return IDOK; }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return 0; }
  void SetWaitCursor(bool) override {}
  bool OpenInViewer(const char* path) override {
    viewed = path;
    return true;
  }
  std::string viewed;
};

TEST_F(HostAppTest, HelpShowsTheReadmeInThePersonsViewer) {
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  OptionsPerson person;
  AfxSetFrontEnd(&person);
  app.MainFrame()->SendMessage(WM_COMMAND, ID_HOST_HELP_CONTENTS, 0);
  AfxSetFrontEnd(nullptr);
  ASSERT_FALSE(person.viewed.empty());
  EXPECT_EQ(fs::path(person.viewed).filename(), "README.md");
  std::ifstream readme(person.viewed);
  std::string first;
  std::getline(readme, first);
  EXPECT_NE(first.find("imside"), std::string::npos) << first;
}

// A desktop with no viewer for the help: the message tells what to install when xdg-open,
// through which the window starts the viewer, is missing.
TEST_F(HostAppTest, HelpWithoutAViewerTellsWhatToInstall) {
  struct NoViewer : OptionsPerson {
    int MessageBox(const char* text, const char*, UINT) override {
      shown = text;
      return IDOK;
    }
    bool OpenInViewer(const char*) override { return false; }
    std::string shown;
  };
  fs::create_directories(dir / "bin-with");
  fs::create_directories(dir / "bin-without");
  std::ofstream(dir / "bin-with" / "xdg-open") << "#!/bin/sh\nexit 3\n";
  fs::permissions(dir / "bin-with" / "xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string savedPath = path ? path : "";
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  struct Case {
    const char* bin;
    bool says;  // the message names xdg-utils
  } cases[] = {{"bin-without", true}, {"bin-with", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    NoViewer person;
    AfxSetFrontEnd(&person);
    setenv("PATH", (dir / c.bin).c_str(), 1);
    app.MainFrame()->SendMessage(WM_COMMAND, ID_HOST_HELP_CONTENTS, 0);
    setenv("PATH", savedPath.c_str(), 1);
    AfxSetFrontEnd(nullptr);
    EXPECT_EQ(person.shown.find("No program was found to show "), 0u) << person.shown;
    EXPECT_NE(person.shown.find("README.md"), std::string::npos) << person.shown;
    EXPECT_EQ(person.shown.find("xdg-open was not found; install the package xdg-utils") != std::string::npos, c.says)
        << person.shown;
  }
}

TEST_F(HostAppTest, TheOptionsDialogShowsAndKeepsTheHostsSettings) {
  std::ofstream(dir / "imside.ini") << "[Ide]\nEnable IMSL=1\nIMS All Categories=0\n[Build]\nCommand=make\n";
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  OptionsPerson person;
  AfxSetFrontEnd(&person);
  person.act = [](CDialog* dialog) {
    dynamic_cast<CButton*>(dialog->GetDlgItem(IDC_OPTIONS_ENABLE_IMSL))->SetCheck(0);
    dynamic_cast<CButton*>(dialog->GetDlgItem(IDC_OPTIONS_ALL_CATEGORIES))->SetCheck(1);
    dialog->GetDlgItem(IDC_OPTIONS_BUILD_COMMAND)->SetWindowText("make -C src all");
  };
  app.MainFrame()->SendMessage(WM_COMMAND, ID_HOST_TOOLS_OPTIONS, 0);
  EXPECT_EQ(person.shownEnable, 1);
  EXPECT_EQ(person.shownAll, 0);
  EXPECT_EQ(person.shownCommand, "make");
  EXPECT_EQ(app.GetProfileInt("Ide", "Enable IMSL", 1), 0u);
  EXPECT_EQ(app.GetProfileInt("Ide", "IMS All Categories", 0), 1u);
  EXPECT_EQ(app.GetProfileString("Build", "Command", ""), "make -C src all");

  // Cancel keeps them.
  person.act = [](CDialog* dialog) {
    dynamic_cast<CButton*>(dialog->GetDlgItem(IDC_OPTIONS_ENABLE_IMSL))->SetCheck(1);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  app.MainFrame()->SendMessage(WM_COMMAND, ID_HOST_TOOLS_OPTIONS, 0);
  EXPECT_EQ(person.shownEnable, 0);
  EXPECT_EQ(person.shownCommand, "make -C src all");
  EXPECT_EQ(app.GetProfileInt("Ide", "Enable IMSL", 1), 0u);
  AfxSetFrontEnd(nullptr);
}

// OK when the profile cannot be written (here the file size limit stops the write, as a full
// disk does): the person is told why, and the settings in use and in the file stay the old
// ones, also after a later save of something else.
TEST_F(HostAppTest, OptionsThatCannotBeSavedSaySoAndKeepTheOldSettings) {
  const std::string before = "[Ide]\nEnable IMSL=1\nIMS All Categories=0\n";
  std::ofstream(dir / "imside.ini") << before;
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  struct Told : OptionsPerson {
    int MessageBox(const char* text, const char*, UINT) override {
      told = text;
      return IDOK;
    }
    std::string told;
  } person;
  person.act = [](CDialog* dialog) {
    dynamic_cast<CButton*>(dialog->GetDlgItem(IDC_OPTIONS_ENABLE_IMSL))->SetCheck(0);
    dynamic_cast<CButton*>(dialog->GetDlgItem(IDC_OPTIONS_ALL_CATEGORIES))->SetCheck(1);
  };
  AfxSetFrontEnd(&person);
  rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  tiny.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &tiny);
  app.MainFrame()->SendMessage(WM_COMMAND, ID_HOST_TOOLS_OPTIONS, 0);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  AfxSetFrontEnd(nullptr);
  EXPECT_EQ(person.told, "The settings could not be saved in " + (dir / "imside.ini").string() +
                             ": File too large.\nThe settings stay as they were.");
  EXPECT_EQ(app.GetProfileInt("Ide", "Enable IMSL", 0), 1u);
  EXPECT_EQ(app.GetProfileInt("Ide", "IMS All Categories", 1), 0u);
  ASSERT_TRUE(app.WriteProfileString("Window", "Pane", "120"));
  std::ifstream in(dir / "imside.ini");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), before + "\n[Window]\nPane=120\n");
}

// A profile without a build command: the dialog shows the default a build runs, and OK on it
// leaves the profile without one (so that it stays the default).
TEST_F(HostAppTest, TheOptionsDialogShowsTheDefaultBuildCommand) {
  std::ofstream(dir / "imside.ini") << "[Ide]\nEnable IMSL=1\n";
  HostApp app(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(app.Initialize(&error)) << error;
  OptionsPerson person;
  AfxSetFrontEnd(&person);
  app.MainFrame()->SendMessage(WM_COMMAND, ID_HOST_TOOLS_OPTIONS, 0);
  AfxSetFrontEnd(nullptr);
  EXPECT_EQ(person.shownCommand, "imscat gen --location %l %f");
  EXPECT_EQ(app.GetProfileString("Build", "Command", "unset"), "unset");
}

// The File menu's items between the last separator before Exit and the one before it.
std::vector<std::string> RecentItems(HostApp& app) {
  std::vector<std::string> items;
  for (const CMenu::Item& item : app.MainMenu()->GetSubMenu(0)->Items())
    if (item.id >= ID_HOST_FILE_RECENT_FIRST && item.id < ID_HOST_FILE_RECENT_FIRST + 8) items.push_back(item.text.str());
  return items;
}

// A person who reads each message box and presses OK.
class MessageReader : public IFrontEnd {
 public:
  int RunModal(CWnd* window) override { return window->GetModalResult(); }
  int MessageBox(const char* text, const char*, UINT) override {
    read.push_back(text);
    return IDOK;
  }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return 0; }
  void SetWaitCursor(bool) override {}
  std::vector<std::string> read;
};

TEST_F(HostAppTest, RecentFilesComeFromTheProfileReopenAndNameTheMainWindow) {
  std::string custdb = (dir / "CUSTDB.dbd").string();
  std::string gone = (dir / "GONE.dbd").string();
  std::ofstream(custdb) << "         DBD   NAME=CUSTDB,ACCESS=HSAM\n";
  std::ofstream(dir / "imside.ini") << "[Recent File List]\nFile1=" << gone << "\nFile2=" << custdb << "\n";
  {
    HostApp app(Settings(), &transcript);
    std::string error;
    ASSERT_TRUE(app.Initialize(&error)) << error;
    EXPECT_EQ(RecentItems(app), (std::vector<std::string>{"&1 " + gone, "&2 " + custdb}));
    const auto& file = app.MainMenu()->GetSubMenu(0)->Items();
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[file.size() - 1].id, static_cast<UINT>(ID_APP_EXIT));
    EXPECT_TRUE(file[file.size() - 2].flags & MF_SEPARATOR) << "a separator between the files and Exit";
    EXPECT_EQ(app.MainFrame()->GetWindowTextValue(), "imside");

    // The second file opens again and comes first; the main window names it.
    app.MainFrame()->SendMessage(WM_COMMAND, ID_HOST_FILE_RECENT_FIRST + 1, 0);
    ASSERT_NE(app.MainFrame()->MDIGetActive(), nullptr);
    EXPECT_EQ(app.MainFrame()->GetWindowTextValue(), "CUSTDB.dbd - imside");
    EXPECT_EQ(RecentItems(app), (std::vector<std::string>{"&1 " + custdb, "&2 " + gone}));

    // A file that is gone is taken off the list, with one message that says so; no window
    // opens for it.
    MessageReader person;
    AfxSetFrontEnd(&person);
    std::size_t windows = app.MainFrame()->GetChildFrames().size();
    app.MainFrame()->SendMessage(WM_COMMAND, ID_HOST_FILE_RECENT_FIRST + 1, 0);
    AfxSetFrontEnd(nullptr);
    EXPECT_EQ(RecentItems(app), (std::vector<std::string>{"&1 " + custdb}));
    EXPECT_EQ(person.read, (std::vector<std::string>{"The file " + gone + " does not exist any more; it is taken off the recent files."}));
    EXPECT_EQ(app.MainFrame()->GetChildFrames().size(), windows);
    app.Shutdown();
  }
  HostApp again(Settings(), &transcript);
  std::string error;
  ASSERT_TRUE(again.Initialize(&error)) << error;
  EXPECT_EQ(RecentItems(again), (std::vector<std::string>{"&1 " + custdb}));
}

TEST_F(HostAppTest, HelpListsEachPluginWithItsOptionsAndEachThatDidNotLoadWithTheReason) {
  auto help = [&](const std::string& pluginDir) {
    HostSettings s;
    s.profilePath = (dir / "imside.ini").string();
    s.pluginDir = pluginDir;
    HostApp app(s, &transcript);
    std::string error;
    EXPECT_TRUE(app.Initialize(&error)) << error;
    testing::internal::CaptureStdout();
    PrintPluginHelp(app);
    std::string out = testing::internal::GetCapturedStdout();
    app.Shutdown();
    return out;
  };
  std::string out = help(TEST_PLUGIN_DIR);
  EXPECT_NE(out.find("Plug-ins in " TEST_PLUGIN_DIR ":\n  a_good.so\n"), std::string::npos) << out;
  const std::size_t problems = out.find("\nPlug-ins that did not load or were switched off:\n");
  ASSERT_NE(problems, std::string::npos) << out;
  for (const char* problem : {"  b_noversion.so: missing export RerUzidVersion\n", "  c_noinit.so: missing export InitFragment\n",
                              "  d_wrongversion.so: wrong version 131073 (the host needs 131074)\n",
                              "  e_initfails.so: InitFragment failed (3)\n", "  f_notamodule.so: cannot be loaded: "})
    EXPECT_NE(out.find(problem, problems), std::string::npos) << problem << " in\n" << out;

  out = help(fs::path(IMS_PLUGIN_FILE).parent_path().string());
  EXPECT_NE(out.find("  zqrims.so: ZQRIMS.DLL Vrn"), std::string::npos) << out;
  EXPECT_NE(out.find("    command-line options it adds:\n       /IMSUTIL"), std::string::npos) << out;
  EXPECT_EQ(out.find("did not load"), std::string::npos) << out;
}

}  // namespace
