// imscat_safety_test.cpp - imscat as several users run it: puts at the same moment lose
// nothing and do not fail on each other, and a damaged catalog is a failure (exit 8) that
// leaves the user's files as they were, never an empty catalog.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class ImscatSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "imscat-safety-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    location_ = dir_ + "/loc";
    fs::create_directory(location_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts imscat without waiting; its standard error goes to `errPath`.
  pid_t Start(const std::vector<std::string>& args, const std::string& errPath) {
    std::vector<char*> argv{const_cast<char*>(IMSCAT_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, IMSCAT_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs imscat to its end: its exit status, standard output and error.
  int Run(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr) {
    const std::string outPath = dir_ + "/.out", errPath = dir_ + "/.err";
    std::vector<std::string> all{IMSCAT_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::string command;
    for (const auto& a : all) command += "'" + a + "' ";
    const int rc = std::system((command + ">" + outPath + " 2>" + errPath).c_str());
    if (out) *out = Read(outPath);
    if (err) *err = Read(errPath);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
  std::string location_;
};

// Two programs change different fields of the system record at the same moment, and two put
// the same printer at the same moment: both changes of the system record land every time,
// and neither printer put fails because the other added the entry first.
TEST_F(ImscatSafety, PutsAtTheSameMomentLoseNothing) {
  ASSERT_EQ(Run({"put", "--location", location_, "system", "--db-type", "D", "--key-compression", "N"}), 0);
  const std::string err = dir_ + "/err";
  int lost = 0;
  for (int round = 0; round < 30; ++round) {
    const std::string dbType = round % 2 == 0 ? "H" : "F";
    const std::string keyCompression = round % 2 == 0 ? "Y" : "N";
    const std::string printer = "PRT" + std::to_string(round);
    const pid_t pids[] = {
        Start({"put", "--location", location_, "system", "--db-type", dbType}, err + "1"),
        Start({"put", "--location", location_, "system", "--key-compression", keyCompression}, err + "2"),
        Start({"put", "--location", location_, "printer", printer, "P2"}, err + "3"),
        Start({"put", "--location", location_, "printer", printer, "M3"}, err + "4"),
    };
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(Wait(pids[i]), 0) << "round " << round << ": " << Read(err + std::to_string(i + 1));
    std::string shown;
    ASSERT_EQ(Run({"show", "--location", location_, "system", "--format", "json"}, &shown), 0);
    const bool both = shown.find("\"default_db_type\": \"" + dbType + "\"") != std::string::npos &&
                      shown.find("\"default_key_compression\": \"" + keyCompression + "\"") != std::string::npos;
    if (!both) ++lost;
  }
  EXPECT_EQ(lost, 0) << "system record changes lost in 30 rounds";
  std::string listed;
  ASSERT_EQ(Run({"list", "--location", location_, "printers", "--format", "csv"}, &listed), 0);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 31) << listed;
}

// A damaged page in the catalog's table of files: every reader fails with exit 8 and says so,
// and an export leaves the file it was to replace as it was.
TEST_F(ImscatSafety, ADamagedCatalogFailsAndLeavesTheUsersFileAlone) {
  ASSERT_EQ(Run({"put", "--location", location_, "database", "CUSTDB"}), 0);
  ASSERT_EQ(Run({"put", "--location", location_, "printer", "PRT1", "P2"}), 0);
  const std::string db = location_ + "/imscat.db";
  long pageSize = 0, rootPage = 0;
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT (SELECT page_size FROM pragma_page_size), rootpage FROM sqlite_master"
                                      " WHERE name='catalog_files'", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    pageSize = sqlite3_column_int64(stmt, 0);
    rootPage = sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
  }
  ASSERT_GT(rootPage, 1);
  {
    std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((rootPage - 1) * pageSize);
    const std::string garbage(static_cast<std::size_t>(pageSize), '\xEE');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  const std::string users = dir_ + "/transactions.dat";
  std::ofstream(users) << "MPP TRAN1   PSB1    PGM1    0000000000000000\n";
  const std::string before = Read(users);

  struct Case {
    std::vector<std::string> args;
  };
  for (const Case& c : {Case{{"list", "--location", location_, "databases"}},
                        Case{{"list", "--location", location_, "printers", "--format", "json"}},
                        Case{{"show", "--location", location_, "system"}},
                        Case{{"reorg", "--location", location_}},
                        Case{{"put", "--location", location_, "printer", "PRT2", "P2"}},
                        Case{{"export-transactions", "--location", location_, users}}}) {
    std::string out, err;
    EXPECT_EQ(Run(c.args, &out, &err), 8) << c.args[0] << ": " << out << err;
    EXPECT_NE((out + err).find("damaged"), std::string::npos) << c.args[0] << ": " << out << err;
    EXPECT_EQ(out.find("(none)"), std::string::npos) << c.args[0] << ": a damaged catalog is not empty";
  }
  EXPECT_EQ(Read(users), before) << "the export did not replace the user's file";
}

}  // namespace
