// ProblemList.cpp - reading problems from tool output and keeping the list.
// SPDX-License-Identifier: Apache-2.0
#include "ProblemList.h"

#include <cctype>
#include <cstdlib>
#include <sys/stat.h>

namespace {
bool StartsWith(const std::string& s, std::size_t at, const char* word) {
  return s.compare(at, std::char_traits<char>::length(word), word) == 0;
}

// "error: message" or "warning: message" at `at`; the severity and where the message starts.
bool Severity(const std::string& s, std::size_t at, bool* error, std::size_t* message) {
  if (StartsWith(s, at, "error: ")) {
    *error = true;
    *message = at + 7;
    return true;
  }
  if (StartsWith(s, at, "warning: ")) {
    *error = false;
    *message = at + 9;
    return true;
  }
  return false;
}
}  // namespace

std::string Problem::Text() const {
  std::string where = line > 0 ? path + ":" + std::to_string(line) : path;
  return where + (error ? ": error: " : ": warning: ") + message;
}

std::optional<Problem> ParseProblemLine(const std::string& raw, const std::string& source) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  Problem p;
  std::size_t message = 0;
  // The stage 1 log's "  line 12: error: ..." names a line of the deck being read.
  std::size_t first = line.find_first_not_of(' ');
  if (first != std::string::npos && StartsWith(line, first, "line ")) {
    std::size_t digits = first + 5, end = digits;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
    if (end > digits && StartsWith(line, end, ": ") && Severity(line, end + 2, &p.error, &message)) {
      p.path = source;
      p.line = std::atoi(line.c_str() + digits);
      p.message = line.substr(message);
      return p;
    }
  }
  // "FILE:LINE: severity: message" or "FILE: severity: message"; the file may hold colons.
  for (std::size_t colon = line.find(": "); colon != std::string::npos; colon = line.find(": ", colon + 1)) {
    if (!Severity(line, colon + 2, &p.error, &message)) continue;
    std::string where = line.substr(0, colon);
    std::size_t lastColon = where.rfind(':');
    p.line = 0;
    if (lastColon != std::string::npos && lastColon + 1 < where.size() &&
        where.find_first_not_of("0123456789", lastColon + 1) == std::string::npos) {
      p.line = std::atoi(where.c_str() + lastColon + 1);
      where.resize(lastColon);
    }
    if (where.empty()) return std::nullopt;
    p.path = where;
    p.message = line.substr(message);
    return p;
  }
  return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat x {}, y {};
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void ProblemList::Clear() {
  if (m_problems.empty()) return;
  m_problems.clear();
  Changed();
}

void ProblemList::Add(Problem problem) {
  m_problems.push_back(std::move(problem));
  Changed();
}

int ProblemList::Errors() const {
  int n = 0;
  for (const Problem& p : m_problems) n += p.error ? 1 : 0;
  return n;
}

int ProblemList::Warnings() const { return static_cast<int>(m_problems.size()) - Errors(); }

std::vector<const Problem*> ProblemList::ProblemsOf(const std::string& path) const {
  std::vector<const Problem*> out;
  for (const Problem& p : m_problems)
    if (SameFile(p.path, path)) out.push_back(&p);
  return out;
}

int ProblemList::AddListener(std::function<void()> listener) {
  m_listeners.emplace_back(++m_nextListener, std::move(listener));
  return m_nextListener;
}

void ProblemList::RemoveListener(int id) {
  for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
    if (it->first == id) {
      m_listeners.erase(it);
      return;
    }
}

void ProblemList::Changed() {
  for (auto& [id, listener] : std::vector<std::pair<int, std::function<void()>>>(m_listeners)) listener();
}
