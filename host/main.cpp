// main.cpp - imside, the IDE host: loads its plug-ins and runs either the desktop window or a
// script without a display.
// SPDX-License-Identifier: Apache-2.0
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "DesktopModule.h"
#include "HostApp.h"
#include "PluginHelp.h"
#include "PluginOption.h"
#include "afx_module.h"
#include "script/BrowserSteps.h"
#include "script/BuildSteps.h"
#include "script/CommandSteps.h"
#include "script/DiagramSteps.h"
#include "script/DialogSteps.h"
#include "script/EditorSteps.h"
#include "script/ListSteps.h"
#include "script/ProgramSteps.h"
#include "script/ScreenshotStep.h"
#include "script/ScriptRunner.h"
#include "command_line.h"

namespace {
const char kUsage[] =
    "usage: imside [options] [FILE.imsl ...]\n"
    "  --script FILE      run the steps of FILE ('-' for standard input) without a display\n"
    "  --profile FILE     use this profile (a script otherwise uses a fresh temporary one)\n"
    "  --plugin-dir DIR   load the plug-ins of DIR\n"
    "  --help             print this help, the plug-ins and the options they add\n"
    "  --version          print the version\n"
    "  /OPTION WORD ...   hand the words to the plug-in that offers /OPTION (listed below)\n";

char s_hostAnchor;
}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("imside", kUsage,
                           {{"script", 0, true}, {"profile", 0, true}, {"plugin-dir", 0, true}, {"help", 'h', false}});
  // Everything from a plug-in option on is the plug-in's ("/IMSUTIL LIST"), never a file to open.
  line.StopAt(IsPluginOption);
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  HostSettings settings;
  const std::string script = line.Value("script");
  if (line.Has("script") && script.empty()) return line.Error("--script needs a file ('-' for standard input)");
  settings.profilePath = line.Value("profile");
  settings.pluginDir = line.Value("plugin-dir");
  const bool help = line.Has("help");
  const std::vector<std::string>& files = line.Operands();
  const std::vector<std::string>& pluginWords = line.Rest();  // a plug-in option and the words after it

  AfxRegisterModule("imside", &s_hostAnchor, "");
  Transcript transcript;
  if (script.empty() && !help && settings.profilePath.empty()) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string dir = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.config";
    std::string cmd = dir + "/imside";
    ::mkdir(dir.c_str(), 0700);
    ::mkdir(cmd.c_str(), 0700);
    settings.profilePath = cmd + "/imside.ini";
  }
  if (!script.empty() && pluginWords.empty()) settings.startPrograms = false;
  HostApp app(settings, &transcript);
  std::string error;
  if (!app.Initialize(&error)) {
    std::fprintf(stderr, "imside: %s\n", error.c_str());
    return 2;
  }

  if (!pluginWords.empty() && !help) {
    int status = RunPluginOption(app, argv[0], pluginWords);
    app.Shutdown();
    return status;
  }

  if (help) {
    std::fputs(kUsage, stdout);
    PrintPluginHelp(app);
    return 0;
  }

  if (!script.empty()) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (script != "-") {
      file.open(script);
      if (!file) {
        std::fprintf(stderr, "imside: cannot read the script %s\n", script.c_str());
        return 2;
      }
      in = &file;
    }
    for (const ScriptStepTable* steps : {&BrowserSteps(), &DialogSteps(), &CommandSteps(), &EditorSteps(), &BuildSteps(),
                                         &ListSteps(), &DiagramSteps(), &ProgramSteps(), &ScreenshotSteps()})
      ScriptRunner::AddSteps(*steps);
    ScriptRunner runner(app, transcript, *in, script == "-" ? "stdin" : script);
    int status = runner.Run();
    app.Shutdown();
    return status;
  }
  return RunDesktopModule(app, files, argc, argv);
}
