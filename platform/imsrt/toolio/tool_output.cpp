// tool_output.cpp - report output of the IMS utilities.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/toolio/tool_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace imsrt::toolio {

ToolOutput::~ToolOutput() {
  if (m_stream && m_stream != stdout) std::fclose(m_stream);
}

bool ToolOutput::Open(const std::string& path, std::string* error) {
  if (path.empty()) {
    m_stream = stdout;
    return true;
  }
  m_path = path;
  std::string reason;
  if (!m_file.Open(path, &reason)) {
    *error = "cannot create the output file " + path + ": " + reason;
    return false;
  }
  // The stream writes through a descriptor of its own; the file's stays open for the sync.
  const int fd = dup(m_file.Descriptor());
  m_stream = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!m_stream) {
    if (fd >= 0) close(fd);
    *error = "cannot write the output file " + path + ": " + std::strerror(errno);
    m_file.Abandon();
    return false;
  }
  return true;
}

bool ToolOutput::Commit(std::string* error) {
  if (!m_stream) return false;
  if (m_stream == stdout) {
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream)) {
      *error = "standard output could not be written";
      return false;
    }
    return true;
  }
  bool written = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
  const int savedErrno = errno;
  written = std::fclose(m_stream) == 0 && written;
  m_stream = nullptr;
  std::string reason = std::strerror(savedErrno);
  if (!written || !m_file.Commit(&reason)) {
    m_file.Abandon();
    *error = "the output file " + m_path + " could not be written: " + reason;
    return false;
  }
  return true;
}

std::string OwnDirectory() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  buffer[n] = '\0';
  const std::string path(buffer);
  return path.substr(0, path.find_last_of('/'));
}

std::string ReportDate() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) now = std::strtoll(epoch, nullptr, 10);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace imsrt::toolio
