// database.cpp - a location's databases: the store its kind of location keeps them in.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/database.h"

#include <ctime>

#include "ims_location.h"
#include "platform/imsrt/db/server_database.h"
#include "platform/imsrt/db/sqlite_database.h"

namespace imsrt::db {

std::string ZeroLoadStamp() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

bool SegmentCursor::Next(StoredSegment* segment, std::string* error) {
  std::string_view hkey, data;
  int index = -1;
  if (!Step(&hkey, &index, &data, error)) return false;
  segment->hkey.assign(hkey);
  segment->segment = index;
  segment->data.assign(data);
  return true;
}

std::string Database::PathFor(const std::string& directory, const std::string& dbdName) {
  if (imsloc::IsServerText(directory)) return ServerDatabaseName(directory, dbdName);
  return SqliteDatabase::PathFor(directory, dbdName);
}

bool Database::Exists(const std::string& directory, const std::string& dbdName) {
  if (imsloc::IsServerText(directory)) return ServerDatabaseExists(directory, dbdName);
  return SqliteDatabase::Exists(directory, dbdName);
}

bool Database::ZeroLoad(const std::string& directory, const DatabaseDescription& dbd, bool replace, std::string* error) {
  if (imsloc::IsServerText(directory)) return ZeroLoadServerDatabase(directory, dbd, replace, error);
  return SqliteDatabase::ZeroLoad(directory, dbd, replace, error);
}

std::unique_ptr<Database> Database::Open(const std::string& directory, const DatabaseDescription& dbd, Mode mode,
                                         std::string* error) {
  if (imsloc::IsServerText(directory)) return OpenServerDatabase(directory, dbd, mode, error);
  return SqliteDatabase::Open(directory, dbd, mode, error);
}

bool Database::PrepareCommit(std::int64_t, std::string*, std::uint64_t*, std::string* error) {
  *error = "database " + m_dbd.Name() + " (" + m_path + ") keeps no changes for a commit record";
  return false;
}

bool Database::LockRecord(std::string_view, bool, bool* waited, std::string*) {
  *waited = false;
  return true;
}

}  // namespace imsrt::db
