// PluginGuardTest.cpp - the host's guard around every call into a plug-in: a module that
// throws or fails at start-up, in a command or at its InitFragment is reported with its name
// and switched off, and the host and the other plug-ins go on.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "HostApp.h"
#include "ide_fragment.h"

namespace fs = std::filesystem;

namespace {

class PluginGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/imside-guard-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    transcript.SetEcho(false);
    HostSettings s;
    s.profilePath = (dir / "imside.ini").string();
    s.pluginDir = FAULTY_PLUGIN_DIR;
    s.logDir = (dir / "logs").string();
    app = std::make_unique<HostApp>(s, &transcript);
    std::string error;
    ASSERT_TRUE(app->Initialize(&error)) << error;
    app->StartPlugins();
  }
  void TearDown() override {
    app.reset();
    fs::remove_all(dir);
  }
  const LoadedPlugin* Plugin(const std::string& name) const {
    for (const LoadedPlugin& p : app->Plugins())
      if (p.name == name) return &p;
    return nullptr;
  }
  // What the host called in the module, "ready@a_fine.so;menus@a_fine.so;...".
  std::string Calls(const std::string& name) const {
    const LoadedPlugin* p = Plugin(name);
    if (!p) return "<not loaded>";
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(p->handle, "TestModuleCalls"));
    return calls ? calls() : "<no calls export>";
  }
  bool Reported(const std::string& problem) const {
    const auto& all = app->PluginProblems();
    return std::find(all.begin(), all.end(), problem) != all.end();
  }
  bool Routed(const std::string& name) const {
    const LoadedPlugin* p = Plugin(name);
    const auto& fragments = app->GetFragments();
    return p && !p->fragments.empty() &&
           std::find(fragments.begin(), fragments.end(), p->fragments[0]) != fragments.end();
  }
  static bool Ends(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }

  fs::path dir;
  Transcript transcript;
  std::unique_ptr<HostApp> app;
};

TEST_F(PluginGuardTest, AStartUpThatThrowsOrFailsSwitchesThatPlugInOffAlone) {
  EXPECT_TRUE(Reported("i_noregister.so: InitFragment registered no plug-in object"));
  EXPECT_TRUE(Reported("j_initthrows.so: InitFragment threw an exception: nothing to start with"));
  EXPECT_TRUE(Reported("g_menus.so: OnMergeMenus threw an exception: the menu is broken; the plug-in is switched off"));
  EXPECT_TRUE(Reported("k_notready.so: OnHostServicesReady failed; the plug-in is switched off"));
  EXPECT_NE(transcript.TakeSinceLastCheck().find("plug-in: g_menus.so: OnMergeMenus threw"), std::string::npos);

  EXPECT_TRUE(Ends(Calls("a_fine.so"), "ready@a_fine.so;menus@a_fine.so;templates@a_fine.so;"));
  EXPECT_TRUE(Ends(Calls("g_menus.so"), "ready@g_menus.so;menus@g_menus.so;")) << "no step after the failure";
  EXPECT_TRUE(Ends(Calls("k_notready.so"), "ready@k_notready.so;"));
  EXPECT_TRUE(Routed("a_fine.so"));
  EXPECT_TRUE(Routed("h_command.so"));
  EXPECT_FALSE(Routed("g_menus.so")) << "commands no longer go to a plug-in switched off";
  EXPECT_FALSE(Routed("k_notready.so"));

  const std::string before = Calls("g_menus.so");
  app->IdlePass();
  app->Shutdown();
  EXPECT_TRUE(Ends(Calls("a_fine.so"), "release@a_fine.so;"));
  EXPECT_EQ(Calls("g_menus.so"), before) << "a plug-in switched off is called no more";
}

TEST_F(PluginGuardTest, ACommandThatThrowsIsReportedAndTheHostGoesOn) {
  ASSERT_TRUE(Routed("h_command.so"));
  app->SendCommand(app->MainFrame(), 40002);
  EXPECT_TRUE(Reported("h_command.so: command 40002 threw an exception: the command is broken; "
                       "the plug-in is switched off"));
  EXPECT_FALSE(Routed("h_command.so"));
  app->SendCommand(app->MainFrame(), 40002);
  const std::string calls = Calls("h_command.so");
  EXPECT_EQ(calls.find("command@"), calls.rfind("command@")) << "called once: " << calls;

  app->SendCommand(app->MainFrame(), 40001);
  EXPECT_TRUE(Ends(Calls("a_fine.so"), "command@a_fine.so;")) << "the other plug-ins go on";
  app->IdlePass();
}

}  // namespace
