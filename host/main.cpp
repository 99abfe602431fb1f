// main.cpp - imside, the IDE host: loads its plug-ins and runs either the desktop window or a
// script without a display.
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
#include "program_version.h"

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
  if (int rc = imside::AnswerVersion(argc, argv); rc >= 0) return rc;
  std::string script;
  HostSettings settings;
  std::vector<std::string> files;
  bool help = false;
  std::vector<std::string> pluginWords;  // a plug-in option and the words after it
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (IsPluginOption(a)) {
      // Everything from here on is the plug-in's ("/IMSUTIL LIST"), never a file to open.
      pluginWords.assign(argv + i, argv + argc);
      break;
    }
    auto value = [&](const char* option) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "imside: %s needs a value\n%s", option, kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--script") {
      script = value("--script");
    } else if (a == "--profile") {
      settings.profilePath = value("--profile");
    } else if (a == "--plugin-dir") {
      settings.pluginDir = value("--plugin-dir");
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "imside: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else {
      files.push_back(a);
    }
  }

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
