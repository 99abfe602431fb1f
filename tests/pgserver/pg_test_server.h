// pg_test_server.h - the private PostgreSQL server the test fixture started (pg_server.sh):
// its URI, a fresh schema for each test, and plain SQL through libpq for setting up roles
// and breaking connections. The directory of the fixture's state is IMSIDE_TEST_PG.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace pgtest {

// The server's URI (no schema), or empty with `why` saying why there is none.
inline std::string ServerUri(std::string* why) {
  const char* state = std::getenv("IMSIDE_TEST_PG");
  if (state == nullptr || *state == '\0') {
    *why = "IMSIDE_TEST_PG is not set (the test runs without the ctest fixture pgserver)";
    return "";
  }
  std::string uri;
  if (std::getline(std::ifstream(std::string(state) + "/uri"), uri) && !uri.empty()) return uri;
  std::string reason;
  std::getline(std::ifstream(std::string(state) + "/skip"), reason);
  *why = reason.empty() ? "the private PostgreSQL server did not start (see pgserver.start)" : reason;
  return "";
}

// A schema name no other test uses; the default one needs quoting (capitals, a quote, a
// semicolon), as a schema name from outside may.
inline std::string FreshSchema(const std::string& prefix = "Team\"x\";") {
  static std::atomic<int> counter{0};
  std::random_device random;
  return prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
         std::to_string(random() % 100000);
}

// `name` as an SQL identifier.
inline std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The URI of `schema` on the server: its name quoted as search_path takes it (no blanks:
// those the options would need escaped), percent-encoded as a URI parameter wants.
inline std::string WithSchema(const std::string& server, const std::string& schema) {
  std::string encoded;
  for (unsigned char c : Quoted(schema)) {
    if (std::isalnum(c) || c == '_') {
      encoded += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return server + "&options=-csearch_path%3D" + encoded;
}

// One connection as the server's superuser.
class Admin {
 public:
  explicit Admin(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  }
  ~Admin() { PQfinish(conn_); }
  Admin(const Admin&) = delete;
  Admin& operator=(const Admin&) = delete;
  bool Ok() const { return PQstatus(conn_) == CONNECTION_OK; }
  // Runs `sql` (no outside input: the tests' own text); the first value of the first row,
  // or "ERROR: ..." on failure.
  std::string Sql(const std::string& sql) {
    if (!Ok()) return std::string("ERROR: ") + PQerrorMessage(conn_);
    PGresult* r = PQexec(conn_, sql.c_str());
    std::string out;
    const ExecStatusType s = PQresultStatus(r);
    if (s == PGRES_TUPLES_OK && PQntuples(r) > 0) out = PQgetvalue(r, 0, 0);
    else if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) out = std::string("ERROR: ") + PQresultErrorMessage(r);
    PQclear(r);
    return out;
  }

 private:
  PGconn* conn_;
};

// A LOGIN role that may only read the tables of `schema` (dropped with DropRole); the URI
// `uri` as that role.
inline std::string ReaderUri(Admin& admin, const std::string& uri, const std::string& schema, const std::string& role) {
  admin.Sql("CREATE ROLE " + role + " LOGIN");
  admin.Sql("GRANT USAGE ON SCHEMA " + Quoted(schema) + " TO " + role + ";GRANT SELECT ON ALL TABLES IN SCHEMA " +
            Quoted(schema) + " TO " + role);
  std::string reader = uri;
  const std::size_t user = reader.find("user=imstest");
  if (user != std::string::npos) reader.replace(user, 12, "user=" + role);
  return reader;
}
inline void DropRole(Admin& admin, const std::string& role) { admin.Sql("DROP OWNED BY " + role + ";DROP ROLE " + role); }

// The URI with an application name of its own, so that EndConnections ends only its
// connections, not those of the tests running beside it.
inline std::string Tagged(const std::string& uri) {
  return uri + "&application_name=" + FreshSchema("tag");
}

// Ends the server's connections of a Tagged URI, as a restart or an administrator would,
// and waits until they are gone; answers how many there were.
inline std::string EndConnections(const std::string& server, const std::string& tagged) {
  const std::string tag = tagged.substr(tagged.rfind("application_name=") + 17);
  const std::string where = " FROM pg_stat_activity WHERE application_name = '" + tag + "'";
  Admin admin(server);
  const std::string ended = admin.Sql("SELECT count(pg_terminate_backend(pid))" + where);
  for (int i = 0; i < 500 && admin.Sql("SELECT count(*)" + where) != "0"; ++i) usleep(10000);
  return ended;
}

// Fresh schemas on the server for one test, dropped when it ends.
class Schemas {
 public:
  Schemas() = default;
  Schemas(const Schemas&) = delete;
  Schemas& operator=(const Schemas&) = delete;
  ~Schemas() {
    if (names_.empty()) return;
    Admin admin(server_);
    for (const std::string& name : names_) admin.Sql("DROP SCHEMA IF EXISTS " + Quoted(name) + " CASCADE");
  }
  // False, with the reason, when the test has no server.
  bool Start(std::string* why) {
    server_ = ServerUri(why);
    return !server_.empty();
  }
  // The URI of a new schema (made by the first open that creates).
  std::string New() {
    names_.push_back(FreshSchema());
    return WithSchema(server_, names_.back());
  }
  const std::string& Server() const { return server_; }
  const std::string& Last() const { return names_.back(); }
  const std::string& Name(std::size_t i) const { return names_.at(i); }

 private:
  std::string server_;
  std::vector<std::string> names_;
};

}  // namespace pgtest
