// pg_module.h - the interface between the catalog store and libimspgstore.so, the module that
// holds everything that talks to PostgreSQL. Programs link the store without libpq; the module
// (and libpq with the libraries it pulls in: Kerberos, LDAP, TLS) is loaded only when a
// postgresql:// location is opened (pg_module_loader.cpp).
//
// The module exports one C function, kEntryName, which answers its table of entry points for
// the interface version asked, or nullptr when it has another. Both sides are built from the
// same headers: bump kInterfaceVersion whenever this table, Location (catalog_store.h) or any
// type passed through it changes.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "catalog_store.h"

#include <memory>
#include <string>

namespace imsrt::db {
class Database;
class DatabaseDescription;
}  // namespace imsrt::db

namespace imsrt::store::pgmodule {

inline constexpr int kInterfaceVersion = 3;
// Found in the shared-library directory of the installation (lib/imside), never on a search path.
inline constexpr const char* kFileName = "libimspgstore.so";
inline constexpr const char* kEntryName = "imspgstore_entry";

struct Entry {
  int version;          // kInterfaceVersion of the module
  const char* product;  // the product version the module was built as (ProductVersion())
  // OpenServerLocation (server_location.h): the catalog in the URI's schema.
  std::unique_ptr<Location> (*openCatalog)(const std::string& uri, Location::Mode mode, bool create, Error* error);
  // The databases in the URI's schema (platform/imsrt/db/server_database.h).
  std::unique_ptr<db::Database> (*openDatabase)(const std::string& uri, const db::DatabaseDescription& dbd, bool write,
                                                std::string* error);
  bool (*zeroLoadDatabase)(const std::string& uri, const db::DatabaseDescription& dbd, bool replace, std::string* error);
  bool (*databaseExists)(const std::string& uri, const std::string& dbdName);
};

using EntryFunction = const Entry* (*)(int version);

// The module's table, loaded on first use; nullptr with `error` set (status "93": "PostgreSQL
// support is not installed: ...") when the module is missing, cannot be loaded or is of
// another version.
const Entry* Module(Error* error);

}  // namespace imsrt::store::pgmodule

// Defined by the module only; the store finds it with dlsym.
extern "C" const imsrt::store::pgmodule::Entry* imspgstore_entry(int version);
