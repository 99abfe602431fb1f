// transaction_file_writer.cpp - the transaction file through a private temporary file.
#include "transaction_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stage1.h"

namespace imsrt::stage1 {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// The process's umask, read without changing it.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        std::fclose(status);
        return static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
      }
    }
    std::fclose(status);
  }
  return 022;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool TransactionFileWriter::Open(const std::string& path, std::string* error) {
  Abandon();
  path_ = path;
  std::string pattern = path + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    *error = "cannot create a temporary file in " + DirectoryOf(path) + ": " +
             std::strerror(errno);
    return false;
  }
  temp_ = pattern;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  writeErrno_ = 0;
  return true;
}

void TransactionFileWriter::Add(const char* line) {
  buffer_.append(line, kLineWidth);
  buffer_ += '\n';
  if (buffer_.size() >= kBufferSize) Flush();
}

bool TransactionFileWriter::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size() && writeErrno_ == 0) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      writeErrno_ = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return writeErrno_ == 0;
}

bool TransactionFileWriter::Commit(std::string* error) {
  if (fd_ < 0) {
    *error = "the transaction file was not opened";
    return false;
  }
  Flush();
  // The file keeps the permissions it had; a new one gets what the umask allows.
  struct stat target {};
  const mode_t mode = ::stat(path_.c_str(), &target) == 0 && S_ISREG(target.st_mode)
                          ? (target.st_mode & 07777)
                          : (0666 & ~CurrentUmask());
  if (writeErrno_ == 0 && ::fchmod(fd_, mode) != 0) writeErrno_ = errno;
  if (writeErrno_ == 0 && ::fsync(fd_) != 0) writeErrno_ = errno;
  if (::close(fd_) != 0 && writeErrno_ == 0) writeErrno_ = errno;
  fd_ = -1;
  if (writeErrno_ != 0) {
    *error = "cannot write " + path_ + ": " + std::strerror(writeErrno_);
    Abandon();
    return false;
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    *error = "cannot replace " + path_ + ": " + std::strerror(errno);
    Abandon();
    return false;
  }
  temp_.clear();
  return true;
}

void TransactionFileWriter::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  buffer_.clear();
}

}  // namespace imsrt::stage1
