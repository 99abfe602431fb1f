// BuildController.h - Build > Build and Stop Build: what to generate (the active source, or
// every source of the first location directory while the location window is active), the
// build running in the background, its output in the transcript, its problems in the
// Problems list, and the browser's lists reloaded when it ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "BuildRunner.h"
#include "ProblemList.h"

class HostApp;

class BuildController {
 public:
  explicit BuildController(HostApp& app);
  ~BuildController();

  // Starts a build of what the active window shows; a message box says why when it cannot.
  void BuildActive();
  // Runs `command` (split into words, never through a shell) as the build.
  bool BuildCommand(const std::string& command, std::string* error);
  void Stop();
  bool Running() const { return m_runner.Running(); }
  // Reads the build's output and moves it on; to be called often while it runs.
  void Poll();
  // Polls until the build has ended or `seconds` have passed; false on the time-out.
  bool Wait(double seconds);

  ProblemList& Problems() { return m_problems; }
  // Every line the build's programs write goes here as well (the window's build output); the
  // transcript shows the steps, the problems and how the build ended.
  int AddOutputListener(std::function<void(const std::string& line)> listener);
  void RemoveOutputListener(int id);
  // Opens the source of problem `index` at its line (a double-click in the Problems list);
  // false when there is no such problem or its file cannot be opened.
  bool OpenProblem(std::size_t index);

 private:
  bool Start(std::vector<BuildRunner::Step> steps, std::string* error);
  void Line(const std::string& line, const BuildRunner::Step& step);
  void Ended();
  void RemoveWorkDir();

  HostApp& m_app;
  BuildRunner m_runner;
  ProblemList m_problems;
  std::string m_workDir;
  void Output(const std::string& line);
  std::vector<std::pair<int, std::function<void(const std::string&)>>> m_outputListeners;
  int m_nextListener = 0;
};
