// server_location.h - a location whose catalog is kept on a PostgreSQL server, named by a
// libpq connection URI with the schema that holds it:
//
//   postgresql://imshost/imsteam?options=-csearch_path%3Dteam1
//
// The URI never carries a password: libpq finds it itself (~/.pgpass, PGPASSFILE, a service
// file), or the server needs none (GSSAPI, client certificates, a trusted local socket).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "catalog_store.h"

#include <memory>
#include <string>

namespace imsrt::store {

// True when a location's text is a PostgreSQL connection URI rather than a directory.
bool IsServerLocation(const std::string& text);

// The location as messages may show it: a URI with its password (user:secret@, password=)
// left out; any other text as it is.
std::string ShownLocation(const std::string& text);

// Opens (with `create`, in Write mode: makes) the catalog in the URI's schema; the same
// contract as Location::Open, which calls it for a URI.
std::unique_ptr<Location> OpenServerLocation(const std::string& uri, Location::Mode mode, bool create, Error* error);

}  // namespace imsrt::store
