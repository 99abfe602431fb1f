// PluginLoaderTest.cpp - the loader's checks, one fault at a time, against modules built for
// the test, and the real IMS plug-in passing them.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "PluginLoader.h"
#include "ide_app.h"
#include "ide_fragment.h"

namespace {

const std::string kDir = TEST_PLUGIN_DIR;

bool InitCalled(const std::string& tag) { return std::getenv(("IMSIDE_TEST_INIT_" + tag).c_str()) != nullptr; }

struct FaultCase {
  const char* name;
  const char* file;
  const char* problem;  // the whole report, or its start when `prefixOnly`
  bool prefixOnly;
  bool initCalled;
};

class LoaderFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LoaderFault, IsReportedByModuleNameAndReason) {
  const FaultCase& c = GetParam();
  std::string tag = std::string(c.file).substr(0, std::string(c.file).size() - 3);
  unsetenv(("IMSIDE_TEST_INIT_" + tag).c_str());
  CIdeApp app;
  PluginLoader loader;
  LoadedPlugin plugin;
  std::string problem;
  EXPECT_FALSE(loader.Load(kDir + "/" + c.file, &plugin, &problem));
  if (c.prefixOnly) {
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    EXPECT_GT(problem.size(), std::string(c.problem).size()) << "the reason follows";
  } else {
    EXPECT_EQ(problem, c.problem);
  }
  EXPECT_EQ(InitCalled(tag), c.initCalled);
  EXPECT_TRUE(app.GetFragments().empty());
  EXPECT_TRUE(plugin.fragments.empty());
  EXPECT_EQ(plugin.handle, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderFault,
    ::testing::Values(FaultCase{"MissingFile", "zz_missing.so", "zz_missing.so: cannot be loaded: ", true, false},
                      FaultCase{"NotAModule", "f_notamodule.so", "f_notamodule.so: cannot be loaded: ", true, false},
                      FaultCase{"MissingVersion", "b_noversion.so", "b_noversion.so: missing export RerUzidVersion",
                                false, false},
                      FaultCase{"MissingInit", "c_noinit.so", "c_noinit.so: missing export InitFragment", false, false},
                      FaultCase{"WrongVersion", "d_wrongversion.so",
                                "d_wrongversion.so: wrong version 131073 (the host needs 131074)", false, false},
                      FaultCase{"InitFails", "e_initfails.so", "e_initfails.so: InitFragment failed (3)", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluginLoader, GoodModuleLoadsWithItsFragmentModuleAndRanges) {
  CIdeApp app;
  PluginLoader loader;
  LoadedPlugin plugin;
  std::string problem;
  ASSERT_TRUE(loader.Load(kDir + "/a_good.so", &plugin, &problem)) << problem;
  EXPECT_EQ(problem, "");
  EXPECT_EQ(plugin.name, "a_good.so");
  EXPECT_NE(plugin.handle, nullptr);
  ASSERT_EQ(plugin.fragments.size(), 1u);
  EXPECT_EQ(app.GetFragments(), plugin.fragments);
  ASSERT_NE(plugin.module, nullptr);
  EXPECT_EQ(plugin.module->name, "a_good.so");
  EXPECT_NE(plugin.doCmdLine, nullptr);
  EXPECT_EQ(plugin.doCmdLineHelp, nullptr);  // not exported: optional
  const auto* ranges = app.GetModuleRanges(plugin.module);
  ASSERT_NE(ranges, nullptr);
  ASSERT_EQ(ranges->size(), 2u);
  EXPECT_EQ((*ranges)[0].kind, 1u);
  EXPECT_EQ((*ranges)[0].first, 40000u);
  EXPECT_EQ((*ranges)[1].last, 799u);
}

TEST(PluginLoader, DirectoryLoadsWhatItCanAndReportsTheRestInNameOrder) {
  CIdeApp app;
  PluginLoader loader;
  std::vector<std::string> problems;
  std::vector<LoadedPlugin> loaded = loader.LoadDirectory(kDir, &problems);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].name, "a_good.so");
  ASSERT_EQ(problems.size(), 5u);  // readme.txt is not a module and is passed over
  const char* starts[] = {"b_noversion.so: missing", "c_noinit.so: missing", "d_wrongversion.so: wrong version",
                          "e_initfails.so: InitFragment failed", "f_notamodule.so: cannot be loaded"};
  for (std::size_t i = 0; i < problems.size(); ++i) EXPECT_EQ(problems[i].rfind(starts[i], 0), 0u) << problems[i];
}

TEST(PluginLoader, MissingDirectoryIsReported) {
  PluginLoader loader;
  std::vector<std::string> problems;
  EXPECT_TRUE(loader.LoadDirectory(kDir + "/none", &problems).empty());
  EXPECT_EQ(problems, std::vector<std::string>{kDir + "/none: the plug-in directory cannot be read"});
}

TEST(PluginLoader, TheImsPluginPassesTheChecks) {
  CIdeApp app;
  PluginLoader loader;
  LoadedPlugin plugin;
  std::string problem;
  ASSERT_TRUE(loader.Load(IMS_PLUGIN_FILE, &plugin, &problem)) << problem;
  EXPECT_EQ(plugin.name, "zqrims.so");
  ASSERT_EQ(plugin.fragments.size(), 1u);
  ASSERT_NE(plugin.module, nullptr);
  EXPECT_EQ(plugin.module->name, "zqrims.so");
  EXPECT_NE(plugin.doCmdLine, nullptr);
  EXPECT_NE(plugin.doCmdLineHelp, nullptr);
  const auto* ranges = app.GetModuleRanges(plugin.module);
  ASSERT_NE(ranges, nullptr);
  ASSERT_EQ(ranges->size(), 3u);
  const IdeResourceRange expected[] = {{1, 33950, 33999}, {2, 600, 699}, {2, 14950, 15099}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*ranges)[i].kind, expected[i].kind);
    EXPECT_EQ((*ranges)[i].first, expected[i].first);
    EXPECT_EQ((*ranges)[i].last, expected[i].last);
  }
  char version[64] = {};
  CModuleSwitch sw(plugin.module);
  EXPECT_EQ(plugin.fragments[0]->GetVersionString(version, sizeof version), 22);
  EXPECT_STREQ(version, "ZQRIMS.DLL\tVrn 1.0.01");
}

}  // namespace
