// ProgramRuns.h - the programs the host started: where each writes its output, and which
// have ended.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <string>
#include <vector>

class ProgramLogs;
class Transcript;

struct StartedProgram {
  int pid;
  std::string commandLine;
  std::string logPath;
  bool finished = false;
  int status = 0;
};

class ProgramRuns {
 public:
  // `logDir`: where started programs write their output (one directory per run of the host);
  // empty: the user's state directory.
  ProgramRuns(std::string logDir, Transcript* transcript);
  ~ProgramRuns();

  // A new log for `program`; empty (said once) when there is no private place for it.
  std::string NewLogPath(const std::string& program);
  void Started(const std::string& commandLine, int pid, const std::string& logPath);
  const std::vector<StartedProgram>& All() const { return m_started; }
  // Collects programs that have ended; returns those that ended now.
  std::vector<StartedProgram> Reap();
  // Waits until every started program has ended; returns those that ended now, in the order
  // they were started.
  std::vector<StartedProgram> WaitAll();

 private:
  std::string m_logDir;
  Transcript* m_transcript;
  std::unique_ptr<ProgramLogs> m_logs;
  bool m_logProblemShown = false;
  std::vector<StartedProgram> m_started;
};

// The title of the report window an ended program's log makes (a DBD map that succeeded:
// "DBD Map of NAME"); empty when the program leaves no report to show.
std::string ReportTitle(const StartedProgram& program);
