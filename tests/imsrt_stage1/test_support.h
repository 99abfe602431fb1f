// test_support.h - temporary directories and small file helpers for the stage 1 tests.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "imsstage1-test-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One 80-column card: text in columns 1-71, `cont` in 72.
inline std::string Card(std::string text, char cont = ' ') {
  text.resize(71, ' ');
  text += cont;
  text += "        \n";
  return text;
}

// A statement of any length as the cards that hold it: `head` (label and operation) and the
// operands up to column 71, then the rest 56 columns a card from column 16, each card but the
// last continued in column 72.
inline std::string Continued(const std::string& head, const std::string& operands) {
  std::string out;
  std::string line = head;
  std::size_t at = 0;
  while (true) {
    const std::size_t room = 71 - line.size();
    line += operands.substr(at, room);
    at += room;
    if (at >= operands.size()) return out + Card(line);
    out += Card(line, 'X');
    line = std::string(15, ' ');
  }
}
