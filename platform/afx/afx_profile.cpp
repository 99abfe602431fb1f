// afx_profile.cpp - the INI profile: kept line by line, saved by merging under a lock.
// SPDX-License-Identifier: Apache-2.0
#include "afx_profile.h"

#include "file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool ReadAll(int fd, std::string* text) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text->append(buffer, static_cast<std::size_t>(n));
  }
}

// Opens the profile and locks it against other writers. A writer that replaced the file
// while this one waited leaves the lock on a file that is no longer the profile: then the
// new file is opened and locked again. -1 when the file cannot be opened.
int OpenLocked(const std::string& path) {
  for (;;) {
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    int rc;
    do rc = flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    struct stat locked {}, now {};
    if (rc != 0 || fstat(fd, &locked) != 0) return fd;  // no locks here: save unlocked
    if (stat(path.c_str(), &now) == 0 && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino) return fd;
    close(fd);
  }
}

}  // namespace

std::vector<CIniProfile::Line> CIniProfile::Parse(const std::string& text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Line line;
    line.text = text.substr(start, end - start);
    start = end + 1;
    const std::string t = Trim(line.text);
    if (t.empty() || t[0] == ';' || t[0] == '#') {
      // a blank line or a comment
    } else if (t.front() == '[' && t.back() == ']') {
      line.kind = Line::Header;
      line.name = Trim(t.substr(1, t.size() - 2));
    } else if (auto eq = t.find('='); eq != std::string::npos) {
      line.kind = Line::Entry;
      line.name = Trim(t.substr(0, eq));
      line.value = Trim(t.substr(eq + 1));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string CIniProfile::Text(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) text += line.text + "\n";
  return text;
}

void CIniProfile::Apply(std::vector<Line>& lines, const Change& change) {
  // An existing entry is changed where it is, in whichever section of that name holds it; a
  // new one goes after the last entry of the first such section.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t insertAt = kNone;
  bool inSection = false, inFirst = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    if (line.kind == Line::Header) {
      inSection = Same(line.name, change.section.c_str());
      inFirst = inSection && insertAt == kNone;
      if (inFirst) insertAt = i + 1;
    } else if (inSection && line.kind == Line::Entry) {
      if (Same(line.name, change.key.c_str())) {
        // The line keeps its spelling, its blanks before the value and its line end.
        const bool cr = !line.text.empty() && line.text.back() == '\r';
        std::size_t valueAt = line.text.find_first_not_of(" \t", line.text.find('=') + 1);
        if (valueAt == std::string::npos) valueAt = line.text.size() - (cr ? 1 : 0);
        line.text = line.text.substr(0, valueAt) + change.value + (cr ? "\r" : "");
        line.value = change.value;
        return;
      }
      if (inFirst) insertAt = i + 1;
    }
  }
  Line entry;
  entry.kind = Line::Entry;
  entry.name = change.key;
  entry.value = change.value;
  entry.text = change.key + "=" + change.value;
  if (insertAt != kNone) {
    lines.insert(lines.begin() + static_cast<long>(insertAt), std::move(entry));
    return;
  }
  // A new section goes at the end, after a blank line.
  if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(Line{});
  Line header;
  header.kind = Line::Header;
  header.name = change.section;
  header.text = "[" + change.section + "]";
  lines.push_back(std::move(header));
  lines.push_back(std::move(entry));
}

bool CIniProfile::Load(const std::string& path) {
  m_path = path;
  m_lines.clear();
  m_changes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  m_new = fd < 0;
  if (fd < 0) return true;
  std::string text;
  ReadAll(fd, &text);
  close(fd);
  m_lines = Parse(text);
  return true;
}

bool CIniProfile::Save() {
  if (m_path.empty()) return true;
  const int lock = OpenLocked(m_path);
  if (lock < 0) {
    m_lastError = std::strerror(errno);
    return false;
  }
  // What the file holds now, which another program may have changed since it was read here,
  // with this program's changes over it.
  std::string current;
  if (!ReadAll(lock, &current)) {
    m_lastError = std::strerror(errno);
    close(lock);
    return false;
  }
  std::vector<Line> lines = Parse(current);
  for (const Change& change : m_changes) Apply(lines, change);
  const std::string text = Text(lines);

  // The new text replaces the profile in one step; a profile that is a link of the user's
  // own (kept with other settings, say) stays a link.
  fileio::ReplaceOptions options;
  options.links = fileio::LinkPolicy::WriteTarget;
  options.durable = !m_throwaway;
  std::string reason;
  const bool saved = fileio::ReplaceFile(m_path, text, options, &reason);
  close(lock);  // after the rename, so that the next writer reads the new file
  if (!saved) {
    m_lastError = reason;
    return false;
  }
  m_lines = std::move(lines);
  m_changes.clear();
  return true;
}

bool CIniProfile::Get(const char* section, const char* key, CString* value) const {
  bool inSection = false;
  for (const Line& line : m_lines) {
    if (line.kind == Line::Header) {
      inSection = Same(line.name, section);
    } else if (inSection && line.kind == Line::Entry && Same(line.name, key)) {
      *value = CString(line.value);
      return true;
    }
  }
  return false;
}

void CIniProfile::Set(const char* section, const char* key, const char* value) {
  // A line break would end the entry and start lines of its own: the value ends before it.
  std::string text = value ? value : "";
  text = text.substr(0, text.find_first_of("\r\n"));
  Change change{section, key, Trim(text)};
  Apply(m_lines, change);
  m_changes.push_back(std::move(change));
}
