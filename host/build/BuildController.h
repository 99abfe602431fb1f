// BuildController.h - Build > Build and Stop Build: what to generate (the active source, or
// every source of the first location directory while the location window is active, each
// known by its statements), the build running in the background, PSBVERIFY on each PSB it
// generates, its output in the transcript, its problems in the Problems list, a summary of
// every source's return code after a location's build, and the browser's lists reloaded
// when it ends.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  void StepEnded(const BuildRunner::Step& step, int code);
  void Ended();
  void RemoveWorkDir();

  HostApp& m_app;
  BuildRunner m_runner;
  ProblemList m_problems;
  std::string m_workDir;
  // What the build did with each source, in build order (the summary of a location's build).
  struct SourceOutcome {
    std::string path, kind, generated;  // generated: the PSB's name from the generator's output
    int code = -1;                      // -1: not run
    int verifyCode = -1;                // PSBVERIFY's, -1: not run
  };
  std::vector<SourceOutcome> m_outcomes;
  std::vector<std::string> m_skipped;
  bool m_summary = false;  // a location's build: ends with the summary
  std::string m_buildLocation;  // the directory the build generates into, for PSBVERIFY
  SourceOutcome* OutcomeOf(const std::string& path);
  static bool IsVerifyStep(const BuildRunner::Step& step);
  void Output(const std::string& line);
  std::vector<std::pair<int, std::function<void(const std::string&)>>> m_outputListeners;
  int m_nextListener = 0;
};
