// BuildRunner.cpp - the build's child processes and their output.
// SPDX-License-Identifier: Apache-2.0
#include "BuildRunner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

BuildRunner::~BuildRunner() {
  if (m_pid > 0) {
    kill(-m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  CloseOutput();
}

bool BuildRunner::Start(std::vector<Step> steps, std::string* error) {
  if (m_running) {
    *error = "a build runs already";
    return false;
  }
  m_steps = std::move(steps);
  m_next = 0;
  m_stopped = false;
  m_failure.clear();
  if (m_steps.empty()) {
    *error = "there is nothing to build";
    return false;
  }
  if (!StartStep(error)) return false;
  m_running = true;
  return true;
}

bool BuildRunner::StartStep(std::string* error) {
  const Step& step = m_steps[m_next];
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    *error = std::string("no pipe for the output: ") + std::strerror(errno);
    return false;
  }
  std::vector<char*> argv;
  for (const std::string& a : step.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own: Stop ends the step and whatever it started.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  // The host's environment, with the step's own settings in place of the same names.
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const bool replaced = std::any_of(step.env.begin(), step.env.end(), [&](const std::string& own) {
      const std::size_t eq = own.find('=');
      return entry.substr(0, eq + 1) == std::string_view(own).substr(0, eq + 1);
    });
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& own : step.env) envp.push_back(const_cast<char*>(own.c_str()));
  envp.push_back(nullptr);
  int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    *error = "cannot start " + step.argv[0] + ": " + std::strerror(rc);
    return false;
  }
  fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
  m_pid = pid;
  m_out = pipeFds[0];
  m_partial.clear();
  ++m_next;
  return true;
}

void BuildRunner::ReadOutput(const LineSink& sink, bool all) {
  if (m_out < 0) return;
  const Step& step = m_steps[m_next - 1];
  char buffer[8192];
  for (;;) {
    ssize_t n = read(m_out, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    m_partial.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t nl = m_partial.find('\n'); nl != std::string::npos; nl = m_partial.find('\n', start)) {
      if (sink) sink(m_partial.substr(start, nl - start), step);
      start = nl + 1;
    }
    m_partial.erase(0, start);
  }
  if (all && !m_partial.empty()) {
    if (sink) sink(m_partial, step);
    m_partial.clear();
  }
}

void BuildRunner::CloseOutput() {
  if (m_out >= 0) close(m_out);
  m_out = -1;
}

void BuildRunner::InsertNext(Step step) {
  m_steps.insert(m_steps.begin() + static_cast<std::ptrdiff_t>(m_next), std::move(step));
}

bool BuildRunner::Poll(const LineSink& sink, const std::function<void(const Step&)>& started, const EndSink& ended) {
  if (!m_running) return false;
  ReadOutput(sink, false);
  int status = 0;
  pid_t got = waitpid(m_pid, &status, WNOHANG);
  if (got == 0 || (got < 0 && errno == EINTR)) return false;
  // The step has ended: whatever it still wrote comes first.
  ReadOutput(sink, true);
  CloseOutput();
  m_pid = -1;
  int code = got > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 8;
  if (got > 0 && WIFSIGNALED(status) && !m_stopped) m_failure = "a step ended by signal " + std::to_string(WTERMSIG(status));
  // A copy: the sink may insert steps.
  const Step done = m_steps[m_next - 1];
  if (ended && !m_stopped) ended(done, code);
  if (code >= 8 && done.goOn && m_failure.empty()) {
    // The failed source's own later steps (a deck's import after its extract) are passed over.
    while (!done.source.empty() && m_next < m_steps.size() && m_steps[m_next].source == done.source) ++m_next;
    code = 0;
  }
  if (!m_stopped && code < 8 && m_next < m_steps.size()) {
    std::string error;
    if (StartStep(&error)) {
      if (started) started(m_steps[m_next - 1]);
      return false;
    }
    m_failure = error;
  }
  m_running = false;
  return true;
}

void BuildRunner::Stop() {
  if (!m_running || m_pid <= 0) return;
  m_stopped = true;
  kill(-m_pid, SIGTERM);
}
