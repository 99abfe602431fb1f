// private_file.cpp - logs and traces opened without following links.
#include "private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace fileio
