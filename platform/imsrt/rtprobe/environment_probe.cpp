// environment_probe.cpp - the checks of RTPROBE.
#include "platform/imsrt/rtprobe/environment_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/gen/tool_support.h"
#include "platform/imsrt/imsutil/database_utility.h"
#include "platform/imsrt/store/catalog_store.h"
#include "platform/imsrt/store/record_layout.h"

namespace imsrt::rtprobe {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExecutable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first executable `name` on $PATH, empty when none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && IsExecutable(dir + "/" + name)) return dir + "/" + name;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

}  // namespace

void EnvironmentProbe::Run() {
  m_findings.clear();
  CheckVariables();
  CheckLocations();
  CheckModules();
  CheckPrograms();
}

void EnvironmentProbe::CheckVariables() {
  Add(Severity::Info, 0, "Environment variables:");
  std::vector<std::string> names = {"IMSLIB"};
  for (int n = 2; n < 100; ++n) {
    std::string name = "IMSLIB" + std::to_string(n);
    if (std::getenv(name.c_str())) names.push_back(name);
  }
  for (const char* n : {"IMSDAT", "IMSLOG", "IMSCATIO_TRACE", "IMSRT_MODULE_DIR"}) names.push_back(n);
  for (const std::string& name : names) {
    const char* value = std::getenv(name.c_str());
    Add(Severity::Info, 1, name + (value ? "=" + std::string(value) : " is not set"));
  }
  const char* lib = std::getenv("IMSLIB");
  const char* dat = std::getenv("IMSDAT");
  if (lib && *lib && dat && *dat) {
    std::string first = dat;
    first = first.substr(0, first.find(';'));
    if (first != lib) Add(Severity::Warning, 1, "IMSLIB differs from the first directory of IMSDAT; IMSDAT is used");
  }
}

void EnvironmentProbe::CheckLocations() {
  const std::vector<std::string> dirs = imsutil::LocationDirectories();
  Add(Severity::Info, 0, "Locations:");
  if (dirs.empty()) {
    Add(Severity::Error, 1, "no location is set (IMSLIB, IMSLIB2, ... or IMSDAT): open an IMS Location in the IDE");
    return;
  }
  for (std::size_t n = 0; n < dirs.size(); ++n) CheckLocation(static_cast<int>(n + 1), dirs[n]);
}

void EnvironmentProbe::CheckLocation(int number, const std::string& directory) {
  const std::string where = std::to_string(number) + "  " + directory;
  if (!IsDirectory(directory)) {
    Add(Severity::Error, 1, where + ": the directory is not there");
    return;
  }
  store::Error error;
  auto location = store::Location::Open(directory, store::Location::Mode::Read, false, &error);
  if (!location) {
    Add(Severity::Error, 1, where + ": no catalog (" + error.message + ")");
    return;
  }
  Add(Severity::Info, 1, where + (location->ReadOnly() ? " (read-only)" : " (writable)"));
  std::string files;
  for (int f = 1; f <= 7; ++f) {
    auto file = static_cast<store::File>(f);
    if (!location->FilePresent(file, &error)) continue;
    long count = 0;
    auto cursor = location->Members(file, "", &error);
    while (cursor && cursor->Step(&error)) ++count;
    files += (files.empty() ? "" : ", ") + std::string(store::FileName(file)) + " " + std::to_string(count);
  }
  Add(Severity::Info, 2, "catalog: " + (files.empty() ? std::string("no catalog files") : files));

  std::string trace;
  if (location->FilePresent(store::File::System, &error)) {
    if (auto system = location->Get(store::File::System, std::string(8, ' '), &error)) {
      trace = store::layout::Text(*system, store::layout::system_record::kTraceFile);
      trace = trace.substr(0, trace.find(' '));
    }
  }
  if (!trace.empty()) {
    const std::string path = trace[0] == '/' ? trace : directory + "/" + trace;
    Add(Severity::Info, 2, "trace file " + trace + (IsFile(path) ? " (there)" : " (not written yet)"));
  }

  std::vector<store::Record> members;
  if (location->FilePresent(store::File::DbdGens, &error))
    for (auto cursor = location->Members(store::File::DbdGens, "", &error); cursor;) {
      const store::Record* r = cursor->Step(&error);
      if (!r) break;
      members.push_back(*r);
    }
  for (const store::Record& member : members) {
    const std::string name = store::layout::Text(member, store::layout::dbd_member::kName);
    const std::string access = store::layout::Text(member, store::layout::dbd_member::kAccess);
    if (!db::StoredAccess(access)) continue;
    if (!db::Database::Exists(directory, name)) {
      Add(Severity::Info, 2, "database " + name + ": not zero-loaded");
      continue;
    }
    std::string problem;
    auto dbd = db::DatabaseDescription::FromCatalog(*location, name, &problem);
    std::unique_ptr<db::Database> database;
    if (dbd) database = db::Database::Open(directory, *dbd, db::Database::Mode::Read, &problem);
    if (!database) {
      Add(Severity::Warning, 2, "database " + name + ": " + problem);
      continue;
    }
    long long total = 0;
    for (long long c : database->CountBySegment(&problem)) total += c;
    Add(Severity::Info, 2, "database " + name + ": " + std::to_string(total) + " segment(s)");
  }
}

