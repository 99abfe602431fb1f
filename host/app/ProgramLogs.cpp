// ProgramLogs.cpp - the user's private logs directory: made and checked without following
// links, one run directory per host run, the oldest runs removed.
// SPDX-License-Identifier: Apache-2.0
#include "ProgramLogs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "private_file.h"

namespace {

std::string Reason() { return std::strerror(errno); }

// "20261225-110454-4321" and "20261225-110454-4321-2": the directories of host runs.
bool IsRunName(const std::string& name) {
  if (name.size() < 17 || name[8] != '-' || name[15] != '-') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i == 8 || i == 15) continue;
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c == '-' && i > 16))) return false;
  }
  return true;
}

// Removes the files of one old run and its directory; nothing is followed, and a run that
// is not the user's own is left alone.
void RemoveRun(int logsFd, const std::string& name) {
  const int fd = ::openat(logsFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  if (DIR* dir = ::fdopendir(fd)) {
    std::vector<std::string> files;
    while (dirent* entry = ::readdir(dir)) {
      const std::string file = entry->d_name;
      if (file != "." && file != "..") files.push_back(file);
    }
    for (const std::string& file : files) ::unlinkat(::dirfd(dir), file.c_str(), 0);
    ::closedir(dir);
  } else {
    ::close(fd);
  }
  ::unlinkat(logsFd, name.c_str(), AT_REMOVEDIR);
}

std::string SafeFileWord(const std::string& program) {
  std::string word = program.substr(program.find_last_of('/') + 1);
  for (char& c : word) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  if (word.empty() || word[0] == '.') word.insert(0, "program");
  return word.substr(0, 64);
}

}  // namespace

ProgramLogs::ProgramLogs(std::string base) : m_base(base.empty() ? DefaultBase() : std::move(base)) {
  while (m_base.size() > 1 && m_base.back() == '/') m_base.pop_back();
}

ProgramLogs::~ProgramLogs() = default;

std::string ProgramLogs::DefaultBase() { return fileio::StateDirectory() + "/logs"; }

std::string ProgramLogs::NewLogPath(const std::string& program, std::string* error) {
  if (m_runDir.empty() && !PrepareRun(error)) return {};
  return m_runDir + "/" + std::to_string(++m_counter) + "-" + SafeFileWord(program) + ".log";
}

bool ProgramLogs::PrepareRun(std::string* error) {
  if (!m_failure.empty()) {
    *error = m_failure;
    return false;
  }
  // The directory and each one above it are checked as they are reached: no link another
  // user planted, no directory of another user; the directory itself is made private.
  std::string reason;
  const int logsFd = fileio::OpenOwnDirectoryPath(m_base, &reason);
  if (logsFd < 0) {
    m_failure = "the logs directory " + m_base + " cannot be used: " + reason;
    *error = m_failure;
    return false;
  }
  struct stat info {};
  if (::fstat(logsFd, &info) == 0 && (info.st_mode & 077) != 0 && ::fchmod(logsFd, 0700) != 0) {
    m_failure = "the logs directory " + m_base + " cannot be made private: " + Reason();
    *error = m_failure;
    ::close(logsFd);
    return false;
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string run = std::string(stamp) + "-" + std::to_string(::getpid());
  // A directory made here is this run's own: mkdir does not reuse one that is there.
  for (int n = 2; ::mkdirat(logsFd, run.c_str(), 0700) != 0; ++n) {
    if (errno != EEXIST || n > 100) {
      m_failure = "the run directory in " + m_base + " cannot be made: " + Reason();
      *error = m_failure;
      ::close(logsFd);
      return false;
    }
    run = std::string(stamp) + "-" + std::to_string(::getpid()) + "-" + std::to_string(n);
  }
  m_runDir = m_base + "/" + run;
  PruneOldRuns(logsFd);
  ::close(logsFd);
  return true;
}

void ProgramLogs::PruneOldRuns(int logsFd) {
  const int listFd = ::dup(logsFd);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  std::vector<std::string> runs;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    if (IsRunName(name) && ::fstatat(logsFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(info.st_mode))
      runs.push_back(name);
  }
  ::closedir(dir);
  if (runs.size() <= static_cast<std::size_t>(kKeptRuns)) return;
  // The names begin with the date and time of the run, so name order is age order.
  std::sort(runs.begin(), runs.end());
  const std::string own = m_runDir.substr(m_runDir.find_last_of('/') + 1);
  std::size_t excess = runs.size() - kKeptRuns;
  for (std::size_t i = 0; i < runs.size() && excess > 0; ++i) {
    if (runs[i] == own) continue;
    RemoveRun(logsFd, runs[i]);
    --excess;
  }
}
