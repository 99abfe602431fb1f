// secondary_index_test.cpp - secondary indexes as a program and the database utility meet
// them: an employee database with indexes on name (unique, sparse), on department (with a
// subsequence field and duplicate data), on the skills below each employee (made unique by the
// employee's number from the concatenated key, /CK) and on the skills' grades (not unique);
// calls through PROCSEQ= and on the plain database, the index database read as one of its
// own, and IMSUTILCMD zero-loading, loading, checking and rebuilding the indexes.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

#include "db_fixture.h"
#include "file_text.h"
#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/pcb_layout.h"

namespace dbtest {
namespace {

using imsrt::dli::DliSession;

const char kEmployeeDbd[] =
    "         DBD   NAME=EMPDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=EMPL,PARENT=0,BYTES=30\n"
    "         FIELD NAME=(EMPNO,SEQ,U),BYTES=4,START=1,TYPE=C\n"
    "         FIELD NAME=NAME,BYTES=10,START=5,TYPE=C\n"
    "         FIELD NAME=DEPT,BYTES=4,START=15,TYPE=C\n"
    "         FIELD NAME=PHONE,BYTES=12,START=19,TYPE=C\n"
    "         LCHILD NAME=(NAMEIXS,EMPNMIX),PTR=INDX\n"
    "         XDFLD NAME=XNAME,SRCH=NAME,NULLVAL=BLANK\n"
    "         LCHILD NAME=(DEPTIXS,EMPDPIX),PTR=INDX\n"
    "         XDFLD NAME=XDEPT,SRCH=DEPT,SUBSEQ=EMPNO,DDATA=NAME\n"
    "         LCHILD NAME=(SKILLIXS,EMPSKIX),PTR=INDX\n"
    "         XDFLD NAME=XSKILL,SEGMENT=SKILL,SRCH=SKILLCD,SUBSEQ=/CK\n"
    "         SEGM  NAME=SKILL,PARENT=EMPL,BYTES=8\n"
    "         FIELD NAME=(SKILLCD,SEQ,U),BYTES=4,START=1,TYPE=C\n"
    "         FIELD NAME=GRADE,BYTES=4,START=5,TYPE=C\n"
    "         FIELD NAME=/CK,BYTES=4,START=1\n"
    "         LCHILD NAME=(GRADEIXS,EMPGRIX),PTR=INDX\n"
    "         XDFLD NAME=XGRADE,SRCH=GRADE\n"
    "         DBDGEN\n"
    "         FINISH\n"
    "         END\n";

const char kIndexDbds[][400] = {
    "         DBD   NAME=EMPNMIX,ACCESS=(INDEX,VSAM)\n"
    "         SEGM  NAME=NAMEIXS,PARENT=0,BYTES=10\n"
    "         FIELD NAME=(NAMEKEY,SEQ,U),BYTES=10,START=1,TYPE=C\n"
    "         LCHILD NAME=(EMPL,EMPDB),INDEX=XNAME\n"
    "         DBDGEN\n         FINISH\n         END\n",
    "         DBD   NAME=EMPDPIX,ACCESS=(INDEX,VSAM)\n"
    "         SEGM  NAME=DEPTIXS,PARENT=0,BYTES=18\n"
    "         FIELD NAME=(DEPTKEY,SEQ,U),BYTES=8,START=1,TYPE=C\n"
    "         LCHILD NAME=(EMPL,EMPDB),INDEX=XDEPT\n"
    "         DBDGEN\n         FINISH\n         END\n",
    "         DBD   NAME=EMPSKIX,ACCESS=(INDEX,VSAM)\n"
    "         SEGM  NAME=SKILLIXS,PARENT=0,BYTES=8\n"
    "         FIELD NAME=(SKILLKEY,SEQ,U),BYTES=8,START=1,TYPE=C\n"
    "         LCHILD NAME=(EMPL,EMPDB),INDEX=XSKILL\n"
    "         DBDGEN\n         FINISH\n         END\n",
    "         DBD   NAME=EMPGRIX,ACCESS=(INDEX,VSAM)\n"
    "         SEGM  NAME=GRADEIXS,PARENT=0,BYTES=4\n"
    "         FIELD NAME=(GRADEKEY,SEQ,M),BYTES=4,START=1,TYPE=C\n"
    "         LCHILD NAME=(SKILL,EMPDB),INDEX=XGRADE\n"
    "         DBDGEN\n         FINISH\n         END\n",
};

// PCB 1 the database in key order, PCB 2 by name, PCB 3 the name index itself, PCB 4 by
// department, PCB 5 the skills by grade: SKILL the root, its parent EMPL below it.
const char kPsb[] =
    "PLAIN    PCB   TYPE=DB,DBDNAME=EMPDB,PROCOPT=A,KEYLEN=8\n"
    "         SENSEG NAME=EMPL,PARENT=0\n"
    "         SENSEG NAME=SKILL,PARENT=EMPL\n"
    "BYNAME   PCB   TYPE=DB,DBDNAME=EMPDB,PROCOPT=A,KEYLEN=14,              X\n"
    "               PROCSEQ=EMPNMIX\n"
    "         SENSEG NAME=EMPL,PARENT=0\n"
    "         SENSEG NAME=SKILL,PARENT=EMPL\n"
    "NAMES    PCB   TYPE=DB,DBDNAME=EMPNMIX,PROCOPT=G,KEYLEN=10\n"
    "         SENSEG NAME=NAMEIXS,PARENT=0\n"
    "BYDEPT   PCB   TYPE=DB,DBDNAME=EMPDB,PROCOPT=G,KEYLEN=8,               X\n"
    "               PROCSEQ=EMPDPIX\n"
    "         SENSEG NAME=EMPL,PARENT=0\n"
    "BYGRADE  PCB   TYPE=DB,DBDNAME=EMPDB,PROCOPT=A,KEYLEN=8,               X\n"
    "               PROCSEQ=EMPGRIX\n"
    "         SENSEG NAME=SKILL,PARENT=0\n"
    "         SENSEG NAME=EMPL,PARENT=SKILL\n"
    "         PSBGEN PSBNAME=EMPXPSB,LANG=C\n"
    "         END\n";

// E003 has no name: the sparse name index (NULLVAL=BLANK) has no entry for it.
const char kData[] =
    "IMSUNLOAD DBD=EMPDB VERSION=1\n"
    "EMPL \"E001Smith     SALE555-0101    \"\n"
    "  SKILL \"COBL0003\"\n"
    "  SKILL \"JAVA0001\"\n"
    "EMPL \"E002Adams     STOK555-0102    \"\n"
    "  SKILL \"COBL0002\"\n"
    "EMPL \"E003          SALE555-0103    \"\n"
    "EMPL \"E004Brown     SALE555-0104    \"\n"
    "END SEGMENTS=7\n";

std::string Employee(const char* no, const char* name, const char* dept) {
  std::string e = std::string(no) + name;
  e.resize(14, ' ');
  e += dept;
  e += "555-0199    ";
  return e;
}

struct Row {
  std::size_t pcb;
  const char* function;
  std::vector<std::string> ssas;
  std::string given;     // the I/O area given ("" keeps the last one)
  const char* status;
  std::string shown;     // the I/O area's start afterwards ("" not looked at)
  std::string feedback;  // the key feedback afterwards ("-" not looked at)
};

class SecondaryIndexTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    for (const char* source : kIndexDbds) Store(source);
    dbd = Generate(kEmployeeDbd);
    Store(kPsb);
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSLIB2");
    unsetenv("IMSDAT");
    std::ofstream(temp.path() + "/emp.unl") << kData;
    ASSERT_EQ(Utility("ZEROLOAD EMPDB REPLACE").status, 0);
    const Outcome load = Utility("LOAD EMPDB " + temp.path() + "/emp.unl");
    ASSERT_EQ(load.status, 0) << load.out;
  }

