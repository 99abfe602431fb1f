// BuildRunner.h - runs a build's steps one after the other as child processes (never through
// a shell), in a process group of their own so that Stop ends them, and hands their output
// on line by line as it comes.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class BuildRunner {
 public:
  struct Step {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string source;             // the file "line N:" messages of this step are about
    std::string display;            // the command line as it is shown
    // A step that ends with 8 or more ends the build, unless it goes on: then only the
    // remaining steps of the same source (when it names one) are passed over.
    bool goOn = false;
    // "NAME=value" settings over the host's environment for this step.
    std::vector<std::string> env;
    std::string standsFor;  // a file made from `source` whose messages are about `source`
    // The sources a generator step builds, each named on its own output lines ("FILE:
    // generated ...", "FILE: nothing generated ..."); `source` is empty when they are several.
    std::vector<std::string> sources;
  };
  // Told of each step as it ends, with its exit code (8 for a signal); may InsertNext.
  using EndSink = std::function<void(const Step& step, int code)>;
  // Every line of output of the running step.
  using LineSink = std::function<void(const std::string& line, const Step& step)>;

  BuildRunner() = default;
  ~BuildRunner();
  BuildRunner(const BuildRunner&) = delete;
  BuildRunner& operator=(const BuildRunner&) = delete;

  // Starts the first step; false with the reason when it cannot be started.
  bool Start(std::vector<Step> steps, std::string* error);
  // Reads what the running step wrote, and when it has ended starts the next one (a step
  // that ends with 8 or more, or by a signal, ends the build). True once, when the build has
  // just ended. `started` is told of each step after the first as it starts.
  bool Poll(const LineSink& sink, const std::function<void(const Step&)>& started = {}, const EndSink& ended = {});
  // Runs `step` after the running one, before the rest.
  void InsertNext(Step step);
  // Ends the running step's process group; the build ends at the next Poll.
  void Stop();
  bool Running() const { return m_running; }
  bool WasStopped() const { return m_stopped; }
  // Why the last build ended early, empty when it ran to its end or was stopped.
  const std::string& Failure() const { return m_failure; }

 private:
  bool StartStep(std::string* error);
  void ReadOutput(const LineSink& sink, bool all);
  void CloseOutput();

  std::vector<Step> m_steps;
  std::size_t m_next = 0;  // the step after the running one
  pid_t m_pid = -1;
  int m_out = -1;          // the read end of the running step's output
  std::string m_partial;   // the start of a line not yet ended
  bool m_running = false;
  bool m_stopped = false;
  std::string m_failure;
};
