// private_file.cpp - logs and traces opened without following links.
// SPDX-License-Identifier: Apache-2.0
#include "private_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fileio {

int OpenOwnFileForAppend(const std::string& path, std::string* reason) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat dirStat {};
  const mode_t mode = stat(dir.c_str(), &dirStat) == 0 && (dirStat.st_mode & S_ISGID) ? 0660 : 0600;
  // O_NONBLOCK: a FIFO planted in the file's place must not hold the program up.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    // ENXIO: a FIFO without a reader.
    *reason = errno == ELOOP ? "it is a symbolic link" : errno == ENXIO ? "it is not a regular file" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *reason = "it is not a regular file";
  } else if (st.st_uid != geteuid()) {
    *reason = "it belongs to another user";
  } else {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
  }
  close(fd);
  return -1;
}

int OpenOutputFile(const std::string& path, bool truncate, std::string* reason) {
  // O_NONBLOCK: a FIFO in the file's place must not hold the program up.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0666);
  if (fd < 0) {
    *reason = errno == ELOOP ? "it is a symbolic link" : errno == ENXIO ? "it is not a regular file" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    *reason = "it is not a regular file";
    close(fd);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int OpenOwnDirectoryPath(const std::string& path, std::string* reason) {
  if (path.empty()) {
    *reason = "no directory";
    return -1;
  }
  int fd = open(path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string shown = path[0] == '/' ? "" : ".";
  std::size_t at = 0;
  while (fd >= 0) {
    while (at < path.size() && path[at] == '/') ++at;
    if (at >= path.size()) break;
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string name = path.substr(at, end - at);
    at = end;
    std::size_t rest = at;
    while (rest < path.size() && path[rest] == '/') ++rest;
    const bool last = rest >= path.size();
    shown += "/" + name;
    if (name == ".") continue;
    if (mkdirat(fd, name.c_str(), 0700) != 0 && errno != EEXIST) {
      *reason = shown + " cannot be made: " + std::strerror(errno);
      close(fd);
      return -1;
    }
    struct stat link {};
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (fstatat(fd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
      // A link on the way is followed only when it is the user's own (a home on another disk,
      // say) or root's; the directory itself is never a link.
      if (last || (link.st_uid != geteuid() && link.st_uid != 0)) {
        *reason = shown + (last ? " is a link or a file, not a directory" : " is a link of another user");
        close(fd);
        return -1;
      }
    } else {
      flags |= O_NOFOLLOW;
    }
    const int next = openat(fd, name.c_str(), flags);
    close(fd);
    if (next < 0) {
      *reason = errno == ELOOP || errno == ENOTDIR ? shown + " is a link or a file, not a directory"
                                                   : shown + " cannot be opened: " + std::strerror(errno);
      return -1;
    }
    fd = next;
    struct stat info {};
    if (fstat(fd, &info) != 0 || (info.st_uid != geteuid() && (last || info.st_uid != 0))) {
      *reason = shown + " belongs to another user";
    } else if (!last && (info.st_mode & 022) != 0 && (info.st_mode & S_ISVTX) == 0) {
      *reason = shown + " can be written by other users";
    } else {
      continue;
    }
    close(fd);
    return -1;
  }
  if (fd < 0) *reason = std::string(path[0] == '/' ? "/" : ".") + " cannot be opened: " + std::strerror(errno);
  return fd;
}

std::string StateDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/imside";
  const char* home = std::getenv("HOME");
  std::string dir = home && home[0] == '/' ? home : "";
  if (dir.empty())
    if (const passwd* user = getpwuid(geteuid()); user && user->pw_dir) dir = user->pw_dir;
  return dir + "/.local/state/imside";
}

}  // namespace fileio
