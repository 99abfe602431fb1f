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
    auto dbd = db::DatabaseDescription::FromCatalog(*location, upper, error);
    if (!dbd) return std::nullopt;
    return DbdLocation{n, dir, std::move(*dbd)};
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
      if (info.stored) {
        std::string problem;
        auto dbd = db::DatabaseDescription::FromCatalog(*location, info.dbd, &problem);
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
                                                            db::Database::Mode mode) {
  std::string error;
  auto found = FindDbd(dbd, location, &error);
  if (!found) {
    Fail(error);
    return nullptr;
  }
  auto database = db::Database::Open(found->directory, found->dbd, mode, &error);
  if (!database) Fail(error + " (location " + std::to_string(found->number) + ")");
  return database;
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
  if (!db::Database::ZeroLoad(found->directory, found->dbd, replace, &error)) return Fail(error);
  std::fprintf(m_messages, "%s: database %s zero-loaded in location %d (%s)\n", m_program.c_str(), found->dbd.Name().c_str(),
               found->number, db::Database::PathFor(found->directory, found->dbd.Name()).c_str());
  return 0;
}

int DatabaseUtility::Load(const std::string& dbd, const std::string& file, int location, bool replace) {
  auto database = OpenDatabase(dbd, location, db::Database::Mode::Write);
  if (!database) return 8;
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
  return 0;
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
  auto database = OpenDatabase(dbd, location, db::Database::Mode::Read);
  if (!database) return 8;
  db::CheckResult result;
  std::string error;
  if (!database->CheckFile(&error) || !db::CheckSegments(*database, &result, &error)) return Fail(error);
  for (const std::string& p : result.problems) std::fprintf(m_report, "  %s\n", p.c_str());
  std::fprintf(m_report, "%s: database %s: %lld segment(s) checked, %s\n", m_program.c_str(), dbd.c_str(), result.segments,
               result.problems.empty() ? "no problems" : "problems found");
  return result.problems.empty() ? 0 : 8;
}

}  // namespace imsrt::imsutil
