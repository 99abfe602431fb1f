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

}  // namespace pgtest
