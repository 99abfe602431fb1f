// sensitivity_test.cpp - field-level sensitivity as a program meets it: the I/O area built
// from the SENFLD fields, SSAs on sensitive fields only, REPL keeping what the PCB omits and
// refusing a REPL=NO change, ISRT filling the omitted fields by type; a SENFLD naming no
// field of its segment stops the run before it starts.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>

#include "db_fixture.h"
#include "platform/imsrt/dli/dli_session.h"

namespace dbtest {
namespace {

using imsrt::dli::DliSession;

const char kEmployeeDbd[] =
    "         DBD   NAME=EMPDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=EMPL,PARENT=0,BYTES=20\n"
    "         FIELD NAME=(EMPNO,SEQ,U),BYTES=4,START=1,TYPE=C\n"
    "         FIELD NAME=NAME,BYTES=6,START=5,TYPE=C\n"
    "         FIELD NAME=SALARY,BYTES=3,START=11,TYPE=P\n"
    "         FIELD NAME=FLAGS,BYTES=2,START=14,TYPE=X\n"
    "         FIELD NAME=DEPT,BYTES=5,START=16,TYPE=C\n"
    "         DBDGEN\n"
    "         FINISH\n"
    "         END\n";

// The program sees EMPNO at 1, DEPT at 5 (not to be changed) and NAME at 12: 17 bytes, two
// blank between DEPT and NAME; SALARY and FLAGS are not its business.
const char kPsb[] =
    "EMPPCB   PCB   TYPE=DB,DBDNAME=EMPDB,PROCOPT=A,KEYLEN=4\n"
    "         SENSEG NAME=EMPL,PARENT=0\n"
    "         SENFLD NAME=EMPNO,START=1\n"
    "         SENFLD NAME=DEPT,START=5,REPL=NO\n"
    "         SENFLD NAME=NAME,START=12\n"
    "         PSBGEN PSBNAME=EMPPSB,LANG=C\n"
    "         END\n";

const char kData[] =
    "IMSUNLOAD DBD=EMPDB VERSION=1\n"
    "EMPL \"E001Ann   \\x00\\x50\\x0C\\x12\\x34SALES\"\n"
    "END SEGMENTS=1\n";

class SensitivityTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    dbd = Generate(kEmployeeDbd);
    auto db = ZeroLoaded(dbd);
    std::string error;
    ASSERT_TRUE(LoadText(*db, kData, false, &error)) << error;
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
  }

  bool Start(const std::string& psb, std::string* error) {
    session = std::make_unique<DliSession>();
    imsrt::dli::RunOptions options;
    options.psb = psb;
    std::vector<std::string> warnings;
    return session->Start(options, error, &warnings);
  }

  // A call on the PCB with `io` as the I/O area (17 bytes of view); the status.
  std::string Call(const char* function, std::string* io, std::vector<std::string> ssas = {}) {
    io->resize(40, '#');
    std::vector<const unsigned char*> pointers;
    for (const std::string& s : ssas) pointers.push_back(reinterpret_cast<const unsigned char*>(s.c_str()));
    return session->Call(reinterpret_cast<const unsigned char*>(function), session->ProgramPcbs()[0], io->data(), pointers);
  }

  std::string Stored() {
    session->Finish(&finishError);
    session.reset();
    std::string error;
    auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Read, &error);
    return UnloadText(*db);
  }

  imsrt::db::DatabaseDescription dbd;
  std::unique_ptr<DliSession> session;
  std::string finishError;
};

TEST_F(SensitivityTest, TheProgramSeesAndChangesOnlyItsSensitiveFields) {
  Store(kPsb);
  std::string error;
  ASSERT_TRUE(Start("EMPPSB", &error)) << error;
  const std::string kView = "E001SALES  Ann   ";
  std::string io;
  struct Row {
    const char* function;
    std::vector<std::string> ssas;
    std::string given;   // the I/O area given ("" keeps the last one)
    const char* status;
    std::string shown;   // the I/O area's first 17 bytes afterwards ("" not looked at)
  } rows[] = {
      {"GU  ", {"EMPL    (EMPNO    =E001)"}, "", "  ", kView},
      // SSAs on a sensitive field, and not on one the PCB omits (SALARY).
      {"GU  ", {"EMPL    (NAME     =Ann   )"}, "", "  ", kView},
      {"GU  ", {std::string("EMPL    (SALARY   =\x00\x50\x0C)", 23)}, "", "AK", ""},
      // REPL: NAME changes, SALARY and FLAGS keep their bytes.
      {"GHU ", {"EMPL    (EMPNO    =E001)"}, "", "  ", kView},
      {"REPL", {}, "E001SALES  Anna  ", "  ", ""},
      // REPL=NO: DEPT may not change.
      {"GHU ", {"EMPL    (EMPNO    =E001)"}, "", "  ", "E001SALES  Anna  "},
      {"REPL", {}, "E001BUYER  Anna  ", "DA", ""},
      // ISRT: SALARY packed zero, FLAGS binary zeros, nothing from the gap.
      {"ISRT", {"EMPL     "}, "E009STOCKxxBo    ", "  ", ""},
  };
  for (const Row& r : rows) {
    std::vector<std::string> ssas;
    for (const std::string& s : r.ssas) ssas.push_back(s);
    if (!r.given.empty()) io = r.given;
    EXPECT_EQ(Call(r.function, &io, ssas), r.status) << r.function << " " << (ssas.empty() ? "" : ssas[0]);
    if (!r.shown.empty()) {
      EXPECT_EQ(io.substr(0, 17), r.shown) << r.function;
      EXPECT_EQ(io[17], '#') << "nothing past the view is written";
    }
  }
  const std::string stored = Stored();
  EXPECT_NE(stored.find("EMPL \"E001Anna  \\x00P\\x0C\\x124SALES\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("EMPL \"E009Bo    \\x00\\x00\\x0C\\x00\\x00STOCK\""), std::string::npos) << stored;
}

TEST_F(SensitivityTest, ASenfldThatIsNoFieldOfItsSegmentStopsTheRun) {
  Store("BADPCB   PCB   TYPE=DB,DBDNAME=EMPDB,PROCOPT=G,KEYLEN=4\n"
        "         SENSEG NAME=EMPL,PARENT=0\n"
        "         SENFLD NAME=WAGES,START=1\n"
        "         PSBGEN PSBNAME=BADPSB,LANG=C\n"
        "         END\n");
  std::string error;
  EXPECT_FALSE(Start("BADPSB", &error));
  EXPECT_NE(error.find("PSB BADPSB, PCB 1 (EMPDB): SENFLD WAGES is not a field of segment EMPL"), std::string::npos) << error;
}

}  // namespace
}  // namespace dbtest