  struct Outcome {
    int status = -1;
    std::string out;
  };
  // IMSUTILCMD with `args`, its exit status and what it wrote.
  Outcome Utility(const std::string& args) {
    Outcome o;
    std::FILE* p = popen((std::string(IMSUTILCMD) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return o;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) o.out.append(buffer, n);
    const int status = pclose(p);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
  }

  bool Start(std::string* error) {
    session = std::make_unique<DliSession>();
    imsrt::dli::RunOptions options;
    options.psb = "EMPXPSB";
    std::vector<std::string> warnings;
    return session->Start(options, error, &warnings);
  }

  // A call on PCB `pcb` (0 for the first) with `io` as the I/O area; the status.
  std::string Call(std::size_t pcb, const char* function, std::string* io, const std::vector<std::string>& ssas = {}) {
    io->resize(40, '#');
    std::vector<const unsigned char*> pointers;
    for (const std::string& s : ssas) pointers.push_back(reinterpret_cast<const unsigned char*>(s.c_str()));
    return session->Call(reinterpret_cast<const unsigned char*>(function), session->ProgramPcbs()[pcb], io->data(), pointers);
  }
  std::string Feedback(std::size_t pcb) const {
    const unsigned char* mask = session->ProgramPcbs()[pcb];
    const std::size_t length = imsrt::dli::pcb::Fullword(mask + imsrt::dli::pcb::database::kKeyLength);
    return std::string(reinterpret_cast<const char*>(mask + imsrt::dli::pcb::database::kKeyFeedback), length);
  }

  void Finish() {
    std::string error;
    EXPECT_TRUE(session->Finish(&error)) << error;
    session.reset();
  }
  std::string Unloaded(const std::string& name) {
    const std::string file = temp.path() + "/" + name + ".out";
    const Outcome o = Utility("UNLOAD " + name + " " + file);
    EXPECT_EQ(o.status, 0) << o.out;
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Each row's call, then its status, I/O area and key feedback.
  void RunRows(const std::vector<Row>& rows) {
    std::string io;
    int n = 0;
    for (const Row& r : rows) {
      ++n;
      if (!r.given.empty()) io = r.given;
      EXPECT_EQ(Call(r.pcb, r.function, &io, r.ssas), r.status)
          << "row " << n << ": " << r.function << " " << (r.ssas.empty() ? "" : r.ssas[0]);
      if (!r.shown.empty()) {
        EXPECT_EQ(io.substr(0, r.shown.size()), r.shown) << "row " << n;
      }
      if (r.feedback != "-") {
        EXPECT_EQ(Feedback(r.pcb), r.feedback) << "row " << n;
      }
    }
  }

  imsrt::db::DatabaseDescription dbd;
  std::unique_ptr<DliSession> session;
};

TEST_F(SecondaryIndexTest, AProcseqPcbReadsInTheIndexOrderAndQualifiesOnTheIndexedField) {
  std::string error;
  ASSERT_TRUE(Start(&error)) << error;
  const std::string smith = "E001Smith     SALE555-0101    ", adams = "E002Adams     STOK555-0102    ";
  const std::string brown = "E004Brown     SALE555-0104    ";
  std::vector<Row> rows = {
      // By name: Adams, Brown, Smith; E003 (no name) is not in the sparse index.
      {1, "GU  ", {"EMPL    (XNAME    =Brown     )"}, "", "  ", "E004Brown     SALE555-0104    ", "Brown     "},
      {1, "GN  ", {}, "", "  ", "E001Smith     SALE555-0101    ", "Smith     "},
      {1, "GN  ", {}, "", "  ", "COBL0003", "Smith     COBL"},
      {1, "GN  ", {}, "", "  ", "JAVA0001", "Smith     JAVA"},
      {1, "GN  ", {}, "", "GB", "", ""},
      {1, "GU  ", {}, "", "  ", "E002Adams", "Adams     "},
      {1, "GU  ", {"EMPL    (XNAME   >=C         )"}, "", "  ", "E001Smith", "Smith     "},
      {1, "GNP ", {}, "", "  ", "COBL0003", "Smith     COBL"},
      {1, "GU  ", {"EMPL    (XNAME    =Nobody    )"}, "", "GE", "", ""},
      // A field that is not indexed is searched in the index's order: E003 is not there.
      {1, "GU  ", {"EMPL    (EMPNO    =E003)"}, "", "GE", "", ""},
      {1, "GU  ", {"EMPL    (DEPT     =STOK)"}, "", "  ", "E002Adams", "Adams     "},
      {1, "GU  ", {"EMPL    (XNAME    =Smith     )", "SKILL   (SKILLCD  =JAVA)"}, "", "  ", "JAVA0001", "Smith     JAVA"},
      // The target cannot be inserted or deleted through its index; its dependents can.
      {1, "ISRT", {"EMPL     "}, Employee("E009", "Zoe", "STOK"), "AM", "", "-"},
      {1, "GHU ", {"EMPL    (XNAME    =Brown     )"}, "", "  ", brown, "Brown     "},
      {1, "DLET", {}, "", "AM", "", "-"},
      {1, "GU  ", {"EMPL    (XNAME    =Brown     )"}, "", "  ", brown, "-"},
      {1, "ISRT", {"EMPL    (XNAME    =Brown     )", "SKILL    "}, "PERL0004", "  ", "", "Brown     PERL"},
      // A duplicate name in the unique index: NI, nothing changed.
      {1, "GHU ", {"EMPL    (XNAME    =Brown     )"}, "", "  ", brown, "-"},
      {1, "REPL", {}, Employee("E004", "Smith", "SALE"), "NI", "", "-"},
      {1, "GU  ", {"EMPL    (XNAME    =Brown     )"}, "", "  ", brown, "-"},
      // A new name: the entry moves, the parentage is gone.
      {1, "GHU ", {"EMPL    (XNAME    =Adams     )"}, "", "  ", adams, "-"},
      {1, "REPL", {}, Employee("E002", "Young", "STOK"), "  ", "", "-"},
      {1, "GNP ", {}, "", "GP", "", "-"},
      {1, "GU  ", {"EMPL    (XNAME    =Young     )"}, "", "  ", "E002Young", "Young     "},
      {1, "GU  ", {"EMPL    (XNAME    =Adams     )"}, "", "GE", "", "-"},
      // The key of the department index is DEPT and EMPNO; the feedback holds DEPT only.
      {3, "GU  ", {"EMPL    (XDEPT    =SALE)"}, "", "  ", "E001Smith", "SALE"},
      {3, "GN  ", {"EMPL     "}, "", "  ", "E003     ", "SALE"},
      {3, "GN  ", {"EMPL     "}, "", "  ", "E004Brown", "SALE"},
      {3, "GN  ", {"EMPL     "}, "", "  ", "E002Young", "STOK"},
      {3, "GN  ", {"EMPL     "}, "", "GB", "", ""},
      // The same database through the plain PCB: key order, and its changes reach the index.
      {0, "GU  ", {"EMPL    (EMPNO    =E003)"}, "", "  ", "E003    ", "E003"},
      {0, "ISRT", {"EMPL     "}, Employee("E005", "Jones", "STOK"), "  ", "", "-"},
      {0, "ISRT", {"EMPL     "}, Employee("E006", "Smith", "STOK"), "NI", "", "-"},
      {0, "GHU ", {"EMPL    (EMPNO    =E003)"}, "", "  ", "", "-"},
      {0, "REPL", {}, Employee("E003", "Carter", "SALE"), "  ", "", "-"},
      {0, "GHU ", {"EMPL    (EMPNO    =E001)"}, "", "  ", smith, "-"},
      {0, "DLET", {}, "", "  ", "", "-"},
      {1, "GU  ", {}, "", "  ", "E004Brown", "Brown     "},
      {1, "GN  ", {"EMPL     "}, "", "  ", "E003Carter", "Carter    "},
      {1, "GN  ", {"EMPL     "}, "", "  ", "E005Jones", "Jones     "},
      {1, "GN  ", {"EMPL     "}, "", "  ", "E002Young", "Young     "},
      {1, "GN  ", {"EMPL     "}, "", "GB", "", ""},
      {1, "GU  ", {"EMPL    (XNAME    =Smith     )"}, "", "GE", "", "-"},
  };
  RunRows(rows);
  Finish();

  // The indexes the calls kept are those the data gives: CHECK finds nothing, and the name
  // index built again from its source is the same, byte for byte.
  const Outcome check = Utility("CHECK EMPDB");
  EXPECT_EQ(check.status, 0) << check.out;
  const std::string kept = Unloaded("EMPNMIX");
  EXPECT_NE(kept.find("NAMEIXS \"Carter"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("Smith"), std::string::npos) << kept;
  ASSERT_EQ(Utility("ZEROLOAD EMPNMIX").status, 0);
  EXPECT_EQ(Unloaded("EMPNMIX"), kept);
  const std::string skills = Unloaded("EMPSKIX");
  EXPECT_NE(skills.find("SKILLIXS \"COBLE002"), std::string::npos) << skills;
  EXPECT_NE(skills.find("SKILLIXS \"PERL"), std::string::npos) << skills;
  EXPECT_EQ(skills.find("JAVA"), std::string::npos) << "E001's skills went with it: " << skills;
  const std::string stored = Unloaded("EMPDB");
  EXPECT_EQ(stored.find("E006"), std::string::npos) << stored;
  EXPECT_NE(stored.find("EMPL \"E004Brown     SALE555-0104    \"\n  SKILL \"PERL0004\""), std::string::npos) << stored;
}

TEST_F(SecondaryIndexTest, ADependentTargetIsTheRootOfAnInvertedStructure) {
  std::string error;
  ASSERT_TRUE(Start(&error)) << error;
  std::vector<Row> rows = {
      // Grades 0001 (JAVA of E001), 0002 (COBL of E002), 0003 (COBL of E001): each skill, then
      // its employee below it; the key feedback the grade, then the employee's number.
      {4, "GU  ", {"SKILL   (XGRADE   =0002)"}, "", "  ", "COBL0002", "0002"},
      {4, "GN  ", {}, "", "  ", "E002Adams     STOK", "0002E002"},
      {4, "GN  ", {}, "", "GA", "COBL0003", "0003"},
      {4, "GNP ", {}, "", "  ", "E001Smith", "0003E001"},
      {4, "GNP ", {}, "", "GE", "", "-"},
      {4, "GU  ", {}, "", "  ", "JAVA0001", "0001"},
      {4, "GN  ", {"SKILL    "}, "", "  ", "COBL0002", "0002"},
      {4, "GU  ", {"SKILL   (XGRADE   =0003)", "EMPL    (EMPNO    =E001)"}, "", "  ", "E001Smith", "0003E001"},
      {4, "GU  ", {"SKILL   (XGRADE   =0003)", "EMPL    (EMPNO    =E002)"}, "", "GE", "", "-"},
      {4, "GU  ", {"SKILL   (SKILLCD  =COBL)"}, "", "  ", "COBL0002", "0002"},
      // Neither the target nor its inverted parent can be inserted or deleted; the parent can be
      // replaced, as stored.
      {4, "ISRT", {"SKILL   (XGRADE   =0003)", "EMPL     "}, Employee("E007", "Hall", "STOK"), "AM", "", "-"},
      {4, "GHU ", {"SKILL   (XGRADE   =0003)", "EMPL     "}, "", "  ", "E001Smith", "0003E001"},
      {4, "DLET", {}, "", "AM", "", "-"},
      {4, "GHU ", {"SKILL   (XGRADE   =0003)", "EMPL     "}, "", "  ", "E001Smith", "-"},
      {4, "REPL", {}, Employee("E001", "Smith", "SALE"), "  ", "", "-"},
      {0, "GU  ", {"EMPL    (EMPNO    =E001)"}, "", "  ", Employee("E001", "Smith", "SALE"), "E001"},
      // A new grade through the plain PCB moves the skill in this order.
      {0, "GHU ", {"EMPL    (EMPNO    =E002)", "SKILL   (SKILLCD  =COBL)"}, "", "  ", "COBL0002", "-"},
      {0, "REPL", {}, "COBL0009", "  ", "", "-"},
      {4, "GU  ", {"SKILL   (XGRADE  >=0002)"}, "", "  ", "COBL0003", "0003"},
      {4, "GN  ", {"SKILL    "}, "", "  ", "COBL0009", "0009"},
      {4, "GN  ", {"EMPL     "}, "", "  ", "E002Adams", "0009E002"},
      {4, "GN  ", {"SKILL    "}, "", "GB", "", ""},
  };
  RunRows(rows);
  Finish();
  const Outcome check = Utility("CHECK EMPDB");
  EXPECT_EQ(check.status, 0) << check.out;
}

// A COBOL program compiled with cobc and run by imsrun through the name index.
TEST_F(SecondaryIndexTest, ACobolProgramReadsAndChangesTheDatabaseThroughTheNameIndex) {
  if (std::string(COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
  std::string psb = kPsb;
  psb.replace(psb.find("PSBNAME=EMPXPSB,LANG=C"), 22, "PSBNAME=EMPXCOB,LANG=COBOL");
  Store(psb);
  const std::string module = temp.path() + "/EMPBYNAM.so", out = temp.path() + "/run.txt";
  ASSERT_EQ(std::system((std::string(COBC) + " -m -o " + module + " " + PROGRAMS + "/EMPBYNAM.cbl > " + out + " 2>&1").c_str()), 0)
      << Slurp(out);
  const int rc = std::system((std::string(IMSRUN) + " --psb EMPXCOB " + module + " > " + out + " 2>&1").c_str());
  const std::string text = Slurp(out);
  EXPECT_EQ(rc, 0) << text;
  std::size_t at = 0;
  for (const char* line : {"GU        E004Brown      Brown     ", "WALK 1 E002Adams      Adams     ",
                           "WALK 1 E004Brown      Brown     ", "WALK 1 E001Smith      Smith     ", "END 1 GB",
                           "ISRT   NI", "REPL     ", "WALK 2 E004Brown", "WALK 2 E001Smith", "WALK 2 E002Young      Young     ",
                           "END 2 GB"}) {
    const std::size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  const std::string stored = Unloaded("EMPDB");
  EXPECT_EQ(stored.find("E006"), std::string::npos) << stored;
  EXPECT_NE(stored.find("E002Young"), std::string::npos) << stored;
  EXPECT_EQ(Utility("CHECK EMPDB").status, 0);
}

TEST_F(SecondaryIndexTest, TheIndexDatabaseIsReadAsADatabaseOfItsOwn) {
  std::string error;
  ASSERT_TRUE(Start(&error)) << error;
  std::vector<Row> rows = {
      {2, "GN  ", {}, "", "  ", "Adams     #", "Adams     "},
      {2, "GN  ", {}, "", "  ", "Brown     #", "Brown     "},
      {2, "GN  ", {}, "", "  ", "Smith     #", "Smith     "},
      {2, "GN  ", {}, "", "GB", "", ""},
      {2, "GU  ", {"NAMEIXS (NAMEKEY  =Brown     )"}, "", "  ", "Brown     #", "Brown     "},
      // Its source's calls keep it: the program only reads it.
      {2, "ISRT", {"NAMEIXS  "}, "Zed       ", "AM", "", "-"},
      {2, "GHU ", {"NAMEIXS (NAMEKEY  =Brown     )"}, "", "  ", "", "-"},
      {2, "DLET", {}, "", "AM", "", "-"},
  };
  RunRows(rows);
  Finish();

  // A PSB that names the index alone reads it the same.
  Store("NAMES    PCB   TYPE=DB,DBDNAME=EMPNMIX,PROCOPT=G,KEYLEN=10\n"
        "         SENSEG NAME=NAMEIXS,PARENT=0\n"
        "         PSBGEN PSBNAME=EMPIXPSB,LANG=C\n"
        "         END\n");
  session = std::make_unique<DliSession>();
  imsrt::dli::RunOptions options;
  options.psb = "EMPIXPSB";
  std::vector<std::string> warnings;
  ASSERT_TRUE(session->Start(options, &error, &warnings)) << error;
  std::string io;
  EXPECT_EQ(Call(0, "GU  ", &io, {"NAMEIXS (NAMEKEY  =Smith     )"}), "  ");
  EXPECT_EQ(io.substr(0, 10), "Smith     ");
  EXPECT_EQ(Call(0, "GN  ", &io), "GB");
  Finish();
}

TEST_F(SecondaryIndexTest, TheUtilityKeepsTheIndexesAndSaysWhenOneIsOutOfStep) {
  const Outcome load = Utility("LOAD EMPDB " + temp.path() + "/emp.unl REPLACE");
  EXPECT_EQ(load.status, 0) << load.out;
  EXPECT_NE(load.out.find("secondary index EMPNMIX of EMPDB built: 3 entries"), std::string::npos) << load.out;
  EXPECT_NE(load.out.find("secondary index EMPSKIX of EMPDB built: 3 entries"), std::string::npos) << load.out;
  EXPECT_EQ(Utility("CHECK EMPDB").status, 0);
  EXPECT_EQ(Utility("CHECK EMPDPIX").status, 0);
  EXPECT_EQ(Unloaded("EMPDPIX").substr(0, 60).find("IMSUNLOAD DBD=EMPDPIX"), 0u);

  // An index is built, not loaded.
  const Outcome refused = Utility("LOAD EMPNMIX " + temp.path() + "/emp.unl");
  EXPECT_EQ(refused.status, 8);
  EXPECT_NE(refused.out.find("secondary index EMPNMIX is built from database EMPDB, not loaded"), std::string::npos) << refused.out;

  // A source changed behind the index's back: CHECK names the index and its database, a
  // PROCSEQ call that meets the stale entry answers AO saying so, and ZEROLOAD of the index
  // mends it.
  {
    std::string error;
    auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Write, &error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(db->Begin(&error)) << error;
    imsrt::db::StoredSegment s;
    ASSERT_TRUE(db->First(std::string(1, '\x01') + "E004", &s, &error)) << error;
    ASSERT_TRUE(db->Replace(s.hkey, Employee("E004", "Black", "SALE"), &error)) << error;
    ASSERT_TRUE(db->Commit(&error)) << error;
  }
  const Outcome check = Utility("CHECK EMPDB");
  EXPECT_EQ(check.status, 8);
  EXPECT_NE(check.out.find("secondary index EMPNMIX is out of step with database EMPDB"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("ZEROLOAD EMPNMIX builds it again from EMPDB"), std::string::npos) << check.out;
  // The department index holds the name as its duplicate data.
  EXPECT_NE(check.out.find("secondary index EMPDPIX is out of step with database EMPDB"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("EMPSKIX"), std::string::npos) << check.out;
  std::string error, io;
  ASSERT_TRUE(Start(&error)) << error;
  EXPECT_EQ(Call(1, "GU  ", &io, {"EMPL    (XNAME    =Brown     )"}), "AO");
  EXPECT_NE(session->UnansweredError().find("secondary index EMPNMIX is out of step with database EMPDB"), std::string::npos)
      << session->UnansweredError();
  Finish();
  EXPECT_EQ(Utility("ZEROLOAD EMPNMIX").status, 0);
  EXPECT_EQ(Utility("ZEROLOAD EMPDPIX").status, 0);
  EXPECT_EQ(Utility("CHECK EMPDB").status, 0);
  ASSERT_TRUE(Start(&error)) << error;
  EXPECT_EQ(Call(1, "GU  ", &io, {"EMPL    (XNAME    =Black     )"}), "  ");
  Finish();

  // An index file that is damaged: the PROCSEQ calls answer AO, naming it and why.
  const std::string path = imsrt::db::Database::PathFor(location, "EMPNMIX");
  std::ofstream(path, std::ios::trunc) << "not a database";
  ASSERT_TRUE(Start(&error)) << error;
  EXPECT_EQ(Call(1, "GU  ", &io, {"EMPL    (XNAME    =Black     )"}), "AO");
  EXPECT_NE(session->UnansweredError().find("secondary index EMPNMIX of database EMPDB cannot be used"), std::string::npos)
      << session->UnansweredError();
  Finish();
  EXPECT_EQ(Utility("CHECK EMPDB").status, 8);
  EXPECT_EQ(Utility("ZEROLOAD EMPNMIX").status, 0);
  EXPECT_EQ(Utility("CHECK EMPDB").status, 0);

  // An index file that is not there: the source's changes that need it are refused.
  std::remove(imsrt::db::Database::PathFor(location, "EMPSKIX").c_str());
  ASSERT_TRUE(Start(&error)) << error;
  EXPECT_EQ(Call(0, "GU  ", &io, {"EMPL    (EMPNO    =E004)"}), "  ");
  EXPECT_EQ(Call(0, "ISRT", &(io = "RUST0001"), {"EMPL    (EMPNO    =E004)", "SKILL    "}), "AO");
  EXPECT_NE(session->UnansweredError().find("secondary index EMPSKIX of database EMPDB has not been zero-loaded"),
            std::string::npos)
      << session->UnansweredError();
  Finish();
}

TEST_F(SecondaryIndexTest, ARollBackTakesTheIndexEntriesBackWithTheSegments) {
  Store("PLAIN    PCB   TYPE=DB,DBDNAME=EMPDB,PROCOPT=A,KEYLEN=8\n"
        "         SENSEG NAME=EMPL,PARENT=0\n"
        "         SENSEG NAME=SKILL,PARENT=EMPL\n"
        "         PSBGEN PSBNAME=EMPRBPSB,LANG=C,CMPAT=YES\n"
        "         END\n");
  session = std::make_unique<DliSession>();
  imsrt::dli::RunOptions options;
  options.psb = "EMPRBPSB";
  std::vector<std::string> warnings;
  std::string error, io;
  ASSERT_TRUE(session->Start(options, &error, &warnings)) << error;
  // PCB 0 is the I/O PCB, 1 the database.
  EXPECT_EQ(Call(1, "ISRT", &(io = Employee("E007", "Zed", "STOK")), {"EMPL     "}), "  ");
  EXPECT_EQ(Call(1, "GHU ", &io, {"EMPL    (EMPNO    =E002)"}), "  ");
  EXPECT_EQ(Call(1, "REPL", &(io = Employee("E002", "Young", "STOK"))), "  ");
  EXPECT_EQ(Call(0, "ROLB", &io), "  ");
  EXPECT_EQ(Call(1, "GHU ", &io, {"EMPL    (EMPNO    =E004)"}), "  ");
  EXPECT_EQ(Call(1, "DLET", &io), "  ");
  Finish();
  const std::string names = Unloaded("EMPNMIX");
  EXPECT_EQ(names.find("Zed"), std::string::npos) << names;
  EXPECT_EQ(names.find("Young"), std::string::npos) << names;
  EXPECT_NE(names.find("Adams"), std::string::npos) << names;
  EXPECT_EQ(names.find("Brown"), std::string::npos) << names;
  const Outcome check = Utility("CHECK EMPDB");
  EXPECT_EQ(check.status, 0) << check.out;
}

// A HIDAM primary index has no data of its own; a shared index (two XDFLDs in one index DBD)
// is not kept: each is named.
TEST_F(SecondaryIndexTest, IndexDbdsThatAreNotKeptAreNamed) {
  Store("         DBD   NAME=EMPPX,ACCESS=(INDEX,VSAM)\n"
        "         SEGM  NAME=EMPPXS,PARENT=0,BYTES=4\n"
        "         FIELD NAME=(EMPPXK,SEQ,U),BYTES=4,START=1,TYPE=C\n"
        "         LCHILD NAME=(EMPL,EMPDB),INDEX=EMPNO\n"
        "         DBDGEN\n         FINISH\n         END\n");
  const Outcome zero = Utility("ZEROLOAD EMPPX");
  EXPECT_EQ(zero.status, 8);
  EXPECT_NE(zero.out.find("DBD EMPPX is the primary index of HIDAM database EMPDB"), std::string::npos) << zero.out;

  std::string shared = kEmployeeDbd;
  shared.replace(shared.find("(DEPTIXS,EMPDPIX)"), 17, "(NAMEIXS,EMPNMIX)");
  shared.replace(shared.find("NAME=EMPDB"), 10, "NAME=EMPSH");
  Store(shared);
  const Outcome refused = Utility("ZEROLOAD EMPSH");
  EXPECT_EQ(refused.status, 8);
  EXPECT_NE(refused.out.find("index DBD EMPNMIX holds the index of XDFLD XNAME already"), std::string::npos) << refused.out;
}

}  // namespace
}  // namespace dbtest
