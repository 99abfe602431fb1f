// environment_probe.cpp - the checks of RTPROBE.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/rtprobe/environment_probe.h"
#include "platform/imsrt/rtprobe/program_test.h"

#include "path_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "file_read.h"
#include "platform/imsrt/db/database.h"
#include "platform/imsrt/gen/tool_support.h"
#include "platform/imsrt/imsutil/database_utility.h"
#include "platform/imsrt/store/catalog_store.h"
#include "platform/imsrt/store/location_directories.h"
#include "platform/imsrt/store/record_codec.h"

extern char** environ;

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
  return pathsearch::FindProgram(name, path ? path : "");
}

}  // namespace

void EnvironmentProbe::Run() {
  m_findings.clear();
  CheckVariables();
  CheckLocations();
  CheckModules();
  CheckPrograms();
  CheckTests();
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
  const std::vector<imsloc::LocationEntry> entries = imsrt::LocationCatalogs();
  Add(Severity::Info, 0, "Locations:");
  if (entries.empty()) {
    Add(Severity::Error, 1, "no location is set (IMSLIB, IMSLIB2, ... or IMSDAT): open an IMS Location in the IDE");
    return;
  }
  for (std::size_t n = 0; n < entries.size(); ++n) CheckLocation(static_cast<int>(n + 1), entries[n]);
}

void EnvironmentProbe::CheckLocation(int number, const imsloc::LocationEntry& entry) {
  const std::string& directory = entry.text;
  const bool server = entry.kind == imsloc::EntryKind::Server;
  const std::string where = std::to_string(number) + "  " + imsloc::ShownText(directory);
  if (!server && !IsDirectory(directory)) {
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
      trace = store::codec::ParseSystem(*system).traceFile;
    }
  }
  if (!trace.empty() && !server) {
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
    const store::codec::DbdMember generated = store::codec::ParseDbdMember(member);
    const std::string& name = generated.name;
    const std::string& access = generated.access;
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
      // A DBD the catalog cannot give is the catalog's matter; a file there that does not
      // open is a database that cannot be used.
      Add(dbd ? Severity::Error : Severity::Warning, 2, "database " + name + ": " + problem);
      continue;
    }
    long long total = 0;
    for (long long c : database->CountBySegment(&problem)) total += c;
    // A database that cannot be read whole is an error, never "0 segment(s)".
    if (problem.empty()) database->CheckFile(&problem);
    if (!problem.empty()) {
      Add(Severity::Error, 2, "database " + name + ": cannot be read: " + problem);
      continue;
    }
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
                        "PSBVERIFY", "imscat", "imsrun"}) {
    std::string& list = IsExecutable(m_settings.programDir + "/" + p) ? found : missing;
    list += (list.empty() ? "" : " ") + std::string(p);
  }
  if (!found.empty()) Add(Severity::Info, 1, "found: " + found);
  if (!missing.empty()) Add(Severity::Error, 1, "missing: " + missing);
  const bool cobc = !OnPath("cobc").empty();
  Add(cobc ? Severity::Info : Severity::Warning, 1,
      std::string("cobc (GnuCOBOL, for COBOL programs): ") + (cobc ? "found" : "not found on PATH"));
}

void EnvironmentProbe::CheckTests() {
  // The tests are files: those of location 1, when it is a directory.
  const auto first = imsrt::LocationCatalog(1);
  const std::vector<std::string> dirs{first && first->kind == imsloc::EntryKind::Directory ? first->text : ""};
  if (dirs[0].empty() || !IsDirectory(dirs[0])) return;
  std::vector<std::string> tests;
  if (DIR* dir = opendir(dirs[0].c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() > 8 && name.compare(name.size() - 8, 8, ".imstest") == 0) tests.push_back(name);
    }
    closedir(dir);
  }
  std::sort(tests.begin(), tests.end());
  Add(Severity::Info, 0, "Program tests in location 1:");
  if (tests.empty()) Add(Severity::Info, 1, "none (a test is a file NAME.imstest; see RTPROBE --help)");
  for (const std::string& t : tests) RunTest(dirs[0], t);
}

void EnvironmentProbe::RunTest(const std::string& location, const std::string& file) {
  const std::string name = file.substr(0, file.size() - 8);
  // A test that cannot be read is an error, not a test without settings.
  std::map<std::string, std::string> settings;
  std::string text, error;
  if (!fileio::ReadWholeFile(location + "/" + file, &text, &error)) {
    Add(Severity::Error, 1, "test " + name + ": " + file + " cannot be read: " + error);
    return;
  }
  if (!ParseProgramTest(text, &settings, &error)) {
    Add(Severity::Error, 1, "test " + name + ": " + error);
    return;
  }
  auto path = [&](const std::string& p) { return p.empty() || p[0] == '/' ? p : location + "/" + p; };
  char outputPattern[] = "/tmp/rtprobe-output-XXXXXX";
  char logPattern[] = "/tmp/rtprobe-log-XXXXXX";
  // Close-on-exec: only the run they belong to gets them (as its standard output).
  const int outputFd = mkostemp(outputPattern, O_CLOEXEC), logFd = mkostemp(logPattern, O_CLOEXEC);
  if (outputFd < 0 || logFd < 0) {
    Add(Severity::Error, 1, "test " + name + ": no temporary file for its run");
    return;
  }
  close(outputFd);
  std::vector<std::string> args = {m_settings.programDir + "/imsrun", "--test", "--psb", settings["PSB"], "--output", outputPattern};
  if (!settings["MODE"].empty()) args.insert(args.end(), {"--mode", settings["MODE"]});
  if (!settings["INPUT"].empty()) args.insert(args.end(), {"--input", path(settings["INPUT"])});
  if (!settings["INPUTFORMAT"].empty()) args.insert(args.end(), {"--input-format", settings["INPUTFORMAT"]});
  if (!settings["LANGUAGE"].empty()) args.insert(args.end(), {"--language", settings["LANGUAGE"]});
  if (!settings["ENTRY"].empty()) args.insert(args.end(), {"--entry", settings["ENTRY"]});
  args.push_back(path(settings["PROGRAM"]));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, logFd, 1);
  posix_spawn_file_actions_adddup2(&files, logFd, 2);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&files);
  close(logFd);
  auto slurp = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
  };
  const std::string log = slurp(logPattern), output = slurp(outputPattern);
  unlink(logPattern);
  unlink(outputPattern);
  std::string last = log;
  while (!last.empty() && last.back() == '\n') last.pop_back();
  last = last.substr(last.find_last_of('\n') + 1);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Add(Severity::Error, 1, "test " + name + ": failed: " + (last.empty() ? "imsrun did not run" : last));
    return;
  }
  if (!settings["EXPECT"].empty()) {
    const std::string expected = slurp(path(settings["EXPECT"]));
    if (output != expected) {
      std::size_t line = 1;
      for (std::size_t i = 0; i < std::min(output.size(), expected.size()) && output[i] == expected[i]; ++i)
        if (output[i] == '\n') ++line;
      Add(Severity::Error, 1, "test " + name + ": failed: the output messages differ from " + settings["EXPECT"] +
                                  " from line " + std::to_string(line));
      return;
    }
  }
  const std::string summary = last.substr(last.find(": ", 8) == std::string::npos ? 0 : last.find("ended normally"));
  Add(Severity::Info, 1, "test " + name + ": passed (" + summary + ")");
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
