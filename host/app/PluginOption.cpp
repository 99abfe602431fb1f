// PluginOption.cpp - plug-in options of the host's command line, run to their end.
// SPDX-License-Identifier: Apache-2.0
#include "PluginOption.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "HostApp.h"

bool IsPluginOption(const std::string& word) {
  if (word.size() < 2 || word[0] != '/') return false;
  for (std::size_t i = 1; i < word.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(word[i]))) return false;
  struct stat st {};
  return stat(word.c_str(), &st) != 0;
}

int RunPluginOption(HostApp& app, const std::string& hostProgram, const std::vector<std::string>& words) {
  std::vector<std::string> args;
  args.push_back(words.empty() ? std::string() : words[0].substr(1));
  args.push_back(hostProgram);
  args.push_back(words.empty() ? std::string() : words[0]);
  args.insert(args.end(), words.begin() + (words.empty() ? 0 : 1), words.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The started programs' output is what the user wants to see; only a failed start is shown
  // besides it, on standard error.
  app.GetTranscript()->SetEcho(false);
  app.GetTranscript()->AddSink([](const std::string& line) {
    if (line.rfind("launch failed: ", 0) == 0 || line.rfind("error: ", 0) == 0)
      std::fprintf(stderr, "imside: %s\n", line.c_str());
  });
  app.StartPlugins();
  bool handled = false;
  for (const LoadedPlugin& p : app.Plugins()) {
    if (!p.doCmdLine) continue;
    int result = 0;
    app.WithPluginModule(p, [&] { result = p.doCmdLine(static_cast<int>(args.size()), argv.data()); });
    if (result != 0) {
      handled = true;
      break;
    }
  }
  if (!handled) {
    std::fprintf(stderr, "imside: no plug-in handles the option %s (see imside --help)\n",
                 words.empty() ? "" : words[0].c_str());
    return 2;
  }
  int status = 0;
  bool started = false;
  for (const HostApp::StartedProgram& p : app.WaitForPrograms()) {
    std::ifstream log(p.logPath, std::ios::binary);
    std::cout << log.rdbuf();
    std::cout.flush();
    int code = WIFEXITED(p.status) ? WEXITSTATUS(p.status) : 8;
    if (code > status) status = code;
    started = true;
  }
  // A plug-in that handled the words but could not start its program has failed.
  return started ? status : 8;
}
