// log.cpp - the IMS log file, location 1 from the environment, log line forms.
// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "location_directories.h"
#include "private_file.h"
#include "stage1.h"
#include "stage1_internal.h"

namespace imsrt::stage1 {

// The log is the user's own: never written through a link, never another user's file.
FileLog::FileLog(const std::string& path) : path_(path) { fd_ = fileio::OpenOwnFileForAppend(path, &openError_); }

FileLog::~FileLog() {
  if (fd_ >= 0) ::close(fd_);
}

void FileLog::Write(const std::string& line) {
  if (fd_ < 0) {
    failed_ = true;
    return;
  }
  // One write per line, so that lines of two jobs writing at once do not mix.
  std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string ImsLogPath() {
  const char* path = std::getenv("IMSLOG");
  if (path && *path) return path;
  const std::string dir = fileio::StateDirectory();
  std::string reason;
  if (const int fd = fileio::OpenOwnDirectoryPath(dir, &reason); fd >= 0) ::close(fd);
  return dir + "/ims.log";
}

// The same directory the catalog routine and the utilities take, exactly as written: a
// blank or a quote there is part of the directory's name.
std::string LocationOneDirectory() { return LocationText(1); }

void LogHeading(Log& log, const std::string& job) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  log.Write(std::string(stamp) + " IMSDEV " + job);
}

void LogCounts(Log& log, const Counts& c, bool import) {
  if (import) {
    log.Write("  transactions added " + std::to_string(c.added) + ", replaced " +
              std::to_string(c.replaced) + ", deleted " + std::to_string(c.deleted) +
              ", kept " + std::to_string(c.kept) + ", rejected " + std::to_string(c.rejected));
  } else {
    log.Write("  transactions extracted " + std::to_string(c.extracted) + ", rejected " +
              std::to_string(c.rejected));
  }
}

void LogOutcome(Log& log, bool ok) {
  log.Write(ok ? "  completed" : "  completed with errors");
}

}  // namespace imsrt::stage1
