// PluginHelp.cpp - the plug-ins in `imside --help`.
// SPDX-License-Identifier: Apache-2.0
#include "PluginHelp.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "HostApp.h"
#include "ide_fragment.h"

void PrintPluginHelp(HostApp& app) {
  app.StartPlugins();
  std::printf("\nPlug-ins in %s:\n", std::filesystem::path(app.PluginDirectory()).lexically_normal().c_str());
  if (app.Plugins().empty()) std::printf("  (none loaded)\n");
  for (const LoadedPlugin& plugin : app.Plugins()) {
    std::string versions;
    for (CIdeFragment* fragment : plugin.fragments) {
      char version[256] = {};
      app.WithPluginModule(plugin, [&] { fragment->GetVersionString(version, sizeof version); });
      version[sizeof version - 1] = '\0';
      for (char& c : version)
        if (c == '\t') c = ' ';
      if (*version) versions += std::string(versions.empty() ? "" : "; ") + version;
    }
    std::printf("  %s%s%s\n", plugin.name.c_str(), versions.empty() ? "" : ": ", versions.c_str());
    if (plugin.doCmdLineHelp && plugin.enabled) {
      std::printf("    command-line options it adds:\n");
      std::fflush(stdout);
      app.WithPluginModule(plugin, [&] { plugin.doCmdLineHelp(); });
      std::fflush(stdout);
    }
  }
  if (!app.PluginProblems().empty()) {
    std::printf("\nPlug-ins that did not load or were switched off:\n");
    for (const std::string& problem : app.PluginProblems()) std::printf("  %s\n", problem.c_str());
  }
  std::fflush(stdout);
}
