// file_replace.cpp - the one atomic file replace of the product.
// SPDX-License-Identifier: Apache-2.0
#include "file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fileio {

namespace {

constexpr std::string_view kTempMark = ".imside-tmp-";
constexpr std::size_t kRandomLength = 8;
// A temporary name must stay within NAME_MAX (255) whatever the file's own name.
constexpr std::size_t kMaxBaseInTemp = 200;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempPrefix(const std::string& base) {
  return "." + base.substr(0, kMaxBaseInTemp) + std::string(kTempMark);
}

std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomLength];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the random source the names are still unique, only guessable: O_EXCL keeps
    // them safe.
    static unsigned counter = 0;
    const unsigned long seed = static_cast<unsigned long>(getpid()) * 2654435761u + ++counter;
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 4));
  }
  std::string out;
  for (unsigned char b : bytes) out += kAlphabet[b % (sizeof kAlphabet - 1)];
  return out;
}

// The file the name stands for: a link is followed only when the policy allows it and the
// link is the user's own (or root's), so that a link another user planted is never followed.
bool ResolveTarget(const std::string& path, LinkPolicy links, std::string* target, std::string* reason) {
  *target = path;
  for (int depth = 0; depth < 16; ++depth) {
    struct stat st {};
    if (lstat(target->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (links == LinkPolicy::Refuse) {
      *reason = "it is a symbolic link";
      return false;
    }
    if (st.st_uid != geteuid() && st.st_uid != 0) {
      *reason = "it is a symbolic link of another user";
      return false;
    }
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(target->c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) {
      *reason = "its link cannot be read";
      return false;
    }
    std::string next(buffer.data(), static_cast<std::size_t>(n));
    *target = next.front() == '/' ? next : DirectoryOf(*target) + "/" + next;
  }
  *reason = std::strerror(ELOOP);
  return false;
}

// Removes what killed writers of `base` left in `dir`: a temporary file nobody holds locked,
// with what another library made beside it under the same name (a journal, say). Only the
// user's own regular files are touched.
void RemoveStaleTemps(const std::string& dir, const std::string& base) {
  const std::string prefix = TempPrefix(base);
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* listing = fdopendir(dup(dirFd));
  if (!listing) {
    close(dirFd);
    return;
  }
  std::vector<std::string> stems, extras;
  while (dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() < prefix.size() + kRandomLength || name.substr(0, prefix.size()) != prefix) continue;
    (name.size() == prefix.size() + kRandomLength ? stems : extras).emplace_back(name);
  }
  closedir(listing);
  const auto ownRegular = [](int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
  };
  for (const std::string& stem : stems) {
    const int fd = openat(dirFd, stem.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A live writer holds its temporary file locked from creation to rename.
    if (ownRegular(fd) && flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dirFd, stem.c_str(), 0);
    close(fd);
  }
  for (const std::string& extra : extras) {
    struct stat st {};
    const std::string stem = extra.substr(0, prefix.size() + kRandomLength);
    if (fstatat(dirFd, stem.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    const int fd = openat(dirFd, extra.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (ownRegular(fd)) unlinkat(dirFd, extra.c_str(), 0);
    close(fd);
  }
  close(dirFd);
}

void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems cannot sync a directory; the rename stands all the same
  close(fd);
}

}  // namespace

bool IsReplacementTemp(std::string_view name) {
  const std::size_t mark = name.rfind(kTempMark);
  return !name.empty() && name.front() == '.' && mark != std::string_view::npos &&
         name.size() >= mark + kTempMark.size() + kRandomLength;
}

bool ReplacementFile::Open(const std::string& path, const ReplaceOptions& options, std::string* reason) {
  Abandon();
  if (path.empty() || path.back() == '/') {
    *reason = "no file name";
    return false;
  }
  if (!ResolveTarget(path, options.links, &m_target, reason)) return false;
  struct stat old {};
  m_exists = lstat(m_target.c_str(), &old) == 0;
  if (m_exists && !S_ISREG(old.st_mode)) {
    *reason = "it is not a regular file";
    return false;
  }
  if (m_exists && options.createOnly) {
    *reason = "it exists already";
    return false;
  }
  m_createOnly = options.createOnly;
  m_durable = options.durable;
  m_mode = old.st_mode & 07777;
  m_gid = old.st_gid;
  const std::string dir = DirectoryOf(m_target), base = BaseOf(m_target);
  RemoveStaleTemps(dir, base);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string temp = dir + "/" + TempPrefix(base) + RandomSuffix();
    // The kernel applies the umask, default ACLs and a setgid directory's group to a new file.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        m_exists ? 0600 : (options.newMode & 0777));
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *reason = std::strerror(errno);
      return false;
    }
    // Held until the rename, so that a cleaner of another writer leaves this file alone; one
    // that took it between open and lock has removed it, and another name is tried.
    struct stat mine {}, named {};
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &mine) != 0 || lstat(temp.c_str(), &named) != 0 ||
        mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
      close(fd);
      continue;
    }
    if (m_exists) {
      // The replaced file's group and mode; another owner's group may not be ours to give.
      const bool sameGroup = fchown(fd, static_cast<uid_t>(-1), m_gid) == 0;
      const bool sameMode = fchmod(fd, m_mode) == 0;
      (void)sameGroup;
      (void)sameMode;
    }
    m_fd = fd;
    m_temp = temp;
    m_writeErrno = 0;
    return true;
  }
  *reason = "no temporary file could be made in " + dir;
  return false;
}

bool ReplacementFile::Write(std::string_view data) {
  if (m_fd < 0) return false;
  while (!data.empty() && m_writeErrno == 0) {
    const ssize_t n = write(m_fd, data.data(), data.size());
    if (n < 0) {
      if (errno != EINTR) m_writeErrno = errno;
      continue;
    }
    if (n == 0) m_writeErrno = EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return m_writeErrno == 0;
}

bool ReplacementFile::Commit(std::string* reason) {
  if (m_fd < 0) {
    *reason = "the file was not opened";
    return false;
  }
  int error = m_writeErrno;
  if (error == 0 && m_durable && fsync(m_fd) != 0) error = errno;
  if (error == 0) {
    if (!m_createOnly) {
      if (rename(m_temp.c_str(), m_target.c_str()) != 0) error = errno;
    } else if (renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) != 0) {
      error = errno;
      // A file system without the no-replace rename: a hard link cannot replace either.
      if (error == EINVAL || error == ENOSYS) {
        error = link(m_temp.c_str(), m_target.c_str()) == 0 ? 0 : errno;
        if (error == 0) unlink(m_temp.c_str());
      }
    }
  }
  if (error != 0) {
    *reason = error == EEXIST ? "it exists already" : std::strerror(error);
    Abandon();
    return false;
  }
  m_temp.clear();
  if (m_durable) SyncDirectory(DirectoryOf(m_target));
  close(m_fd);
  m_fd = -1;
  return true;
}

void ReplacementFile::Abandon() {
  if (!m_temp.empty()) unlink(m_temp.c_str());
  m_temp.clear();
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

bool ReplaceFile(const std::string& path, std::string_view data, const ReplaceOptions& options, std::string* reason) {
  ReplacementFile file;
  if (!file.Open(path, options, reason)) return false;
  file.Write(data);
  return file.Commit(reason);
}

}  // namespace fileio