void EnvironmentProbe::CheckModules() {
  Add(Severity::Info, 0, "Run-time modules in " + m_settings.moduleDir + ":");
  struct Module {
    const char* file;
    const char* what;
    Severity missing;
  };
  for (const Module& m : {Module{"zqimsgen.so", "the catalog routine IMSCATIO", Severity::Error},
                          Module{"imsdev.so", "the stage 1 entry IMSDEV", Severity::Warning}}) {
    const bool found = IsFile(m_settings.moduleDir + "/" + m.file);
    Add(found ? Severity::Info : m.missing, 1, std::string(m.file) + " (" + m.what + "): " + (found ? "found" : "missing"));
  }
}

void EnvironmentProbe::CheckPrograms() {
  Add(Severity::Info, 0, "Programs in " + m_settings.programDir + ":");
  std::string found, missing;
  for (const char* p : {"zqimsw", "zqims", "TRACELST", "RTPROBE", "IMSUTIL", "IMSUTILCMD", "ZEROLOAD", "DBDMAP",
                        "PSBVERIFY", "imscat"}) {
    std::string& list = IsExecutable(m_settings.programDir + "/" + p) ? found : missing;
    list += (list.empty() ? "" : " ") + std::string(p);
  }
  if (!found.empty()) Add(Severity::Info, 1, "found: " + found);
  if (!missing.empty()) Add(Severity::Error, 1, "missing: " + missing);
  const bool cobc = !OnPath("cobc").empty();
  Add(cobc ? Severity::Info : Severity::Warning, 1,
      std::string("cobc (GnuCOBOL, for COBOL programs): ") + (cobc ? "found" : "not found on PATH"));
}

int EnvironmentProbe::Count(Severity severity) const {
  int n = 0;
  for (const Finding& f : m_findings) n += f.severity == severity;
  return n;
}

int EnvironmentProbe::ExitCode() const {
  if (Count(Severity::Error) > 0) return 8;
  if (Count(Severity::Warning) > 0) return 4;
  return 0;
}

std::string FormatReport(const EnvironmentProbe& probe, const std::string& date) {
  std::string out = "RTPROBE: the IMS environment for IMSDEV, " + date + "\n";
  for (const Finding& f : probe.Findings()) {
    out += std::string(static_cast<std::size_t>(2 * f.indent), ' ');
    if (f.severity == Severity::Warning) out += "WARNING ";
    if (f.severity == Severity::Error) out += "ERROR ";
    out += f.text + "\n";
  }
  const int errors = probe.Count(Severity::Error), warnings = probe.Count(Severity::Warning);
  out += "RTPROBE: " + std::to_string(errors) + " error(s), " + std::to_string(warnings) + " warning(s); return code " +
         std::to_string(probe.ExitCode()) + "\n";
  return out;
}

}  // namespace imsrt::rtprobe
