// ProblemList.h - the Problems list: the errors and warnings a build reported, each with its
// file and line, read from the generators' "FILE:LINE: error: message" lines (and the stage 1
// extract's "line N: error: message" ones, which name the deck being read).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Problem {
  std::string path;  // as the tool named it
  int line = 0;      // 1-based; 0: the file as a whole
  bool error = true; // else a warning
  std::string message;
  // "FILE:LINE: error: message", as the tools write it.
  std::string Text() const;
};

// A problem from one line of a tool's output; `source` is the file a "line N:" message is
// about. Nothing for lines that report no problem.
std::optional<Problem> ParseProblemLine(const std::string& line, const std::string& source);

class ProblemList {
 public:
  void Clear();
  void Add(Problem problem);
  const std::vector<Problem>& Problems() const { return m_problems; }
  int Errors() const;
  int Warnings() const;
  // The problems of `path` (the same file, however it was named), by line.
  std::vector<const Problem*> ProblemsOf(const std::string& path) const;
  // Told after every change; the number removes the listener again.
  int AddListener(std::function<void()> listener);
  void RemoveListener(int id);

 private:
  void Changed();
  std::vector<Problem> m_problems;
  std::vector<std::pair<int, std::function<void()>>> m_listeners;
  int m_nextListener = 0;
};

// Whether two paths name the same file (the same inode, else the same text).
bool SameFile(const std::string& a, const std::string& b);
