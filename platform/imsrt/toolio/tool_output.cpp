// tool_output.cpp - report output of the IMS utilities.
#include "platform/imsrt/toolio/tool_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace imsrt::toolio {

ToolOutput::~ToolOutput() {
  if (!m_temp.empty()) {
    if (m_stream) std::fclose(m_stream);
    unlink(m_temp.c_str());
  }
}

bool ToolOutput::Open(const std::string& path, std::string* error) {
  if (path.empty()) {
    m_stream = stdout;
    return true;
  }
  m_path = path;
  std::string pattern = path + ".tmp-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    *error = "cannot create the output file " + path + ": " + std::strerror(errno);
    return false;
  }
  fchmod(fd, 0644);
  m_temp = pattern;
  m_stream = fdopen(fd, "w");
  if (!m_stream) {
    close(fd);
    *error = "cannot write the output file " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool ToolOutput::Commit(std::string* error) {
  if (!m_stream) return false;
  if (m_temp.empty()) {
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream)) {
      *error = "standard output could not be written";
      return false;
    }
    return true;
  }
  bool written = std::fflush(m_stream) == 0 && !std::ferror(m_stream) && fsync(fileno(m_stream)) == 0;
  written = std::fclose(m_stream) == 0 && written;
  m_stream = nullptr;
  if (!written || std::rename(m_temp.c_str(), m_path.c_str()) != 0) {
    *error = "the output file " + m_path + " could not be written: " + std::strerror(errno);
    return false;
  }
  m_temp.clear();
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
