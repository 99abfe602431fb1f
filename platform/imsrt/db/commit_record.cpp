// commit_record.cpp - the record of a commit point over several databases, and its roll forward.
//
// IBM, "Commit-point processing in DL/I": at a commit point every change the program made
// since the last one becomes permanent, in all of its databases, or (after an abend) none.
// The record is the commit point: once it is in place the commit stands, whatever happens to
// the process before the databases have all committed.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/commit_record.h"

#include <dirent.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "file_read.h"
#include "file_replace.h"
#include "platform/imsrt/store/sqlite_busy.h"

namespace imsrt::db::commit_record {

namespace {

constexpr const char* kHeader = "IMSDLI COMMIT RECORD 1\n";

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool IsRecordName(const char* name) {
  const std::string n = name, suffix = kSuffix;
  return !n.empty() && n[0] != '.' && n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Encode(std::int64_t id, const std::vector<Part>& parts) {
  std::string text = kHeader;
  text += "ID " + std::to_string(id) + "\nPARTS " + std::to_string(parts.size()) + "\n";
  for (const Part& p : parts) {
    text += "PATH " + std::to_string(p.path.size()) + "\n" + p.path + "\n";
    text += "TWIN " + std::to_string(p.twin) + "\n";
    text += "CHANGES " + std::to_string(p.changes.size()) + "\n";
    text += p.changes;
    text += "\n";
  }
  return text + "END\n";
}

// Reads what Encode wrote; anything else is no record of ours.
class Reader {
 public:
  explicit Reader(const std::string& text) : m_text(text) {}
  bool Literal(const std::string& s) {
    if (m_text.compare(m_at, s.size(), s) != 0) return false;
    m_at += s.size();
    return true;
  }
  bool Number(const std::string& label, std::uint64_t* value) {
    if (!Literal(label + " ")) return false;
    std::size_t end = m_text.find('\n', m_at);
    if (end == std::string::npos || end == m_at || end - m_at > 19) return false;
    *value = 0;
    for (std::size_t i = m_at; i < end; ++i) {
      if (m_text[i] < '0' || m_text[i] > '9') return false;
      *value = *value * 10 + static_cast<std::uint64_t>(m_text[i] - '0');
    }
    m_at = end + 1;
    return true;
  }
  bool Bytes(std::uint64_t n, std::string* out) {
    if (n > m_text.size() - m_at || m_text.size() - m_at - n < 1 || m_text[m_at + n] != '\n') return false;
    out->assign(m_text, m_at, n);
    m_at += n + 1;
    return true;
  }
  bool AtEnd() const { return m_at == m_text.size(); }

 private:
  const std::string& m_text;
  std::size_t m_at = 0;
};

bool Decode(const std::string& text, std::int64_t* id, std::vector<Part>* parts) {
  Reader r(text);
  std::uint64_t n = 0, count = 0;
  if (!r.Literal(kHeader) || !r.Number("ID", &n) || !r.Number("PARTS", &count) || count == 0 || count > 4096) return false;
  *id = static_cast<std::int64_t>(n);
  for (std::uint64_t i = 0; i < count; ++i) {
    Part p;
    std::uint64_t length = 0;
    if (!r.Number("PATH", &length) || !r.Bytes(length, &p.path) || p.path.empty() || !r.Number("TWIN", &p.twin) ||
        !r.Number("CHANGES", &length) || !r.Bytes(length, &p.changes))
      return false;
    parts->push_back(std::move(p));
  }
  return r.Literal("END\n") && r.AtEnd();
}

// A change that meets a row not as the record expects it takes the record's side: the
// record is what the program committed.
int TakeTheRecord(void*, int conflict, sqlite3_changeset_iter*) {
  if (conflict == SQLITE_CHANGESET_DATA || conflict == SQLITE_CHANGESET_CONFLICT) return SQLITE_CHANGESET_REPLACE;
  return SQLITE_CHANGESET_OMIT;
}

bool Exec(sqlite3* sql, const char* text) { return sqlite3_exec(sql, text, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Puts commit `id`'s part into its database unless it has it already.
bool Apply(std::int64_t id, const Part& part, std::string* error) {
  sqlite3* sql = nullptr;
  sqlite::BusyWait busy;
  bool ok = sqlite3_open_v2(part.path.c_str(), &sql, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  if (ok) {
    busy.Install(sql);
    ok = Exec(sql, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL") && Exec(sql, "BEGIN IMMEDIATE") &&
         Exec(sql, "CREATE TABLE IF NOT EXISTS commit_point(id INTEGER NOT NULL)");
  }
  sqlite3_stmt* s = nullptr;
  std::int64_t recorded = 0;
  if (ok && sqlite3_prepare_v2(sql, "SELECT max(id) FROM commit_point", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    recorded = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  if (ok && recorded < id) {
    ok = sqlite3changeset_apply(sql, static_cast<int>(part.changes.size()), const_cast<char*>(part.changes.data()), nullptr,
                                TakeTheRecord, nullptr) == SQLITE_OK;
    const std::string marks = "UPDATE twin SET next=max(next," + std::to_string(part.twin) +
                              "); DELETE FROM commit_point; INSERT INTO commit_point VALUES(" + std::to_string(id) + ")";
    ok = ok && Exec(sql, marks.c_str());
  }
  ok = ok && Exec(sql, "COMMIT");
  if (!ok) *error = "database " + part.path + " cannot take it: " + (sql ? sqlite3_errmsg(sql) : "out of memory");
  sqlite3_close(sql);
  return ok;
}

}  // namespace

bool Write(std::int64_t id, const std::vector<Part>& parts, std::vector<std::string>* files, std::string* error) {
  // The name is this commit's own: a pid and the time keep records of unrelated programs apart.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string name = "commit-" + std::to_string(id) + "-" + std::to_string(getpid()) + "-" +
                           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + kSuffix;
  const std::string text = Encode(id, parts);
  std::set<std::string> directories;
  for (const Part& p : parts) directories.insert(DirectoryOf(p.path));
  fileio::ReplaceOptions options;
  options.newMode = 0600;
  options.createOnly = true;
  for (const std::string& dir : directories) {
    std::string reason;
    const std::string file = dir + "/" + name;
    if (!fileio::ReplaceFile(file, text, options, &reason)) {
      Remove(*files);
      files->clear();
      *error = "the commit record " + file + " cannot be written: " + reason;
      return false;
    }
    files->push_back(file);
  }
  return true;
}

void Remove(const std::vector<std::string>& files) {
  for (const std::string& f : files) unlink(f.c_str());
}

bool Pending(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* e = readdir(dir))
    if (IsRecordName(e->d_name)) {
      found = true;
      break;
    }
  closedir(dir);
  return found;
}

bool RollForward(const std::string& directory, std::string* error) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* e = readdir(dir))
      if (IsRecordName(e->d_name)) names.emplace_back(e->d_name);
    closedir(dir);
  }
  for (const std::string& name : names) {
    const std::string file = directory + "/" + name;
    std::string text, reason;
    if (!fileio::ReadWholeFile(file, &text, &reason)) {
      if (access(file.c_str(), F_OK) != 0) continue;  // another program finished it meanwhile
      *error = "the commit record " + file + " cannot be read: " + reason;
      return false;
    }
    std::int64_t id = 0;
    std::vector<Part> parts;
    if (!Decode(text, &id, &parts)) {
      *error = "the commit record " + file + " is damaged; the databases of that commit point may not all have its changes";
      return false;
    }
    std::vector<std::string> copies;
    for (const Part& p : parts) {
      if (!Apply(id, p, &reason)) {
        *error = "the commit record " + file + " cannot be completed: " + reason;
        return false;
      }
      const std::string copy = DirectoryOf(p.path) + "/" + name;
      if (std::find(copies.begin(), copies.end(), copy) == copies.end()) copies.push_back(copy);
    }
    Remove(copies);
  }
  return true;
}

}  // namespace imsrt::db::commit_record
