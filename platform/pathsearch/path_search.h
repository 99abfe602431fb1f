// path_search.h - where a program is: a name with a '/' is its own path, any other is looked
// for in the directories of a search path (':' between them, as in $PATH).
//
// An empty element is skipped. POSIX reads it as the current directory, which would run a
// program planted wherever the IDE or a tool happens to be; the IDE's programs are never
// meant to come from there.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pathsearch {

// A regular file this process may execute.
inline bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program file of `name`, empty when there is none.
inline std::string FindProgram(const std::string& name, const std::string& searchPath) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  for (std::size_t start = 0; start <= searchPath.size();) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    if (end > start) {
      const std::string candidate = searchPath.substr(start, end - start) + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace pathsearch
