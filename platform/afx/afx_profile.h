// afx_profile.h - the application's profile, kept in an INI file that people also edit by hand
// and that several running programs may write at once.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "afx_string.h"

// [section] lines and key=value lines; section and key names are compared without regard to
// case, blanks around names and values are not part of them. Every other line (comments, blank
// lines, lines this program does not know) is kept as it is, and so are the spelling and the
// place of each entry: a save changes only the values that were set.
//
// Save merges: under an exclusive lock on the profile it reads the file again, applies the
// values set since the last save to what it finds, and replaces the file in one step. So two
// programs that share a profile keep each other's changes; for a key both set, the later
// save wins. After a save the profile holds what the file holds.
class CIniProfile {
 public:
  bool Load(const std::string& path);  // a missing file is an empty profile
  bool Save();
  // Why the last save failed (a full disk, say); the file and the values read stay as they were.
  const std::string& LastError() const { return m_lastError; }
  // Forgets the values set since the last save and reads the file again: the values read are
  // what the file holds, and a later save does not write the forgotten ones.
  void DiscardChanges() { Load(m_path); }
  const std::string& Path() const { return m_path; }
  bool IsNew() const { return m_new; }
  // A profile thrown away when the program ends (the host's temporary one) is saved without
  // waiting for the disk.
  void SetThrowaway(bool throwaway) { m_throwaway = throwaway; }
  bool Get(const char* section, const char* key, CString* value) const;
  void Set(const char* section, const char* key, const char* value);

 private:
  struct Line {
    enum Kind { Other, Header, Entry } kind = Other;
    std::string text;  // as in the file, without its line end
    std::string name;  // Header: the section's name; Entry: the key
    std::string value; // Entry
  };
  struct Change {
    std::string section, key, value;
  };
  static std::vector<Line> Parse(const std::string& text);
  static void Apply(std::vector<Line>& lines, const Change& change);
  static std::string Text(const std::vector<Line>& lines);

  std::string m_path;
  std::string m_lastError;
  bool m_new = true;
  bool m_throwaway = false;
  std::vector<Line> m_lines;
  std::vector<Change> m_changes;  // set since the last load or save, in order
};
