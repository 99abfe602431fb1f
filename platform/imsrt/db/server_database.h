// server_database.h - the databases of a PostgreSQL location (a libpq connection URI with its
// schema, as server_location.h names it), kept in that schema beside the location's catalog.
//
// Format version 1: dli_version(version); dli_databases(dbd, layout, zero_loaded), one row per
// zero-loaded database; dli_segments(dbd, hkey, segment, data), every segment of every
// database keyed by database name and hierarchy key; the sequence dli_twin hands out twin
// numbers. The databases of one server a program uses share one connection, so that a commit
// point over them is one transaction. Program isolation: record locks are advisory locks on a
// 64-bit hash of the schema, the database and the root's hierarchy key.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <string>

#include "ims_location.h"
#include "platform/imsrt/db/database.h"

namespace imsrt::db {

inline constexpr int kServerFormatVersion = 1;

// The database of `dbdName` on the server of `uri`, as messages name it (no password shown).
inline std::string ServerDatabaseName(const std::string& uri, const std::string& dbdName) {
  return imsloc::ShownText(uri) + " database " + dbdName;
}
// In the PostgreSQL module (pg_module.h), which the run-time reaches through Database's statics.
bool ServerDatabaseExists(const std::string& uri, const std::string& dbdName);
bool ZeroLoadServerDatabase(const std::string& uri, const DatabaseDescription& dbd, bool replace, std::string* error);
std::unique_ptr<Database> OpenServerDatabase(const std::string& uri, const DatabaseDescription& dbd, bool write,
                                             std::string* error);

}  // namespace imsrt::db
