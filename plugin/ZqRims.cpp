// ZqRims.cpp - the module's start-up and its exports: the module and its resources register
// first, then the plug-in object is built.
// SPDX-License-Identifier: Apache-2.0
#include <cstdint>

#include "ide_app.h"
#include "ide_fragment.h"
#include "QvImsFrg.h"

extern const char kZqrimsResources[];

namespace {
// The module's instance handle: any address unique to this module serves.
char s_moduleAnchor;

AfxModule* RegisterModule() {
  std::string error;
  AfxModule* module = AfxRegisterModule("zqrims.so", &s_moduleAnchor, kZqrimsResources, &error);
  return module;
}

AfxModule* s_module = RegisterModule();
CQvImsFrg s_plugin;
}  // namespace

CQvImsFrg& ImsFrg() { return s_plugin; }
AfxModule* ImsModule() { return s_module; }

extern "C" {

extern const std::uint32_t RerUzidVersion;
const std::uint32_t RerUzidVersion = kIdeInterfaceVersion;

extern const std::uint32_t IdeResource[][3];
const std::uint32_t IdeResource[][3] = {
    {1, 33950, 33999},
    {2, 600, 699},
    {2, 14950, 15099},
    {0, 0, 0},
};

__attribute__((visibility("default"))) int InitFragment() {
  s_plugin.m_hInstance = &s_moduleAnchor;
  RegisterFragment(&s_plugin);
  return 0;
}

}  // extern "C"
