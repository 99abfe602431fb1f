// database.cpp - a location's databases: the store its kind of location keeps them in.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/database.h"

#include "ims_location.h"
#include "pg_module.h"
#include "platform/imsrt/db/server_database.h"
#include "platform/imsrt/db/sqlite_database.h"

namespace imsrt::db {



std::string Database::PathFor(const std::string& directory, const std::string& dbdName) {
  if (imsloc::IsServerText(directory)) return ServerDatabaseName(directory, dbdName);
  return SqliteDatabase::PathFor(directory, dbdName);
}

bool Database::Exists(const std::string& directory, const std::string& dbdName) {
  if (imsloc::IsServerText(directory)) {
    store::Error error;
    const auto* module = store::pgmodule::Module(&error);
    return module && module->databaseExists(directory, dbdName);
  }
  return SqliteDatabase::Exists(directory, dbdName);
}

bool Database::ZeroLoad(const std::string& directory, const DatabaseDescription& dbd, bool replace, std::string* error) {
  if (imsloc::IsServerText(directory)) {
    store::Error problem;
    const auto* module = store::pgmodule::Module(&problem);
    if (!module) *error = "database " + dbd.Name() + " could not be zero-loaded in " + imsloc::ShownText(directory) + ": " + problem.message;
    return module && module->zeroLoadDatabase(directory, dbd, replace, error);
  }
  return SqliteDatabase::ZeroLoad(directory, dbd, replace, error);
}

std::unique_ptr<Database> Database::Open(const std::string& directory, const DatabaseDescription& dbd, Mode mode,
                                         std::string* error) {
  if (imsloc::IsServerText(directory)) {
    store::Error problem;
    const auto* module = store::pgmodule::Module(&problem);
    if (!module) {
      *error = "cannot open database " + dbd.Name() + ": " + problem.message;
      return nullptr;
    }
    return module->openDatabase(directory, dbd, mode == Mode::Write, error);
  }
  return SqliteDatabase::Open(directory, dbd, mode, error);
}



}  // namespace imsrt::db
