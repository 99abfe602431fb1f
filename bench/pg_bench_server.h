// pg_bench_server.h - a private PostgreSQL server for a benchmark, started with the tests'
// script (tests/pgserver/pg_server.sh) in a directory of its own and stopped at the end.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

class PgServer {
 public:
  // PG_SERVER_SCRIPT: the script's path, given by the benchmark's CMakeLists.txt.
  PgServer() : state_("/tmp/bench-pg-" + std::to_string(getpid())) {
    if (std::system(("bash " PG_SERVER_SCRIPT " start " + state_ + " > /dev/null").c_str()) == 0)
      std::getline(std::ifstream(state_ + "/uri"), uri_);
    if (uri_.empty()) std::printf("no PostgreSQL server: %s/skip\n", state_.c_str());
  }
  ~PgServer() { Stop(); }
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // The server's URI (no schema); empty when it did not start.
  const std::string& Uri() const { return uri_; }
  // The server's directory, where a benchmark may keep its files until Stop.
  const std::string& Directory() const { return state_; }
  // The URI of a catalog in `schema` (a plain lower-case name).
  std::string Location(const std::string& schema) const { return uri_ + "&options=-csearch_path%3D" + schema; }
  // False when the server did not stop cleanly.
  bool Stop() {
    if (state_.empty()) return true;
    const bool ok = std::system(("bash " PG_SERVER_SCRIPT " stop " + state_ + " > /dev/null; rm -rf " + state_).c_str()) == 0;
    state_.clear();
    return ok;
  }

 private:
  std::string state_, uri_;
};

}  // namespace bench
