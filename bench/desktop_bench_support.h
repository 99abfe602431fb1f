// desktop_bench_support.h - the host the desktop benchmarks put their window on: plug-ins
// from the build, no programs started, its logs under the benchmark's directory.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "HostApp.h"

namespace bench {

// The host initialized with its plug-ins started; nullptr with the reason on standard error.
inline std::unique_ptr<HostApp> StartDesktopHost(const std::string& base, Transcript* transcript) {
  transcript->SetEcho(false);
  HostSettings settings;
  settings.pluginDir = IMSIDE_PLUGIN_DIR;
  settings.startPrograms = false;
  settings.logDir = base + "/logs";
  auto app = std::make_unique<HostApp>(settings, transcript);
  std::string error;
  if (!app->Initialize(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return nullptr;
  }
  app->SetImsStatus(0);
  app->StartPlugins();
  return app;
}

}  // namespace bench
