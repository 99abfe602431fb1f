// ProgramLogs.h - where started programs and the IMS log write: a directory of the user's own
// ($XDG_STATE_HOME/imside/logs), one sub-directory per host run, the newest runs kept.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

class ProgramLogs {
 public:
  // Runs kept in the logs directory; older ones are removed when a run starts its own.
  static constexpr int kKeptRuns = 50;

  // `base` is the logs directory; empty: DefaultBase().
  explicit ProgramLogs(std::string base = {});
  ~ProgramLogs();
  ProgramLogs(const ProgramLogs&) = delete;
  ProgramLogs& operator=(const ProgramLogs&) = delete;

  // $XDG_STATE_HOME/imside/logs, or ~/.local/state/imside/logs.
  static std::string DefaultBase();

  // A new file name in this run's directory for a log of `program` (the part after its last
  // '/'; odd characters become '_'). Nothing is created: the caller creates the file with
  // O_EXCL|O_NOFOLLOW. Empty, with the reason in `error`, when the logs directory is missing
  // and cannot be made, or is not a directory of this user's own.
  std::string NewLogPath(const std::string& program, std::string* error);

  const std::string& Base() const { return m_base; }

 private:
  bool PrepareRun(std::string* error);
  void PruneOldRuns(int logsFd);

  std::string m_base;
  std::string m_runDir;
  std::string m_failure;  // why the directory cannot be used, once found
  int m_counter = 0;
};
