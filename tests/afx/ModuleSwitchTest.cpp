// ModuleSwitchTest.cpp - the scoped switch of the current module is undone on every way out
// of its scope, nests, and belongs to its own thread.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "afx_module.h"

namespace {

class ModuleSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = AfxRegisterModule("app", &anchors[0], "STRING 1 \"app\"\n");
    plugin = AfxRegisterModule("plugin", &anchors[1], "STRING 1 \"plugin\"\n");
    ASSERT_NE(app, nullptr);
    ASSERT_NE(plugin, nullptr);
    home = AfxGetCurrentModule();
  }
  void TearDown() override {
    AfxUnregisterModule(plugin);
    AfxUnregisterModule(app);
  }
  char anchors[2] = {};
  AfxModule* app = nullptr;
  AfxModule* plugin = nullptr;
  AfxModule* home = nullptr;
};

// Returns early from inside the switch on request.
int WorkIn(AfxModule* m, bool early, AfxModule** seen) {
  CModuleSwitch sw(m);
  *seen = AfxGetCurrentModule();
  if (early) return 1;
  CString s;
  s.LoadString(1);
  return s == "plugin" ? 2 : 3;
}

void ThrowIn(AfxModule* m) {
  CModuleSwitch sw(m);
  throw std::runtime_error("fails inside");
}

TEST_F(ModuleSwitchTest, UndoneOnNormalAndEarlyReturn) {
  AfxModule* seen = nullptr;
  EXPECT_EQ(WorkIn(plugin, false, &seen), 2);
  EXPECT_EQ(seen, plugin);
  EXPECT_EQ(AfxGetCurrentModule(), home);
  EXPECT_EQ(WorkIn(plugin, true, &seen), 1);
  EXPECT_EQ(seen, plugin);
  EXPECT_EQ(AfxGetCurrentModule(), home);
  EXPECT_EQ(AfxGetResourceHandle(), home->handle);
}

TEST_F(ModuleSwitchTest, UndoneWhenAnExceptionLeaves) {
  EXPECT_THROW(ThrowIn(plugin), std::runtime_error);
  EXPECT_EQ(AfxGetCurrentModule(), home);
}

TEST_F(ModuleSwitchTest, NestedSwitchesRestoreInOrder) {
  {
    CModuleSwitch outer(plugin);
    {
      CModuleSwitch inner(app);
      EXPECT_EQ(AfxGetCurrentModule(), app);
    }
    EXPECT_EQ(AfxGetCurrentModule(), plugin);
    EXPECT_EQ(AfxGetResourceHandle(), &anchors[1]);
  }
  EXPECT_EQ(AfxGetCurrentModule(), home);
}

TEST_F(ModuleSwitchTest, OtherThreadsKeepTheirOwnModule) {
  CModuleSwitch sw(plugin);
  AfxModule* inThread = nullptr;
  std::thread t([&] { inThread = AfxGetCurrentModule(); });
  t.join();
  EXPECT_EQ(inThread, home);
  EXPECT_EQ(AfxGetCurrentModule(), plugin);
}

TEST_F(ModuleSwitchTest, FindModuleByHandle) {
  EXPECT_EQ(AfxFindModule(&anchors[1]), plugin);
  EXPECT_EQ(AfxFindModule(nullptr), nullptr);
}

}  // namespace
