// database_utility.h - the database utility's operations over the locations of the open IMS
// Location (IMSLIB, IMSLIB2, ... or IMSDAT): find a DBD's database, list the databases,
// zero load, load, unload, print and check. IMSUTILCMD, ZEROLOAD and the IMSUTIL window use
// them; each answers an exit code (0 done, 8 failed) and writes its messages.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/secondary_index.h"

namespace imsrt::imsutil {

// Where the locations 1, 2, ... keep their catalogs (directories or servers' URIs), as the
// environment sets them.
std::vector<std::string> LocationTexts();

struct DbdLocation {
  int number = 0;          // location number
  std::string directory;
  db::DatabaseDescription dbd;
  // A database's secondary indexes; for an index DBD, the index it holds (`indexOf` its
  // source's description, the database the index is built from).
  std::vector<db::SecondaryIndex> indexes;
  std::optional<db::DatabaseDescription> indexOf;
  std::vector<std::string> notKept;  // indexes whose DBD is not generated (said before the work)
};
// The description of DBD `name` in `location`: a database's, or a secondary index's (with its
// source). A HIDAM primary index, GSAM and logical DBDs have none: false with a message.
bool DescribeDbd(store::Location& location, const std::string& name, DbdLocation* out, std::string* error);
// The location that holds the generated DBD `name`: location `number` when it is not 0,
// else the first location that has it. Fails with a message naming the DBD and the
// locations looked in.
std::optional<DbdLocation> FindDbd(const std::string& name, int number, std::string* error);

struct DatabaseInfo {
  int location = 0;
  std::string directory, dbd, access;
  bool stored = true;        // a DBD this run-time keeps data for (not GSAM, logical, index)
  bool zeroLoaded = false;
  std::vector<std::pair<std::string, long long>> counts;  // segment name, segments stored
  std::string problem;       // why the database could not be read, when it could not
};
// Every generated DBD of every location, in location order and DBD name order.
std::vector<DatabaseInfo> ListDatabases(std::string* error);

class DatabaseUtility {
 public:
  // Messages go to `messages` (standard output for the programs), reports to `report`, the
  // reasons of a failure to `errors` (standard error for the programs; `messages` when null);
  // each message starts with the program's name.
  DatabaseUtility(std::FILE* messages, std::FILE* report, std::string program = "IMSUTIL", std::FILE* errors = nullptr)
      : m_messages(messages), m_report(report), m_errors(errors ? errors : messages), m_program(std::move(program)) {}

  int List();
  int ZeroLoad(const std::string& dbd, int location, bool replace);
  // `file` "-" reads standard input / writes the report stream.
  int Load(const std::string& dbd, const std::string& file, int location, bool replace);
  int Unload(const std::string& dbd, const std::string& file, int location);
  int Print(const std::string& dbd, int location);
  int Check(const std::string& dbd, int location);

 private:
  int Fail(const std::string& message);
  std::unique_ptr<db::Database> OpenDatabase(const std::string& dbd, int location, db::Database::Mode mode,
                                             DbdLocation* found = nullptr);
  // Builds each index of `found` (a database) again from its data; false after a failure.
  bool RebuildIndexes(const DbdLocation& found, db::Database& source, bool zeroLoad);
  // The comparison of index `ix` with its source: the differences go to `problems`.
  bool CompareWithSource(const std::string& dir, db::Database& source, const db::SecondaryIndex& ix,
                         std::vector<std::string>* problems, std::string* error);

  std::FILE* m_messages;
  std::FILE* m_report;
  std::FILE* m_errors;
  std::string m_program;
};

}  // namespace imsrt::imsutil
