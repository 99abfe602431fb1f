// testmodule.cpp - small plug-in modules for the loader's tests. One source, built several
// times: each build leaves out an export or gets a wrong value (see CMakeLists.txt).
#include <cstdint>
#include <cstdlib>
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

class TestFragment : public CIdeFragment {
 public:
  int OnHostServicesReady() override {
    Record("ready");
    return 1;
  }
  void OnReleaseServices() override { Record("release"); }
  int OnMergeMenus(CMenu*) override {
    Record("menus");
    return 1;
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
