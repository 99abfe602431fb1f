// LaunchProgram.cpp - starts tool programs: one command line, split into words (double quotes
// group them), the program looked up on the host's search path, started in a session of its
// own with its output in a log file. The host is told of every start and every failure.
// SPDX-License-Identifier: Apache-2.0
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CommandLineWords.h"
#include "path_search.h"
#include "QvImsFrg.h"

extern char** environ;

namespace {
bool EndsInExe(const std::string& word) {
  return word.size() > 4 && strcasecmp(word.c_str() + word.size() - 4, ".exe") == 0;
}

// The environment a started program gets: this process's, with the open location's variables
// (IMSLIB, IMSLIB2, ..., IMSDAT) in place of any IMS location variables it has; while none is
// open, all of it as it is.
std::vector<std::string> ChildEnvironment(const imsloc::Location& location) {
  std::vector<std::string> env;
  auto isLocationVariable = [](const std::string& name) {
    return name == "IMSDAT" ||
           (name.rfind("IMSLIB", 0) == 0 && name.find_first_not_of("0123456789", 6) == std::string::npos);
  };
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    if (!location.Empty() && isLocationVariable(entry.substr(0, entry.find('=')))) continue;
    env.push_back(entry);
  }
  if (!location.Empty())
    for (const auto& [name, value] : location.Environment()) env.push_back(name + "=" + value);
  return env;
}

// The program file for the first word, by the one search rule. A word ending in ".exe" that
// is not found is tried without it.
std::string FindProgram(const std::string& word, const std::string& dirs) {
  std::string found = pathsearch::FindProgram(word, dirs);
  if (found.empty() && EndsInExe(word)) found = pathsearch::FindProgram(word.substr(0, word.size() - 4), dirs);
  return found;
}

// The command line as the person reads it in the output pane: the program by its name here
// (zqimsw), not by the ".exe" name the command was written with. The program itself gets its
// words as they are.
CString ShownCommandLine(const CString& commandLine, const std::string& word, const std::string& file) {
  if (!EndsInExe(word) || word.find('/') != std::string::npos) return commandLine;
  if (!file.empty() && file.size() >= word.size() && file.compare(file.size() - word.size(), word.size(), word) == 0)
    return commandLine;  // a program that really is called so
  const std::string line = commandLine.str();
  if (line.compare(0, word.size(), word) != 0) return commandLine;
  return CString(word.substr(0, word.size() - 4) + line.substr(word.size()));
}
}  // namespace

void CQvImsFrg::LaunchProgram(const char* program, const char* arguments) {
  CString commandLine(program);
  if (arguments) {
    commandLine += " ";
    commandLine += arguments;
  }
  CIdeApp* app = IdeGetApp();
  std::vector<std::string> words = SplitCommandLine(commandLine.str());
  if (words.empty()) {
    if (app) app->OnProgramNotStarted(commandLine, "the command line is empty");
    return;
  }
  if (app && !app->StartsPrograms()) {
    app->OnProgramStarted(commandLine, 0, "");
    return;
  }
  const char* envPath = std::getenv("PATH");
  std::string dirs = app ? app->ProgramSearchPath().str() : std::string(envPath ? envPath : "/usr/bin:/bin");
  std::string file = FindProgram(words[0], dirs);
  commandLine = ShownCommandLine(commandLine, words[0], file);
  const CString shownName(SplitCommandLine(commandLine.str()).front());
  if (file.empty()) {
    std::string where = words[0].find('/') != std::string::npos ? std::string() : " (looked for in " + dirs + ")";
    if (app) app->OnProgramNotStarted(commandLine, "program '" + shownName + "' not found" + where);
    return;
  }
  CString logPath = app ? app->ProgramLogPath(shownName) : CString();
  // The log is a new file of this run: an existing file or a link planted at its name is
  // never written through. Without a log the output is dropped.
  const bool haveLog = !logPath.IsEmpty();
  int logFd = haveLog ? open(logPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                      : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (logFd < 0) {
    const int why = errno;
    if (app)
      app->OnProgramNotStarted(commandLine, "the log file " + logPath + " cannot be created: " +
                                                CString(std::strerror(why)));
    return;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, logFd, 1);
  posix_spawn_file_actions_adddup2(&actions, logFd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  std::vector<std::string> env = ChildEnvironment(OpenLocation());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int rc = posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(logFd);
  if (!app) return;
  if (rc != 0) {
    app->OnProgramNotStarted(commandLine, std::strerror(rc));
  } else {
    app->OnProgramStarted(commandLine, pid, haveLog ? logPath : CString());
  }
}
