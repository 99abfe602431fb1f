// commit_record.h - one commit point over several databases: each is its own SQLite file, and
// SQLite commits files one by one, so the changes of all of them are written first to a
// commit record, the databases then commit one after the other, each noting the record's
// id in its own transaction, and the record goes. A record found later (a program killed
// between the commits) is rolled forward into every database that has not got it yet.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imsrt::db::commit_record {

// A commit record's name ends so; it is written in the directory of each database it names.
inline constexpr const char* kSuffix = ".imscommit";

struct Part {
  std::string path;        // the database file
  std::uint64_t twin = 0;  // its twin counter after the commit
  std::string changes;     // a SQLite changeset of its segments table
};

// Writes the record of commit `id` (synced, whole or not at all) beside each part's
// database; `files` gets the names written, for Remove.
bool Write(std::int64_t id, const std::vector<Part>& parts, std::vector<std::string>* files, std::string* error);
void Remove(const std::vector<std::string>& files);

// Whether `directory` holds a commit record (a cheap look, for each unit of work's write lock).
bool Pending(const std::string& directory);

// Rolls every commit record in `directory` forward: each database it names whose recorded
// commit id is older gets its changes, then the record is removed. False, saying which record
// and why, when a record cannot be read or a database cannot take it (the record stays).
bool RollForward(const std::string& directory, std::string* error);

}  // namespace imsrt::db::commit_record
