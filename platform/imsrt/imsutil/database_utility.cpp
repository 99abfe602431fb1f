// database_utility.cpp - the database utility's operations.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/imsutil/database_utility.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/imsrt/db/database_report.h"
#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/gen/tool_support.h"
#include "platform/imsrt/store/location_directories.h"
#include "platform/imsrt/store/record_layout.h"
#include "platform/imsrt/store/server_location.h"
#include "platform/imsrt/toolio/tool_output.h"

namespace imsrt::imsutil {

namespace L = store::layout;

std::vector<std::string> LocationTexts() { return imsrt::LocationTexts(); }

namespace {
// A location is a directory, or a PostgreSQL server's schema (its databases are there too).
bool LocationThere(const std::string& dir) { return store::IsServerLocation(dir) || std::filesystem::is_directory(dir); }

// A location without a catalog holds no DBDs; a catalog that cannot be read (damaged, busy)
// is a failure, never an empty location.
bool Unreadable(const store::Error& e) { return !e.status.empty() && e.status != store::status::kNoFile; }

std::string CannotRead(int number, const std::string& dir, const store::Error& e) {
  return "the catalog of location " + std::to_string(number) + " (" + dir + ") cannot be read: " + e.message +
         " (status " + e.status + ")";
}
}  // namespace

bool DescribeDbd(store::Location& location, const std::string& name, DbdLocation* out, std::string* error) {
  std::string source;
  bool primary = false;
  if (!db::IndexDbdSource(location, name, &source, &primary, error)) return false;
  if (primary) {
    *error = "DBD " + name + " is the primary index of HIDAM database " + source +
             ", kept in that database's own data here: name " + source + " instead";
    return false;
  }
  if (source.empty()) {
    auto dbd = db::DatabaseDescription::FromCatalog(location, name, error);
    if (!dbd) return false;
    out->dbd = std::move(*dbd);
    return db::ReadSecondaryIndexes(location, out->dbd, &out->indexes, error, &out->notKept);
  }
  auto dbd = db::DatabaseDescription::FromCatalog(location, source, error);
  if (!dbd) return false;
  std::vector<db::SecondaryIndex> all;
  if (!db::ReadSecondaryIndexes(location, *dbd, &all, error)) return false;
  for (db::SecondaryIndex& ix : all)
    if (ix.IndexDbd() == name) {
      out->dbd = ix.index;
      out->indexes.push_back(std::move(ix));
      out->indexOf = std::move(*dbd);
      return true;
    }
  *error = "index DBD " + name + " names " + source + ", but no XDFLD of " + source + " names it";
  return false;
}

std::optional<DbdLocation> FindDbd(const std::string& name, int number, std::string* error) {
  const std::vector<std::string> dirs = LocationTexts();
  if (dirs.empty()) {
    *error = "no IMS location is set (IMSLIB, IMSLIB2, ... or IMSDAT); open an IMS Location first";
    return std::nullopt;
  }
  if (number > static_cast<int>(dirs.size())) {
    *error = "location " + std::to_string(number) + " is not set; " + std::to_string(dirs.size()) + " location(s) are";
    return std::nullopt;
  }
  std::string looked;
  for (int n = 1; n <= static_cast<int>(dirs.size()); ++n) {
    if (number != 0 && n != number) continue;
    const std::string& dir = dirs[static_cast<std::size_t>(n - 1)];
    looked += (looked.empty() ? "" : ", ") + std::to_string(n) + " (" + dir + ")";
    if (!LocationThere(dir)) continue;
    store::Error storeError;
    auto location = store::Location::Open(dir, store::Location::Mode::Read, false, &storeError);
    auto member = location ? location->Get(store::File::DbdGens, gen::CatalogKey(name), &storeError) : std::nullopt;
    if (!member) {
      if (!Unreadable(storeError)) continue;
      *error = CannotRead(n, dir, storeError);
      return std::nullopt;
    }
    std::string upper = gen::CatalogKey(name);
    upper.resize(name.size() < 8 ? name.size() : 8);
    DbdLocation found;
    found.number = n;
    found.directory = dir;
    if (!DescribeDbd(*location, upper, &found, error)) return std::nullopt;
    return found;
  }
  *error = "DBD " + name + " is not generated in location " + looked;
  return std::nullopt;
}

std::vector<DatabaseInfo> ListDatabases(std::string* error) {
  std::vector<DatabaseInfo> list;
  const std::vector<std::string> dirs = LocationTexts();
  if (dirs.empty()) *error = "no IMS location is set (IMSLIB, IMSLIB2, ... or IMSDAT); open an IMS Location first";
  for (std::size_t n = 0; n < dirs.size(); ++n) {
    if (!LocationThere(dirs[n])) continue;
    store::Error storeError;
    auto location = store::Location::Open(dirs[n], store::Location::Mode::Read, false, &storeError);
    auto members = location ? location->Members(store::File::DbdGens, "", &storeError) : nullptr;
    std::vector<store::Record> records;
    while (members)
      if (const store::Record* r = members->Step(&storeError)) {
        records.push_back(*r);
      } else {
        break;
      }
    if (Unreadable(storeError)) {
      *error = CannotRead(static_cast<int>(n + 1), dirs[n], storeError);
      return {};
    }
    for (const store::Record& member : records) {
      DatabaseInfo info;
      info.location = static_cast<int>(n + 1);
      info.directory = dirs[n];
      info.dbd = L::Text(member, L::dbd_member::kName);
      info.access = L::Text(member, L::dbd_member::kAccess);
      info.stored = db::StoredAccess(info.access);
      std::string source, ignored;
      bool primary = false;
      if (!info.stored && db::IndexDbdSource(*location, info.dbd, &source, &primary, &ignored))
        info.stored = !source.empty() && !primary;  // a secondary index has data of its own
      if (info.stored) {
        std::string problem;
        DbdLocation described;
        const bool haveDbd = DescribeDbd(*location, info.dbd, &described, &problem);
        const db::DatabaseDescription* dbd = haveDbd ? &described.dbd : nullptr;
        info.zeroLoaded = db::Database::Exists(dirs[n], info.dbd);
        if (dbd && info.zeroLoaded) {
          auto database = db::Database::Open(dirs[n], *dbd, db::Database::Mode::Read, &problem);
          if (database) {
            auto counts = database->CountBySegment(&problem);
            for (std::size_t i = 0; i < counts.size(); ++i) info.counts.emplace_back(dbd->Segments()[i].name, counts[i]);
            if (problem.empty()) database->CheckFile(&problem);
          }
        }
        info.problem = problem;
      }
      list.push_back(std::move(info));
    }
  }
  return list;
}

int DatabaseUtility::Fail(const std::string& message) {
  // What went before shows before the failure where both streams go to one place.
  std::fflush(m_report);
  std::fflush(m_messages);
  std::fprintf(m_errors, "%s: %s\n", m_program.c_str(), message.c_str());
  std::fflush(m_errors);
  return 8;
}

std::unique_ptr<db::Database> DatabaseUtility::OpenDatabase(const std::string& dbd, int location,
                                                            db::Database::Mode mode, DbdLocation* where) {
  std::string error;
  auto found = FindDbd(dbd, location, &error);
  if (!found) {
    Fail(error);
    return nullptr;
  }
  auto database = db::Database::Open(found->directory, found->dbd, mode, &error);
  if (!database) Fail(error + " (location " + std::to_string(found->number) + ")");
  if (where) *where = std::move(*found);
  return database;
}

// IBM, "How sparse indexing suppresses index entries" and the index builders: an index holds
// one pointer segment for each source segment (but those NULLVAL suppresses); after a load of
// its source it is built from the source's data.
bool DatabaseUtility::RebuildIndexes(const DbdLocation& found, db::Database& source, bool zeroLoad) {
  for (const std::string& line : found.notKept) std::fprintf(m_messages, "%s: %s\n", m_program.c_str(), line.c_str());
  for (const db::SecondaryIndex& ix : found.indexes) {
    std::string error;
    if ((zeroLoad || !db::Database::Exists(found.directory, ix.IndexDbd())) &&
        !db::Database::ZeroLoad(found.directory, ix.index, true, &error))
      return Fail(error) == 0;
    auto index = db::Database::Open(found.directory, ix.index, db::Database::Mode::Write, &error);
    const long long entries = index ? db::RebuildIndex(source, ix, *index, &error) : -1;
    if (entries < 0) return Fail(error) == 0;
    std::fprintf(m_messages, "%s: secondary index %s of %s built: %lld entr%s\n", m_program.c_str(), ix.IndexDbd().c_str(),
                 ix.sourceDbd.c_str(), entries, entries == 1 ? "y" : "ies");
  }
  return true;
}

bool DatabaseUtility::CompareWithSource(const std::string& dir, db::Database& source, const db::SecondaryIndex& ix,
                                        std::vector<std::string>* problems, std::string* error) {
  auto index = db::Database::Open(dir, ix.index, db::Database::Mode::Read, error);
  if (!index) {
    problems->push_back("secondary index " + ix.IndexDbd() + " cannot be read: " + *error +
                        "; ZEROLOAD " + ix.IndexDbd() + " builds it again from " + ix.sourceDbd);
    error->clear();
    return true;
  }
  std::vector<std::string> differences;
  if (!index->CheckFile(error) || !index->BeginRead(error) || !db::CompareIndex(source, ix, *index, &differences, error))
    return false;
  if (!differences.empty())
    problems->push_back("secondary index " + ix.IndexDbd() + " is out of step with database " + ix.sourceDbd + " (" +
                        std::to_string(differences.size()) + " difference(s)); ZEROLOAD " + ix.IndexDbd() +
                        " builds it again from " + ix.sourceDbd);
  for (std::string& d : differences) problems->push_back("  " + d);
  return true;
}

int DatabaseUtility::List() {
  std::string error;
  auto list = ListDatabases(&error);
  if (!error.empty()) return Fail(error);
  std::fprintf(m_report, "%-3s  %-8s  %-8s  %-15s  %s\n", "LOC", "DBD", "ACCESS", "STATE", "SEGMENTS");
  for (const DatabaseInfo& info : list) {
    std::string counts;
    long long total = 0;
    for (const auto& [name, count] : info.counts) {
      counts += (counts.empty() ? "" : ", ") + name + " " + std::to_string(count);
      total += count;
    }
    std::string state = !info.stored ? "no data here" : !info.zeroLoaded ? "not zero-loaded" : total ? "loaded" : "empty";
    if (!info.problem.empty() && info.zeroLoaded) state = "unreadable";
    if (info.zeroLoaded && info.problem.empty()) counts = std::to_string(total) + (counts.empty() ? "" : ": " + counts);
    if (!info.problem.empty()) counts = info.problem;
    char line[160];
    std::snprintf(line, sizeof line, "%-3d  %-8s  %-8s  %-15s  ", info.location, info.dbd.c_str(), info.access.c_str(),
                  state.c_str());
    std::string text = line + counts;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::fprintf(m_report, "%s\n", text.c_str());
  }
  // A location directory that is not there lists nothing: say so, and fail when none is; a
  // database that cannot be read fails the list too.
  const std::vector<std::string> dirs = LocationTexts();
  std::size_t missing = 0, unreadable = 0;
  std::fflush(m_report);
  for (const DatabaseInfo& info : list) {
    if (info.problem.empty() || !info.zeroLoaded) continue;
    ++unreadable;
    std::fprintf(m_errors, "%s: database %s of location %d cannot be read: %s\n", m_program.c_str(), info.dbd.c_str(),
                 info.location, info.problem.c_str());
  }
  for (std::size_t n = 0; n < dirs.size(); ++n) {
    if (LocationThere(dirs[n])) continue;
    ++missing;
    std::fprintf(m_errors, "%s: location %zu (%s) does not exist\n", m_program.c_str(), n + 1, dirs[n].c_str());
  }
  std::fflush(m_errors);
  return missing == dirs.size() || unreadable > 0 ? 8 : 0;
}

int DatabaseUtility::ZeroLoad(const std::string& dbd, int location, bool replace) {
  std::string error;
  auto found = FindDbd(dbd, location, &error);
  if (!found) return Fail(error);
  if (found->indexOf) {
    // An index is made from its source: zero-loading it builds it again from the source's data.
    auto source = db::Database::Open(found->directory, *found->indexOf, db::Database::Mode::Read, &error);
    if (!source) return Fail(error + "; secondary index " + found->dbd.Name() + " is built from it");
    DbdLocation of = *found;
    of.indexOf.reset();
    return RebuildIndexes(of, *source, true) ? 0 : 8;
  }
  if (!db::Database::ZeroLoad(found->directory, found->dbd, replace, &error)) return Fail(error);
  std::fprintf(m_messages, "%s: database %s zero-loaded in location %d (%s)\n", m_program.c_str(), found->dbd.Name().c_str(),
               found->number, db::Database::PathFor(found->directory, found->dbd.Name()).c_str());
  // An empty database has empty indexes.
  for (const std::string& line : found->notKept) std::fprintf(m_messages, "%s: %s\n", m_program.c_str(), line.c_str());
  for (const db::SecondaryIndex& ix : found->indexes) {
    if (!db::Database::ZeroLoad(found->directory, ix.index, true, &error)) return Fail(error);
    std::fprintf(m_messages, "%s: secondary index %s zero-loaded\n", m_program.c_str(), ix.IndexDbd().c_str());
  }
  return 0;
}

int DatabaseUtility::Load(const std::string& dbd, const std::string& file, int location, bool replace) {
  DbdLocation found;
  auto database = OpenDatabase(dbd, location, db::Database::Mode::Write, &found);
  if (!database) return 8;
  if (found.indexOf)
    return Fail("secondary index " + found.dbd.Name() + " is built from database " + found.indexOf->Name() +
                ", not loaded: ZEROLOAD " + found.dbd.Name() + " builds it again; nothing was loaded");
  std::ifstream in;
  if (file != "-") {
    in.open(file, std::ios::binary);
    if (!in) return Fail("the unload file " + file + " cannot be read");
  }
  db::LoadResult result;
  std::string error;
  if (!db::Load(*database, file == "-" ? std::cin : in, replace, &result, &error)) {
    // A fault of the file is named FILE:LINE:, as compilers name theirs, for editors to follow.
    const std::string line = "line " + std::to_string(result.line) + ": ";
    if (result.line > 0 && error.rfind(line, 0) == 0)
      error = (file == "-" ? std::string("stdin") : file) + ":" + std::to_string(result.line) + ": " + error.substr(line.size());
    return Fail(error + "; nothing was loaded");
  }
  std::fprintf(m_messages, "%s: database %s loaded from %s: %lld segment(s)\n", m_program.c_str(), dbd.c_str(), file.c_str(),
               result.segments);
  return RebuildIndexes(found, *database, false) ? 0 : 8;
}

int DatabaseUtility::Unload(const std::string& dbd, const std::string& file, int location) {
  auto database = OpenDatabase(dbd, location, db::Database::Mode::Read);
  if (!database) return 8;
  toolio::ToolOutput output;
  std::string error;
  if (file == "-") {
    long long count = db::Unload(*database, m_report, &error);
    return count < 0 ? Fail(error) : 0;
  }
  if (!output.Open(file, &error)) return Fail(error);
  long long count = db::Unload(*database, output.Stream(), &error);
  if (count < 0 || !output.Commit(&error)) return Fail(error);
  std::fprintf(m_messages, "%s: database %s unloaded to %s: %lld segment(s)\n", m_program.c_str(), dbd.c_str(), file.c_str(), count);
  return 0;
}

int DatabaseUtility::Print(const std::string& dbd, int location) {
  auto database = OpenDatabase(dbd, location, db::Database::Mode::Read);
  if (!database) return 8;
  std::fprintf(m_report, "DATABASE %s (%s) %s\n", dbd.c_str(), database->Description().Access().c_str(),
               database->Path().c_str());
  std::string error;
  long long count = db::PrintSegments(*database, m_report, &error);
  if (count < 0) return Fail(error);
  std::fprintf(m_report, "%lld segment(s)\n", count);
  return 0;
}

int DatabaseUtility::Check(const std::string& dbd, int location) {
  DbdLocation found;
  auto database = OpenDatabase(dbd, location, db::Database::Mode::Read, &found);
  if (!database) return 8;
  db::CheckResult result;
  std::string error;
  if (found.indexOf) {
    // An index is checked against its source.
    auto source = db::Database::Open(found.directory, *found.indexOf, db::Database::Mode::Read, &error);
    if (!source || !source->BeginRead(&error) ||
        !CompareWithSource(found.directory, *source, found.indexes.front(), &result.problems, &error))
      return Fail(error);
    result.segments = 0;
    for (long long n : database->CountBySegment(&error)) result.segments += n;
  } else {
    if (!database->CheckFile(&error) || !db::CheckSegments(*database, &result, &error)) return Fail(error);
    if (!found.indexes.empty() && !database->BeginRead(&error)) return Fail(error);
    for (const db::SecondaryIndex& ix : found.indexes)
      if (!CompareWithSource(found.directory, *database, ix, &result.problems, &error)) return Fail(error);
  }
  for (const std::string& p : result.problems) std::fprintf(m_report, "  %s\n", p.c_str());
  std::fprintf(m_report, "%s: database %s: %lld segment(s) checked, %s\n", m_program.c_str(), dbd.c_str(), result.segments,
               result.problems.empty() ? "no problems" : "problems found");
  return result.problems.empty() ? 0 : 8;
}

}  // namespace imsrt::imsutil
