// testmodule.cpp - small plug-in modules for the loader's and the host's tests. One source,
// built several times: each build leaves out an export, gets a wrong value, or fails in one
// call into it (TEST_FAULT; see CMakeLists.txt).
// SPDX-License-Identifier: Apache-2.0
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "afx_module.h"
#include "ide_app.h"
#include "ide_fragment.h"

namespace {
[[maybe_unused]] char s_anchor;
std::string s_calls;

void Record(const char* what) {
  AfxModule* current = AfxGetCurrentModule();
  s_calls += std::string(what) + "@" + (current ? current->name.str() : "none") + ";";
}

#ifndef TEST_FAULT
#define TEST_FAULT ""
#endif
bool Fault(const char* where) { return std::string(TEST_FAULT) == where; }

// The command of the module (its IdeResource range holds it); the module whose command
// throws has one of its own.
const UINT kTestCommand = Fault("command-throws") ? 40002 : 40001;

class TestFragment : public CIdeFragment {
 public:
  int OnHostServicesReady() override {
    Record("ready");
    return Fault("ready-fails") ? 0 : 1;
  }
  void OnReleaseServices() override { Record("release"); }
  int OnMergeMenus(CMenu*) override {
    Record("menus");
    if (Fault("menus-throw")) throw std::runtime_error("the menu is broken");
    return 1;
  }
  void OnTestCommand() {
    Record("command");
    if (Fault("command-throws")) throw std::logic_error("the command is broken");
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CIdeFragment::ClassMessageMap(), {Command(kTestCommand, &TestFragment::OnTestCommand)});
    return &map;
  }
  int OnCreateDocTemplates() override {
    Record("templates");
    return 1;
  }
};
}  // namespace

extern "C" {

#if TEST_HAS_VERSION
extern const std::uint32_t RerUzidVersion;
const std::uint32_t RerUzidVersion = TEST_VERSION;
#endif

extern const std::uint32_t IdeResource[][3];
const std::uint32_t IdeResource[][3] = {{1, 40000, 40099}, {2, 700, 799}, {0, 0, 0}};

#if TEST_HAS_INIT
__attribute__((visibility("default"))) int InitFragment() {
  setenv("IMSIDE_TEST_INIT_" TEST_TAG, "called", 1);
  if (TEST_INIT_RESULT != 0) return TEST_INIT_RESULT;
  if (Fault("init-throws")) throw std::runtime_error("nothing to start with");
  if (Fault("registers-nothing")) return 0;
  static AfxModule* module = AfxRegisterModule(TEST_TAG ".so", &s_anchor, "STRING 1 \"test module\"\n");
  static TestFragment fragment;
  (void)module;
  fragment.m_hInstance = &s_anchor;
  RegisterFragment(&fragment);
  return 0;
}
#endif

__attribute__((visibility("default"))) int DoCmdLine(int, char**) { return 0; }

// What the host called, and in which module, for the tests to read.
__attribute__((visibility("default"))) const char* TestModuleCalls() { return s_calls.c_str(); }

}  // extern "C"
