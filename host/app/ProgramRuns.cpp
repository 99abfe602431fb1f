// ProgramRuns.cpp - the programs the host started and their logs.
// SPDX-License-Identifier: Apache-2.0
#include "ProgramRuns.h"

#include <cerrno>
#include <cstdio>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "ProgramLogs.h"
#include "Transcript.h"

ProgramRuns::ProgramRuns(std::string logDir, Transcript* transcript)
    : m_logDir(std::move(logDir)), m_transcript(transcript) {}

ProgramRuns::~ProgramRuns() = default;

std::string ProgramRuns::NewLogPath(const std::string& program) {
  // Made at the first start: the place follows the environment the host runs in by then.
  if (!m_logs) m_logs = std::make_unique<ProgramLogs>(m_logDir);
  std::string problem;
  std::string path = m_logs->NewLogPath(program, &problem);
  // Without a private place the output is not kept; said once, the programs still start.
  if (path.empty() && !m_logProblemShown) {
    m_logProblemShown = true;
    std::fprintf(stderr, "imside: program output is not kept: %s\n", problem.c_str());
    m_transcript->Line("log: program output is not kept: " + problem);
  }
  return path;
}

void ProgramRuns::Started(const std::string& commandLine, int pid, const std::string& logPath) {
  if (pid > 0) m_started.push_back({pid, commandLine, logPath});
}

std::vector<StartedProgram> ProgramRuns::Reap() {
  std::vector<StartedProgram> ended;
  for (StartedProgram& p : m_started) {
    if (p.finished) continue;
    int status = 0;
    if (waitpid(p.pid, &status, WNOHANG) == p.pid) {
      p.finished = true;
      p.status = status;
      ended.push_back(p);
    }
  }
  return ended;
}

std::vector<StartedProgram> ProgramRuns::WaitAll() {
  std::vector<StartedProgram> ended;
  for (StartedProgram& p : m_started) {
    if (p.finished) continue;
    int status = 0;
    pid_t got;
    do got = waitpid(p.pid, &status, 0);
    while (got < 0 && errno == EINTR);
    p.finished = true;
    p.status = got == p.pid ? status : 0;
    ended.push_back(p);
  }
  return ended;
}

std::string ReportTitle(const StartedProgram& p) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (words.size() < 2 && at < p.commandLine.size()) {
    std::size_t start = p.commandLine.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    std::size_t end = p.commandLine.find(' ', start);
    words.push_back(p.commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? p.commandLine.size() : end;
  }
  std::string program = words.empty() ? std::string() : words[0].substr(words[0].find_last_of('/') + 1);
  struct stat st {};
  bool report = strcasecmp(program.c_str(), "DBDMAP") == 0 && WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0 &&
                !p.logPath.empty() && stat(p.logPath.c_str(), &st) == 0 && st.st_size > 0;
  return report ? "DBD Map of " + (words.size() > 1 ? words[1] : std::string("?")) : std::string();
}
