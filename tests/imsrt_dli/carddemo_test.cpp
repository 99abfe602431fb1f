// carddemo_test.cpp - the carddemo sources of the shared fixtures (a HIDAM database with its
// primary index, two GSAM databases, their PSBs) generated into a location, the HIDAM database
// loaded by a COBOL program under the load PSB and unloaded into the GSAM databases by another,
// both compiled with cobc and run by imsrun. Skips itself when the fixtures or cobc are absent.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "db_fixture.h"
#include "file_text.h"
#include "imsrun_command.h"

namespace {

namespace fs = std::filesystem;

const std::string kSources = IMS_SOURCES "/carddemo";

class CarddemoTest : public dbtest::DbTest {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kSources)) GTEST_SKIP() << "no carddemo sources at " << kSources;
    if (std::string(COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
    DbTest::SetUp();
    StoreFolder(kSources);
    dbd = Described("DBPAUTP0");
    ASSERT_TRUE(ZeroLoaded(dbd));
  }

  std::string Compile(const std::string& program) {
    const std::string module = temp.path() + "/" + program + ".so";
    const std::string command = std::string(COBC) + " -m -o " + module + " " + PROGRAMS + "/" + program + ".cbl";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return module;
  }

  int Run(const std::string& args, std::string* out) { return RunImsrun(location, temp.path(), args, out); }

  imsrt::db::DatabaseDescription dbd;
};

TEST_F(CarddemoTest, ThePendingAuthorizationDatabaseLoadsAndUnloadsIntoItsGsamDatabases) {
  std::string out;
  ASSERT_EQ(Run("--psb PSBPAUTL " + Compile("PAUTLOAD"), &out), 0) << out;
  EXPECT_NE(out.find("LOADED PAUTDTL1 02"), std::string::npos) << out;
  EXPECT_NE(out.find("ended normally: PSB PSBPAUTL"), std::string::npos) << out;
  {
    std::string error;
    auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Read, &error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->CountBySegment(&error), (std::vector<long long>{3, 6}));
  }

  const std::string summaries = temp.path() + "/pautsum.dat", details = temp.path() + "/pautdtl.dat";
  ASSERT_EQ(Run("--psb DLIGSAMP --dd PASFILOP=" + summaries + " --dd PADFILOP=" + details + " " + Compile("PAUTUNLD"), &out), 0)
      << out;
  EXPECT_NE(out.find("END GB SUMMARIES 0003 DETAILS 0006"), std::string::npos) << out;
  EXPECT_EQ(out.find("GSAM "), std::string::npos) << out;
  // Fixed records of the DBDs' RECORD= lengths, in hierarchic sequence: the roots by their
  // packed account ID (X'40000000011C', X'40000000022C', ...), the details by key under each.
  const std::string s = Slurp(summaries), d = Slurp(details);
  ASSERT_EQ(s.size(), 300u);
  ASSERT_EQ(d.size(), 1200u);
  for (int i = 0; i < 3; ++i) {
    const std::string id = std::string("\x40\x00\x00\x00", 4) + static_cast<char>(i + 1) + static_cast<char>(0x1C + 0x10 * i);
    EXPECT_EQ(s.substr(static_cast<std::size_t>(i) * 100, 6), id) << i;
    EXPECT_EQ(s.substr(static_cast<std::size_t>(i) * 100 + 6, 11), "CARD HOLDER") << i;
    for (int j = 0; j < 2; ++j)
      EXPECT_EQ(d.substr(static_cast<std::size_t>(i * 2 + j) * 200, 15),
                "AUTH0" + std::to_string(i + 1) + "0" + std::to_string(j + 1) + "000" + std::to_string(i + 1) + "00" +
                    std::to_string(j + 1));
  }
}

}  // namespace
