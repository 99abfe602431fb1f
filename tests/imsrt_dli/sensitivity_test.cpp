// sensitivity_test.cpp - field-level sensitivity as a program meets it: the I/O area built
// from the SENFLD fields, SSAs on sensitive fields only, REPL keeping what the PCB omits and
// refusing a REPL=NO change, ISRT filling the omitted fields by type; a SENFLD naming no
// field of its segment stops the run before it starts; SENFLD on a variable-length segment
// (missing and partly present fields, the length ISRT and REPL store); key sensitivity
// (PROCOPT=K: on the path, in the key feedback, never in the I/O area, not to be changed).
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "db_fixture.h"
#include "file_text.h"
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
    LoadForPrograms(dbd, kData);
  }

  bool Start(const std::string& psb, std::string* error) {
    session = std::make_unique<DliSession>();
    imsrt::dli::RunOptions options;
    options.psb = psb;
    std::vector<std::string> warnings;
    return session->Start(options, error, &warnings);
  }

  // Loads `dbdSource` with the segments of `unload` (the unload file's text).
  imsrt::db::DatabaseDescription LoadOther(const char* dbdSource, const std::string& unload) {
    imsrt::db::DatabaseDescription other = Generate(dbdSource);
    auto db = ZeroLoaded(other);
    std::string error;
    EXPECT_TRUE(LoadText(*db, unload, false, &error)) << error;
    return other;
  }

  // A call on the PCB with `io` as the I/O area (17 bytes of view); the status.
  std::string Call(const char* function, std::string* io, std::vector<std::string> ssas = {}) {
    io->resize(40, '#');
    std::vector<const unsigned char*> pointers;
    for (const std::string& s : ssas) pointers.push_back(reinterpret_cast<const unsigned char*>(s.c_str()));
    return session->Call(reinterpret_cast<const unsigned char*>(function), session->ProgramPcbs()[0], io->data(), pointers);
  }

  std::string Stored() { return Stored(dbd); }
  std::string Stored(const imsrt::db::DatabaseDescription& of) {
    session->Finish(&finishError);
    session.reset();
    std::string error;
    auto db = imsrt::db::Database::Open(location, of, imsrt::db::Database::Mode::Read, &error);
    return UnloadText(*db);
  }

  // The PCB mask's segment name, level and key feedback: "PATIENT /01/P001".
  std::string Feedback() const {
    const unsigned char* mask = session->ProgramPcbs()[0];
    const std::size_t length = (std::size_t{mask[30]} << 8) | mask[31];
    return std::string(reinterpret_cast<const char*>(mask + 20), 8) + "/" + std::string(reinterpret_cast<const char*>(mask + 8), 2) +
           "/" + std::string(reinterpret_cast<const char*>(mask + 36), length);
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

// The same view for a COBOL program compiled with cobc and run by imsrun: what it sees, the
// AK, REPL keeping what it does not see, DA for REPL=NO, ISRT filling by type.
TEST_F(SensitivityTest, ACobolProgramWorksThroughItsSensitiveFields) {
  if (std::string(COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
  std::string psb = kPsb;
  psb.replace(psb.find("PSBNAME=EMPPSB,LANG=C"), 21, "PSBNAME=EMPCOB,LANG=COBOL");
  Store(psb);
  const std::string module = temp.path() + "/EMPFLS.so", out = temp.path() + "/run.txt";
  ASSERT_EQ(std::system((std::string(COBC) + " -m -o " + module + " " + PROGRAMS + "/EMPFLS.cbl > " + out + " 2>&1").c_str()), 0)
      << Slurp(out);
  const int rc = std::system((std::string(IMSRUN) + " --psb EMPCOB " + module + " > " + out + " 2>&1").c_str());
  const std::string text = Slurp(out);
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << text;
  std::size_t at = 0;
  for (const char* line : {"GU    [E001SALES  Ann   ###]", "WAGE AK", "REPL   \n", "NOREPL DA", "ISRT   \n",
                           "EMP E001 [E001SALES  Anna  ###]", "EMP E009 [E009STOCK  Bo    ###]", "END GB"}) {
    const std::size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  std::string error;
  auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Read, &error);
  const std::string stored = UnloadText(*db);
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

// A variable-length segment seen through SENFLDs: the view is fixed in length and holds no
// LL; a field the stored segment does not reach shows its type's fill, one it reaches in part
// its bytes and then the fill. ISRT stores as many bytes as the sensitive fields need; REPL
// lengthens the segment only for a changed field past its end.
const char kNoteDbd[] =
    "         DBD   NAME=NOTEDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=NOTE,PARENT=0,BYTES=(30,6)\n"
    "         FIELD NAME=(NOTENO,SEQ,U),BYTES=4,START=3,TYPE=C\n"
    "         FIELD NAME=TEXT,BYTES=10,START=7,TYPE=C\n"
    "         FIELD NAME=AMOUNT,BYTES=3,START=17,TYPE=P\n"
    "         FIELD NAME=CODE,BYTES=2,START=20,TYPE=X\n"
    "         FIELD NAME=TAIL,BYTES=5,START=17,TYPE=X\n"
    "         FIELD NAME=LENGTH,BYTES=2,START=1,TYPE=X\n"
    "         DBDGEN\n"
    "         FINISH\n"
    "         END\n";

TEST_F(SensitivityTest, AVariableLengthSegmentIsSeenFixedWithoutItsLengthField) {
  const imsrt::db::DatabaseDescription notes = LoadOther(
      kNoteDbd,
      "IMSUNLOAD DBD=NOTEDB VERSION=1\n"
      "NOTE \"\\x00\\x15N001Long text \\x00\\x12\\x3C\\xAB\\xCD\"\n"
      "NOTE \"\\x00\\x0AN002Shor\"\n"
      "END SEGMENTS=2\n");
  Store("NOTEPCB  PCB   TYPE=DB,DBDNAME=NOTEDB,PROCOPT=A,KEYLEN=4\n"
        "         SENSEG NAME=NOTE,PARENT=0\n"
        "         SENFLD NAME=NOTENO,START=1\n"
        "         SENFLD NAME=AMOUNT,START=5\n"
        "         SENFLD NAME=TEXT,START=8\n"
        "         PSBGEN PSBNAME=NOTEPSB,LANG=C\n"
        "         END\n");
  std::string error;
  ASSERT_TRUE(Start("NOTEPSB", &error)) << error;
  const std::string full("N001\x00\x12\x3CLong text ", 17), partial("N002\x00\x00\x0CShor      ", 17);
  struct Row {
    const char* function;
    const char* ssa;
    std::string given;  // the I/O area given ("" keeps the last one)
    const char* status;
    std::string shown;  // the view afterwards ("" not looked at)
  } rows[] = {
      {"GU  ", "NOTE    (NOTENO   =N001)", "", "  ", full},
      // TEXT there in part (blank after it), AMOUNT not at all (packed zero).
      {"GU  ", "NOTE    (NOTENO   =N002)", "", "  ", partial},
      // Given back unchanged: the segment keeps its 10 bytes.
      {"GHU ", "NOTE    (NOTENO   =N002)", "", "  ", partial},
      {"REPL", nullptr, "", "  ", ""},
      {"GU  ", "NOTE    (NOTENO   =N002)", "", "  ", partial},
      // TEXT changed within what is stored, then AMOUNT past it: as long as AMOUNT needs.
      {"GHU ", "NOTE    (NOTENO   =N002)", "", "  ", partial},
      {"REPL", nullptr, std::string("N002\x00\x00\x0CShop      ", 17), "  ", ""},
      {"GHU ", "NOTE    (NOTENO   =N002)", "", "  ", std::string("N002\x00\x00\x0CShop      ", 17)},
      {"REPL", nullptr, std::string("N002\x00\x99\x9CShop      ", 17), "  ", ""},
      {"ISRT", "NOTE     ", std::string("N003\x00\x01\x2CNew       ", 17), "  ", ""},
  };
  std::string io;
  for (const Row& r : rows) {
    if (!r.given.empty()) io = r.given;
    std::vector<std::string> ssas;
    if (r.ssa) ssas.push_back(r.ssa);
    EXPECT_EQ(Call(r.function, &io, ssas), r.status) << r.function << " " << (r.ssa ? r.ssa : "");
    if (!r.shown.empty()) {
      EXPECT_EQ(io.substr(0, 17), r.shown) << r.function << " " << r.ssa;
      EXPECT_EQ(io[17], '#') << "nothing past the view is written";
    }
  }
  const std::string stored = Stored(notes);
  EXPECT_NE(stored.find("NOTE \"\\x00\\x15N001Long text \\x00\\x12<\\xAB\\xCD\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("NOTE \"\\x00\\x13N002Shop      \\x00\\x99\\x9C\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("NOTE \"\\x00\\x13N003New       \\x00\\x01,\""), std::string::npos) << stored;
}

// SENFLDs a variable-length segment cannot be seen through stop the run before it starts,
// naming the PSB, PCB and fields.
TEST_F(SensitivityTest, SenfldsAVariableLengthSegmentCannotShowStopTheRun) {
  LoadOther(kNoteDbd, "IMSUNLOAD DBD=NOTEDB VERSION=1\nEND SEGMENTS=0\n");
  struct Case {
    const char* senflds;
    const char* message;
  } cases[] = {
      {"         SENFLD NAME=AMOUNT,START=1\n         SENFLD NAME=TAIL,START=10\n",
       "PSB BADNOTE, PCB 1 (NOTEDB): SENFLD AMOUNT and TAIL overlap in variable-length segment NOTE and are not both "
       "character fields"},
      {"         SENFLD NAME=LENGTH,START=1\n",
       "PSB BADNOTE, PCB 1 (NOTEDB): SENFLD LENGTH of variable-length segment NOTE covers its length field"},
  };
  for (const Case& c : cases) {
    Store(std::string("BADPCB   PCB   TYPE=DB,DBDNAME=NOTEDB,PROCOPT=G,KEYLEN=4\n"
                      "         SENSEG NAME=NOTE,PARENT=0\n") +
          c.senflds + "         PSBGEN PSBNAME=BADNOTE,LANG=C\n         END\n");
    std::string error;
    EXPECT_FALSE(Start("BADNOTE", &error)) << c.senflds;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Key sensitivity (IBM, "data sensitivity": the program can reach the segments below a
// key-sensitive one, and IMS gives it only that segment's key). PATIENT has PROCOPT=K.
TEST_F(SensitivityTest, AKeySensitiveSegmentIsOnThePathButItsDataIsNotReturned) {
  const imsrt::db::DatabaseDescription patients = LoadOther(
      "         DBD   NAME=PATDB,ACCESS=(HIDAM,OSAM)\n"
      "         SEGM  NAME=PATIENT,PARENT=0,BYTES=10\n"
      "         FIELD NAME=(PATNO,SEQ,U),BYTES=4,START=1,TYPE=C\n"
      "         FIELD NAME=PATNAME,BYTES=6,START=5,TYPE=C\n"
      "         SEGM  NAME=ILLNESS,PARENT=PATIENT,BYTES=10\n"
      "         FIELD NAME=(ILLDATE,SEQ,U),BYTES=4,START=1,TYPE=C\n"
      "         FIELD NAME=DIAG,BYTES=6,START=5,TYPE=C\n"
      "         DBDGEN\n         FINISH\n         END\n",
      "IMSUNLOAD DBD=PATDB VERSION=1\n"
      "PATIENT \"P001Smith \"\n"
      "ILLNESS \"0101Flu   \"\n"
      "ILLNESS \"0202Cold  \"\n"
      "PATIENT \"P002Jones \"\n"
      "ILLNESS \"0303Mumps \"\n"
      "END SEGMENTS=5\n");
  Store("PATPCB   PCB   TYPE=DB,DBDNAME=PATDB,PROCOPT=AP,KEYLEN=8\n"
        "         SENSEG NAME=PATIENT,PARENT=0,PROCOPT=K\n"
        "         SENSEG NAME=ILLNESS,PARENT=PATIENT\n"
        "         PSBGEN PSBNAME=PATPSB,LANG=C\n"
        "         END\n");
  std::string error;
  ASSERT_TRUE(Start("PATPSB", &error)) << error;
  const std::string untouched(20, '#');
  struct Row {
    const char* function;
    std::vector<std::string> ssas;
    std::string given;     // the I/O area before the call ("": all '#')
    const char* status;
    std::string area;      // its first 20 bytes afterwards ("": not looked at)
    const char* feedback;  // segment name/level/key feedback ("": not looked at)
  } rows[] = {
      // Positioned on the patient: its key in the feedback, nothing in the I/O area.
      {"GU  ", {"PATIENT (PATNO    =P001)"}, "", "  ", untouched, "PATIENT /01/P001"},
      {"GN  ", {}, "", "  ", "0101Flu   ##########", "ILLNESS /02/P0010101"},
      {"GN  ", {}, "", "  ", "0202Cold  ##########", "ILLNESS /02/P0010202"},
      {"GN  ", {}, "", "GA", untouched, "PATIENT /01/P002"},
      {"GNP ", {}, "", "  ", "0303Mumps ##########", "ILLNESS /02/P0020303"},
      // A path call: the patient's data takes no room, the illness comes first.
      {"GU  ", {"PATIENT *D(PATNO    =P001)", "ILLNESS (ILLDATE  =0202)"}, "", "  ", "0202Cold  ##########",
       "ILLNESS /02/P0010202"},
      // Nothing of the patient may change; its dependents may.
      {"GHU ", {"PATIENT (PATNO    =P001)"}, "", "  ", untouched, ""},
      {"REPL", {}, "P001Brown ", "AM", "", ""},
      {"GHU ", {"PATIENT (PATNO    =P001)"}, "", "  ", untouched, ""},
      {"DLET", {}, "", "AM", "", ""},
      {"ISRT", {"PATIENT  "}, "P003Green ", "AM", "", ""},
      {"GHU ", {"PATIENT *D(PATNO    =P002)", "ILLNESS  "}, "", "  ", "0303Mumps ##########", ""},
      {"REPL", {}, "0303Measle", "  ", "", ""},
      {"ISRT", {"PATIENT (PATNO    =P002)", "ILLNESS  "}, "0404Gout  ", "  ", "", "ILLNESS /02/P0020404"},
  };
  for (const Row& r : rows) {
    std::string io = r.given.empty() ? std::string(40, '#') : r.given;
    EXPECT_EQ(Call(r.function, &io, r.ssas), r.status) << r.function << " " << (r.ssas.empty() ? "" : r.ssas[0]);
    if (!r.area.empty()) {
      EXPECT_EQ(io.substr(0, 20), r.area) << r.function << " " << (r.ssas.empty() ? "" : r.ssas[0]);
    }
    if (*r.feedback) {
      EXPECT_EQ(Feedback(), r.feedback) << r.function;
    }
  }
  EXPECT_EQ(Stored(patients),
            "IMSUNLOAD DBD=PATDB VERSION=1\n"
            "PATIENT \"P001Smith \"\n  ILLNESS \"0101Flu   \"\n  ILLNESS \"0202Cold  \"\n"
            "PATIENT \"P002Jones \"\n  ILLNESS \"0303Measle\"\n  ILLNESS \"0404Gout  \"\n"
            "END SEGMENTS=6\n");
}

}  // namespace
}  // namespace dbtest
