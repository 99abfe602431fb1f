// location_directories.cpp - location directories from IMSDAT, else IMSLIB, IMSLIB2, ...
#include "location_directories.h"

#include <cstdlib>

namespace imsrt {
namespace {

// IMSDAT's directories, or nullopt when IMSDAT is not set or empty.
std::optional<std::vector<std::string>> DatDirectories() {
  const char* dat = std::getenv("IMSDAT");
  if (dat == nullptr || *dat == '\0') return std::nullopt;
  std::vector<std::string> parts;
  const std::string value = dat;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = value.find(';', start);
    parts.push_back(value.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) return parts;
    start = semi + 1;
  }
}

const char* LibVariable(int number) {
  const std::string name = number == 1 ? "IMSLIB" : "IMSLIB" + std::to_string(number);
  return std::getenv(name.c_str());
}

}  // namespace

std::optional<std::string> LocationDirectory(int number) {
  if (number < 1) return std::nullopt;
  if (auto dat = DatDirectories()) {
    if (static_cast<std::size_t>(number) > dat->size() || (*dat)[number - 1].empty()) return std::nullopt;
    return (*dat)[number - 1];
  }
  const char* dir = LibVariable(number);
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  return std::string(dir);
}

std::vector<std::string> LocationDirectories() {
  std::vector<std::string> dirs;
  if (auto dat = DatDirectories()) {
    for (std::string& dir : *dat)
      if (!dir.empty()) dirs.push_back(std::move(dir));
    return dirs;
  }
  for (int n = 1;; ++n) {
    const char* dir = LibVariable(n);
    if (dir == nullptr || *dir == '\0') return dirs;
    dirs.push_back(dir);
  }
}

}  // namespace imsrt
