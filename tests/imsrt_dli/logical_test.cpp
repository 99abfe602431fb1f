// logical_test.cpp - logical relationships as a program meets them, in IBM's CUSTOMER/LOANS
// pattern: a BORROW logical child under CUSTOMER points at its LOANS logical parent in
// another database; unidirectional, physically paired (a CUST child under LOANS kept in step)
// and virtually paired (CUST shown from the LOANS side, not stored). Each case is a table of
// calls with their statuses and I/O areas, then both databases as they are afterwards.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "db_fixture.h"
#include "file_text.h"
#include "platform/imsrt/dli/dli_session.h"

namespace dbtest {
namespace {

using imsrt::dli::DliSession;

// A statement over two lines: the first ends with a comma, column 72 marks the continuation,
// the second line starts in column 16.
std::string Continued(const std::string& first, const std::string& rest) {
  std::string line = first;
  line.resize(71, ' ');
  return line + "X\n" + std::string(15, ' ') + rest + "\n";
}

// BORROW: the loan's number (LOANS' concatenated key, also BORROW's key), then 6 bytes of
// intersection data, the amount borrowed.
// `schedule`: BORROW has a SCHEDULE child (variable intersection data).
std::string CustDbd(const std::string& borrowRules, bool paired, bool schedule = false) {
  return "         DBD   NAME=CUSTDB,ACCESS=(HIDAM,OSAM)\n"
         "         SEGM  NAME=CUSTOMER,PARENT=0,BYTES=10,RULES=(LLL)\n"
         "         FIELD NAME=(CUSTNO,SEQ,U),BYTES=4,START=1,TYPE=C\n" +
         std::string(paired ? "         LCHILD NAME=(CUST,LOANDB),PAIR=BORROW\n" : "") +
         Continued("         SEGM  NAME=BORROW,BYTES=10,RULES=(" + borrowRules + "),",
                   "PARENT=((CUSTOMER),(LOANS,PHYSICAL,LOANDB))") +
         "         FIELD NAME=(LOANNO,SEQ,U),BYTES=4,START=1,TYPE=C\n"
         "         FIELD NAME=AMOUNT,BYTES=6,START=5,TYPE=C\n" +
         (schedule ? "         SEGM  NAME=SCHEDULE,PARENT=BORROW,BYTES=6\n"
                     "         FIELD NAME=(SCHEDNO,SEQ,U),BYTES=2,START=1,TYPE=C\n"
                   : "") +
         "         DBDGEN\n"
         "         FINISH\n"
         "         END\n";
}

// `pairing`: "" unidirectional, "P" a stored CUST paired with BORROW, "V" a virtual CUST.
// `payments`: LOANS has a PAYMENT child (a dependent of the destination parent in a logical DBD).
std::string LoanDbd(const std::string& loansRules, const std::string& pairing, const std::string& custRules = "LLL",
                    bool payments = false) {
  std::string text =
      "         DBD   NAME=LOANDB,ACCESS=(HIDAM,OSAM)\n"
      "         SEGM  NAME=LOANS,PARENT=0,BYTES=12,RULES=(" + loansRules + ")\n"
      "         FIELD NAME=(LOANNO,SEQ,U),BYTES=4,START=1,TYPE=C\n";
  if (pairing.empty()) return text + "         LCHILD NAME=(BORROW,CUSTDB)\n         DBDGEN\n         FINISH\n         END\n";
  text += "         LCHILD NAME=(BORROW,CUSTDB),PAIR=CUST\n";
  text += pairing == "P" ? Continued("         SEGM  NAME=CUST,BYTES=10,RULES=(" + custRules + "),",
                                     "PARENT=((LOANS),(CUSTOMER,PHYSICAL,CUSTDB))")
                         : Continued("         SEGM  NAME=CUST,PARENT=LOANS,RULES=(" + custRules + "),",
                                     "SOURCE=((BORROW,DATA,CUSTDB))");
  return text +
         "         FIELD NAME=(CUSTNO,SEQ,U),BYTES=4,START=1,TYPE=C\n"
         "         FIELD NAME=AMOUNT,BYTES=6,START=5,TYPE=C\n" +
         (payments ? "         SEGM  NAME=PAYMENT,PARENT=LOANS,BYTES=8\n"
                     "         FIELD NAME=(PAYNO,SEQ,U),BYTES=2,START=1,TYPE=C\n"
                   : "") +
         "         DBDGEN\n"
         "         FINISH\n"
         "         END\n";
}

const char kCustomers[] =
    "IMSUNLOAD DBD=CUSTDB VERSION=1\n"
    "CUSTOMER \"C001Ann   \"\n"
    "CUSTOMER \"C002Bob   \"\n"
    "END SEGMENTS=2\n";
const char kLoans[] =
    "IMSUNLOAD DBD=LOANDB VERSION=1\n"
    "LOANS \"L001HOUSE   \"\n"
    "LOANS \"L002CAR     \"\n"
    "END SEGMENTS=2\n";

std::string Psb(const std::string& loanSensegs) {
  return "CUSTPCB  PCB   TYPE=DB,DBDNAME=CUSTDB,PROCOPT=A,KEYLEN=8\n"
         "         SENSEG NAME=CUSTOMER,PARENT=0\n"
         "         SENSEG NAME=BORROW,PARENT=CUSTOMER\n"
         "LOANPCB  PCB   TYPE=DB,DBDNAME=LOANDB,PROCOPT=A,KEYLEN=8\n"
         "         SENSEG NAME=LOANS,PARENT=0\n" +
         loanSensegs +
         "         PSBGEN PSBNAME=LOANPSB,LANG=C\n"
         "         END\n";
}

struct CallRow {
  int pcb;  // 0 CUSTDB, 1 LOANDB
  const char* function;
  std::vector<std::string> ssas;
  std::string given;  // the I/O area given ("" keeps the last one)
  const char* status;
  std::string shown;  // the I/O area's start afterwards ("" not looked at)
};

class LogicalTest : public DbTest {
 protected:
  // Generates and loads both databases (`loans` false: LOANDB generated but not zero-loaded).
  void Databases(const std::string& custDbd, const std::string& loanDbd, bool loans = true,
                 const char* customers = kCustomers, const char* loanData = kLoans) {
    cust = Generate(custDbd);
    std::string error;
    ASSERT_TRUE(LoadText(*ZeroLoaded(cust), customers, false, &error)) << error;
    Store(loanDbd);
    if (loans) {
      std::string message;
      auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Read, false, nullptr);
      ASSERT_TRUE(loc);
      auto found = imsrt::db::DatabaseDescription::FromCatalog(*loc, "LOANDB", &message);
      ASSERT_TRUE(found) << message;
      loan = *found;
      ASSERT_TRUE(LoadText(*ZeroLoaded(loan), loanData, false, &error)) << error;
    }
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
  }

  bool Start(std::string* error, const char* psb = "LOANPSB") {
    session = std::make_unique<DliSession>();
    imsrt::dli::RunOptions options;
    options.psb = psb;
    std::vector<std::string> warnings;
    return session->Start(options, error, &warnings);
  }

  void Run(const std::vector<CallRow>& rows) {
    std::string io;
    for (const CallRow& r : rows) {
      if (!r.given.empty()) io = r.given;
      io.resize(40, '#');
      std::vector<const unsigned char*> pointers;
      for (const std::string& s : r.ssas) pointers.push_back(reinterpret_cast<const unsigned char*>(s.c_str()));
      const std::string status = session->Call(reinterpret_cast<const unsigned char*>(r.function),
                                               session->ProgramPcbs()[static_cast<std::size_t>(r.pcb)], io.data(), pointers);
      const std::string what = std::string(r.function) + " " + (r.ssas.empty() ? "" : r.ssas.back());
      EXPECT_EQ(status, r.status) << what;
      if (!r.shown.empty()) {
        EXPECT_EQ(io.substr(0, r.shown.size()), r.shown) << what;
      }
    }
  }

  // Both databases after the run's commit point, unloaded.
  std::string Stored() {
    std::string error;
    EXPECT_TRUE(session->Finish(&error)) << error;
    session.reset();
    std::string text;
    for (const auto* dbd : {&cust, &loan}) {
      auto db = imsrt::db::Database::Open(location, *dbd, imsrt::db::Database::Mode::Read, &error);
      EXPECT_TRUE(db) << error;
      if (db) text += UnloadText(*db);
    }
    return text;
  }

  imsrt::db::DatabaseDescription cust, loan;
  std::unique_ptr<DliSession> session;
};

const std::string kBorrowL001 = "BORROW  (LOANNO   =L001)";

TEST_F(LogicalTest, AUnidirectionalChildNeedsItsLogicalParentAndHoldsItBack) {
  Databases(CustDbd("LLL", false), LoanDbd("PPP", ""));
  Store(Psb(""));
  std::string error;
  ASSERT_TRUE(Start(&error)) << error;
  Run({
      // The I/O area of a logical child: LOANS' concatenated key, then the intersection data.
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)"}, "", "  ", "C001Ann   "},
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C001)", "BORROW   "}, "L001000500", "  ", ""},
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORROW   "}, "L009000100", "IX", ""},
      {0, "GHU ", {"CUSTOMER(CUSTNO   =C001)", kBorrowL001}, "", "  ", "L001000500"},
      {0, "REPL", {}, "L001000750", "  ", ""},
      {0, "GHU ", {"CUSTOMER(CUSTNO   =C001)", kBorrowL001}, "", "  ", "L001000750"},
      // Delete rule P: a logical parent goes only when no logical child points at it.
      {1, "GHU ", {"LOANS   (LOANNO   =L001)"}, "", "  ", "L001HOUSE   "},
      {1, "DLET", {}, "", "DX", ""},
      {1, "GHU ", {"LOANS   (LOANNO   =L002)"}, "", "  ", "L002CAR     "},
      {1, "DLET", {}, "", "  ", ""},
  });
  EXPECT_EQ(Stored(),
            "IMSUNLOAD DBD=CUSTDB VERSION=1\n"
            "CUSTOMER \"C001Ann   \"\n"
            "  BORROW \"L001000750\"\n"
            "CUSTOMER \"C002Bob   \"\n"
            "END SEGMENTS=3\n"
            "IMSUNLOAD DBD=LOANDB VERSION=1\n"
            "LOANS \"L001HOUSE   \"\n"
            "END SEGMENTS=1\n");
}

TEST_F(LogicalTest, APhysicallyPairedChildKeepsItsPairInStep) {
  Databases(CustDbd("LVV", true), LoanDbd("LLL", "P", "LVV"));
  Store(Psb("         SENSEG NAME=CUST,PARENT=LOANS\n"));
  std::string error;
  ASSERT_TRUE(Start(&error)) << error;
  Run({
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C001)", "BORROW   "}, "L001000500", "  ", ""},
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORROW   "}, "L001000200", "  ", ""},
      // The pair under LOANS points back at the customer, with the same intersection data.
      {1, "GU  ", {"LOANS   (LOANNO   =L001)", "CUST    (CUSTNO   =C001)"}, "", "  ", "C001000500"},
      {0, "GHU ", {"CUSTOMER(CUSTNO   =C002)", kBorrowL001}, "", "  ", "L001000200"},
      {0, "REPL", {}, "L001000250", "  ", ""},
      {1, "GU  ", {"LOANS   (LOANNO   =L001)", "CUST    (CUSTNO   =C002)"}, "", "  ", "C002000250"},
      // The LPCK names the logical parent: it is not replaced.
      {0, "GHU ", {"CUSTOMER(CUSTNO   =C002)", kBorrowL001}, "", "  ", ""},
      {0, "REPL", {}, "L002000250", "DA", ""},
      // Delete rule V on both: the pair goes with its partner.
      {0, "GHU ", {"CUSTOMER(CUSTNO   =C001)", kBorrowL001}, "", "  ", ""},
      {0, "DLET", {}, "", "  ", ""},
      {1, "GU  ", {"LOANS   (LOANNO   =L001)", "CUST    (CUSTNO   =C001)"}, "", "GE", ""},
      // A pair inserted from the other side comes back here the same way.
      {1, "ISRT", {"LOANS   (LOANNO   =L002)", "CUST     "}, "C001000900", "  ", ""},
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)", "BORROW  (LOANNO   =L002)"}, "", "  ", "L002000900"},
  });
  EXPECT_EQ(Stored(),
            "IMSUNLOAD DBD=CUSTDB VERSION=1\n"
            "CUSTOMER \"C001Ann   \"\n"
            "  BORROW \"L002000900\"\n"
            "CUSTOMER \"C002Bob   \"\n"
            "  BORROW \"L001000250\"\n"
            "END SEGMENTS=4\n"
            "IMSUNLOAD DBD=LOANDB VERSION=1\n"
            "LOANS \"L001HOUSE   \"\n"
            "  CUST \"C002000250\"\n"
            "LOANS \"L002CAR     \"\n"
            "  CUST \"C001000900\"\n"
            "END SEGMENTS=4\n");
}

TEST_F(LogicalTest, AVirtuallyPairedChildIsSeenAndChangedFromItsLogicalParent) {
  Databases(CustDbd("LVV", false), LoanDbd("LLL", "V", "LVV"));
  Store(Psb("         SENSEG NAME=CUST,PARENT=LOANS\n"));
  std::string error;
  ASSERT_TRUE(Start(&error)) << error;
  Run({
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C001)", "BORROW   "}, "L001000500", "  ", ""},
      // From LOANS the virtual CUST shows the real BORROW: the customer's key, the amount.
      {1, "GU  ", {"LOANS   (LOANNO   =L001)", "CUST     "}, "", "  ", "C001000500"},
      {1, "GN  ", {}, "", "GA", "L002CAR     "},
      // An ISRT of CUST puts a BORROW under the customer its key names (IX: none).
      {1, "ISRT", {"LOANS   (LOANNO   =L002)", "CUST     "}, "C002000300", "  ", ""},
      {1, "ISRT", {"LOANS   (LOANNO   =L002)", "CUST     "}, "C009000100", "IX", ""},
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C002)", "BORROW  (LOANNO   =L002)"}, "", "  ", "L002000300"},
      // REPL and DLET (replace and delete rule V) reach the real child.
      {1, "GHU ", {"LOANS   (LOANNO   =L002)", "CUST    (CUSTNO   =C002)"}, "", "  ", "C002000300"},
      {1, "REPL", {}, "C002000350", "  ", ""},
      {1, "GHU ", {"LOANS   (LOANNO   =L001)", "CUST    (CUSTNO   =C001)"}, "", "  ", ""},
      {1, "DLET", {}, "", "  ", ""},
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)", kBorrowL001}, "", "GE", ""},
  });
  EXPECT_EQ(Stored(),
            "IMSUNLOAD DBD=CUSTDB VERSION=1\n"
            "CUSTOMER \"C001Ann   \"\n"
            "CUSTOMER \"C002Bob   \"\n"
            "  BORROW \"L002000350\"\n"
            "END SEGMENTS=3\n"
            "IMSUNLOAD DBD=LOANDB VERSION=1\n"
            "LOANS \"L001HOUSE   \"\n"
            "LOANS \"L002CAR     \"\n"
            "END SEGMENTS=2\n");
}

// IBM, "Delete rules": the logical child's rule when its physical parent goes, the logical
// parent's when it goes itself. Ann (C001) borrows on L001 in each case.
// A virtual logical child has no data of its own: an unload file that gives one is refused,
// naming the real child to load instead, and nothing is loaded.
TEST_F(LogicalTest, AVirtualChildInAnUnloadFileIsRefused) {
  Databases(CustDbd("LLL", false), LoanDbd("LLL", "V"));
  auto db = imsrt::db::Database::Open(location, loan, imsrt::db::Database::Mode::Write, nullptr);
  ASSERT_TRUE(db);
  std::string error;
  EXPECT_FALSE(LoadText(*db,
                        "IMSUNLOAD DBD=LOANDB VERSION=1\nLOANS \"L003BOAT    \"\n  CUST \"C001000500\"\nEND SEGMENTS=2\n",
                        true, &error));
  EXPECT_NE(error.find("line 3: CUST is a virtual logical child: it is not stored; load its real child BORROW in DBD CUSTDB"),
            std::string::npos)
      << error;
  EXPECT_EQ(UnloadText(*db), kLoans);
}

TEST_F(LogicalTest, DeleteRulesDecideWhetherADeletionGoesAcross) {
  const char* kAnnBorrows =
      "IMSUNLOAD DBD=CUSTDB VERSION=1\nCUSTOMER \"C001Ann   \"\n  BORROW \"L001000500\"\nCUSTOMER \"C002Bob   \"\n"
      "END SEGMENTS=3\n";
  const char* kPairedLoans =
      "IMSUNLOAD DBD=LOANDB VERSION=1\nLOANS \"L001HOUSE   \"\n  CUST \"C001000500\"\nLOANS \"L002CAR     \"\n"
      "END SEGMENTS=3\n";
  const std::string kBobOnly = "IMSUNLOAD DBD=CUSTDB VERSION=1\nCUSTOMER \"C002Bob   \"\nEND SEGMENTS=1\n";
  const std::string kLoansAlone =
      "IMSUNLOAD DBD=LOANDB VERSION=1\nLOANS \"L001HOUSE   \"\nLOANS \"L002CAR     \"\nEND SEGMENTS=2\n";
  struct Case {
    const char* what;
    const char* borrowRules;
    const char* pairing;  // "", "P", "V"
    const char* pairRules;
    const char* loansRules;
    int pcb;              // whose root is deleted: 0 CUSTOMER C001, 1 LOANS L001
    const char* status;
    std::string stored;
  } cases[] = {
      {"unidirectional: the child goes with its physical parent", "PPP", "", "LLL", "LLL", 0, "  ",
       kBobOnly + kLoansAlone},
      {"virtual pairing, child rule P: it must go on its logical path first", "LPL", "V", "LLL", "LLL", 0, "DX",
       kAnnBorrows + kLoansAlone},
      {"virtual pairing, child rule L", "LLL", "V", "LLL", "LLL", 0, "  ", kBobOnly + kLoansAlone},
      {"physical pairing, V on both: the pair goes too", "LVV", "P", "LVV", "LLL", 0, "  ", kBobOnly + kLoansAlone},
      {"physical pairing, L: the pair stays", "LLL", "P", "LLL", "LLL", 0, "  ", kBobOnly + kPairedLoans},
      {"logical parent rule V: it goes with the last child that points at it", "LLL", "", "LLL", "LVL", 0, "  ",
       kBobOnly + "IMSUNLOAD DBD=LOANDB VERSION=1\nLOANS \"L002CAR     \"\nEND SEGMENTS=1\n"},
      {"logical parent rule P while a child points at it", "LLL", "", "LLL", "PPP", 1, "DX",
       kAnnBorrows + kLoansAlone},
      {"logical parent rule L", "LLL", "", "LLL", "LLL", 1, "  ",
       std::string(kAnnBorrows) + "IMSUNLOAD DBD=LOANDB VERSION=1\nLOANS \"L002CAR     \"\nEND SEGMENTS=1\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    location = temp.Sub("case" + std::to_string(++n));
    const bool paired = std::string(c.pairing) == "P";
    Databases(CustDbd(c.borrowRules, paired), LoanDbd(c.loansRules, c.pairing, c.pairRules), true, kAnnBorrows,
              paired ? kPairedLoans : kLoans);
    Store(Psb(""));
    std::string error;
    ASSERT_TRUE(Start(&error)) << error;
    Run({
        {c.pcb, "GHU ", {c.pcb == 0 ? "CUSTOMER(CUSTNO   =C001)" : "LOANS   (LOANNO   =L001)"}, "", "  ", ""},
        {c.pcb, "DLET", {}, "", c.status, ""},
    });
    EXPECT_EQ(Stored(), c.stored);
  }
}

// The logical parent's database is opened with the run though no PCB names it, and written
// there when the pair needs it.
TEST_F(LogicalTest, APartnerDatabaseNoPcbNamesIsOpenedWithTheRun) {
  Databases(CustDbd("LLL", true), LoanDbd("LLL", "P"));
  Store("CUSTPCB  PCB   TYPE=DB,DBDNAME=CUSTDB,PROCOPT=A,KEYLEN=8\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         SENSEG NAME=BORROW,PARENT=CUSTOMER\n"
        "         PSBGEN PSBNAME=LOANPSB,LANG=C\n"
        "         END\n");
  std::string error;
  ASSERT_TRUE(Start(&error)) << error;
  Run({
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORROW   "}, "L009000100", "IX", ""},
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORROW   "}, "L002000100", "  ", ""},
  });
  EXPECT_EQ(Stored(),
            "IMSUNLOAD DBD=CUSTDB VERSION=1\n"
            "CUSTOMER \"C001Ann   \"\n"
            "CUSTOMER \"C002Bob   \"\n"
            "  BORROW \"L002000100\"\n"
            "END SEGMENTS=3\n"
            "IMSUNLOAD DBD=LOANDB VERSION=1\n"
            "LOANS \"L001HOUSE   \"\n"
            "LOANS \"L002CAR     \"\n"
            "  CUST \"C002000100\"\n"
            "END SEGMENTS=3\n");
}

TEST_F(LogicalTest, ARelationshipWhosePartnerIsNotLoadedStopsTheRunNamingIt) {
  Databases(CustDbd("LLL", false), LoanDbd("LLL", ""), false);
  Store(Psb(""));
  std::string error;
  EXPECT_FALSE(Start(&error));
  EXPECT_NE(error.find("DBD LOANDB, which DBD CUSTDB is logically related to"), std::string::npos) << error;
  EXPECT_NE(error.find("LOANDB.imsdb"), std::string::npos) << error;
  session.reset();
  std::string message;
  auto db = imsrt::db::Database::Open(location, cust, imsrt::db::Database::Mode::Read, &message);
  ASSERT_TRUE(db) << message;
  EXPECT_EQ(UnloadText(*db), kCustomers);
}

// The logical side: CUSTLOG goes from CUSTOMER through BORROW to its LOANS (the concatenated
// segment BORRLOAN) and on to the loan's PAYMENTs; LOANLOG goes from LOANS through the virtual
// CUST to the borrowing CUSTOMER (LOANCUST).
const std::string kCustLog =
    "         DBD   NAME=CUSTLOG,ACCESS=LOGICAL\n"
    "         DATASET LOGICAL\n"
    "         SEGM  NAME=CUSTOMER,PARENT=0,SOURCE=((CUSTOMER,DATA,CUSTDB))\n" +
    Continued("         SEGM  NAME=BORRLOAN,PARENT=CUSTOMER,", "SOURCE=((BORROW,DATA,CUSTDB),(LOANS,DATA,LOANDB))") +
    Continued("         SEGM  NAME=PAYMENT,PARENT=BORRLOAN,", "SOURCE=((PAYMENT,DATA,LOANDB))") +
    Continued("         SEGM  NAME=SCHEDULE,PARENT=BORRLOAN,", "SOURCE=((SCHEDULE,DATA,CUSTDB))") +
    "         DBDGEN\n"
    "         FINISH\n"
    "         END\n";
const std::string kLoanLog =
    "         DBD   NAME=LOANLOG,ACCESS=LOGICAL\n"
    "         DATASET LOGICAL\n"
    "         SEGM  NAME=LOANS,PARENT=0,SOURCE=((LOANS,DATA,LOANDB))\n" +
    Continued("         SEGM  NAME=LOANCUST,PARENT=LOANS,", "SOURCE=((CUST,DATA,LOANDB),(CUSTOMER,DATA,CUSTDB))") +
    "         DBDGEN\n"
    "         FINISH\n"
    "         END\n";
const char kLogicalPsb[] =
    "CUSTPCB  PCB   TYPE=DB,DBDNAME=CUSTLOG,PROCOPT=A,KEYLEN=12\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "         SENSEG NAME=BORRLOAN,PARENT=CUSTOMER\n"
    "         SENSEG NAME=PAYMENT,PARENT=BORRLOAN\n"
    "         SENSEG NAME=SCHEDULE,PARENT=BORRLOAN\n"
    "LOANPCB  PCB   TYPE=DB,DBDNAME=LOANLOG,PROCOPT=A,KEYLEN=8\n"
    "         SENSEG NAME=LOANS,PARENT=0\n"
    "         SENSEG NAME=LOANCUST,PARENT=LOANS\n"
    "         PSBGEN PSBNAME=LOGPSB,LANG=C\n"
    "         END\n";
const char kBorrowers[] =
    "IMSUNLOAD DBD=CUSTDB VERSION=1\n"
    "CUSTOMER \"C001Ann   \"\n"
    "  BORROW \"L001000500\"\n"
    "CUSTOMER \"C002Bob   \"\n"
    "END SEGMENTS=3\n";
const char kLoansPaid[] =
    "IMSUNLOAD DBD=LOANDB VERSION=1\n"
    "LOANS \"L001HOUSE   \"\n"
    "  PAYMENT \"P1000100\"\n"
    "LOANS \"L002CAR     \"\n"
    "END SEGMENTS=3\n";

class LogicalDbdTest : public LogicalTest {
 protected:
  void Logical(const std::string& loansRules, const std::string& borrowRules) {
    Databases(CustDbd(borrowRules, false, true), LoanDbd(loansRules, "V", borrowRules, true), true, kBorrowers, kLoansPaid);
    Store(kCustLog);
    Store(kLoanLog);
    Store(kLogicalPsb);
  }
};

TEST_F(LogicalDbdTest, ConcatenatedSegmentsJoinALogicalChildAndItsDestinationParent) {
  Logical("LLL", "LVV");
  // The scratch copy of a run killed before its end (its process gone) is removed by the next.
  struct ScratchHere {
    std::string was;
    bool had;
    explicit ScratchHere(const std::string& dir) : had(std::getenv("TMPDIR") != nullptr) {
      if (had) was = std::getenv("TMPDIR");
      setenv("TMPDIR", dir.c_str(), 1);
    }
    ~ScratchHere() { had ? setenv("TMPDIR", was.c_str(), 1) : unsetenv("TMPDIR"); }
  } scratchHere(temp.path());
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string left = temp.path() + "/imsview-" + std::to_string(child) + "-ABCDEF";
  ASSERT_EQ(mkdir(left.c_str(), 0700), 0);
  std::ofstream(left + "/CUSTLOG.imsdb") << "left behind";
  std::string error;
  ASSERT_TRUE(Start(&error, "LOGPSB")) << error;
  EXPECT_FALSE(std::filesystem::exists(left));
  Run({
      // From the physical parent: BORROW (the loan's key, the amount), then its LOANS; then
      // LOANS' own PAYMENT below the concatenated segment.
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)"}, "", "  ", "C001Ann   "},
      {0, "GN  ", {}, "", "  ", "L001000500L001HOUSE   "},
      {0, "GN  ", {}, "", "  ", "P1000100"},
      {0, "GN  ", {}, "", "GA", "C002Bob   "},
      {0, "GN  ", {}, "", "GB", ""},
      // A qualification on a field of the destination parent's half.
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN(AMOUNT   =000500)"}, "", "  ", "L001000500L001HOUSE   "},
      // From the logical parent: the virtual CUST (the customer's key, the amount) and the
      // CUSTOMER it leads to.
      {1, "GU  ", {"LOANS   (LOANNO   =L001)", "LOANCUST "}, "", "  ", "C001000500C001Ann   "},
      {1, "GU  ", {"LOANS   (LOANNO   =L002)", "LOANCUST "}, "", "GE", ""},
      // Replace rule L on LOANS: the intersection data changes, LOANS stays, the status blank.
      {0, "GHU ", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN "}, "", "  ", ""},
      {0, "REPL", {}, "L001000600L001MANSION ", "  ", ""},
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN "}, "", "  ", "L001000600L001HOUSE   "},
      // Insert rule L: a destination parent that exists is kept, one that does not is
      // inserted; the key in its half must be the one the LPCK names.
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORRLOAN "}, "L002000300L002TRUCK   ", "  ", ""},
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORRLOAN "}, "L003000100L003BOAT    ", "  ", ""},
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORRLOAN "}, "L004000100L005BIKE    ", "IX", ""},
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORRLOAN "}, "L002000300L002CAR     ", "II", ""},
      {1, "GU  ", {"LOANS   (LOANNO   =L002)", "LOANCUST "}, "", "  ", "C002000300C002Bob   "},
      // A dependent of the concatenated segment goes under its destination parent.
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN(LOANNO   =L001)", "PAYMENT  "}, "P2000200", "  ", ""},
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN(LOANNO   =L001)", "PAYMENT (PAYNO    =P2)"}, "", "  ", "P2000200"},
      // A dependent of its logical child goes under BORROW, and follows the loan's payments.
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN(LOANNO   =L001)", "SCHEDULE "}, "S10101", "  ", ""},
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN(LOANNO   =L001)", "PAYMENT (PAYNO    =P2)"}, "", "  ", ""},
      {0, "GN  ", {}, "", "GK", "S10101"},
      // A DLET of a concatenated segment deletes the logical child only.
      {0, "GHU ", {"CUSTOMER(CUSTNO   =C002)", "BORRLOAN(LOANNO   =L003)"}, "", "  ", "L003000100L003BOAT    "},
      {0, "DLET", {}, "", "  ", ""},
      // From the logical parent: ISRT puts the real BORROW under the customer; a DLET there
      // (delete rule V) takes it away on both paths.
      {1, "ISRT", {"LOANS   (LOANNO   =L003)", "LOANCUST "}, "C001000900C001Ann   ", "  ", ""},
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN(LOANNO   =L003)"}, "", "  ", "L003000900L003BOAT    "},
      {1, "GHU ", {"LOANS   (LOANNO   =L002)", "LOANCUST(CUSTNO   =C002)"}, "", "  ", ""},
      {1, "DLET", {}, "", "  ", ""},
  });
  const std::string stored = Stored();
  // Its own scratch copies went with the run's end.
  for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
    EXPECT_NE(entry.path().filename().string().rfind("imsview-", 0), 0u) << entry.path();
  EXPECT_EQ(stored,
            "IMSUNLOAD DBD=CUSTDB VERSION=1\n"
            "CUSTOMER \"C001Ann   \"\n"
            "  BORROW \"L001000600\"\n"
            "    SCHEDULE \"S10101\"\n"
            "  BORROW \"L003000900\"\n"
            "CUSTOMER \"C002Bob   \"\n"
            "END SEGMENTS=5\n"
            "IMSUNLOAD DBD=LOANDB VERSION=1\n"
            "LOANS \"L001HOUSE   \"\n"
            "  PAYMENT \"P1000100\"\n"
            "  PAYMENT \"P2000200\"\n"
            "LOANS \"L002CAR     \"\n"
            "LOANS \"L003BOAT    \"\n"
            "END SEGMENTS=5\n");
}

// IBM, "Insert rules summary" and "Replace rules summary": the destination parent's rule
// decides what a concatenated segment's REPL and ISRT do to it.
TEST_F(LogicalDbdTest, TheDestinationParentsRulesDecideWhatChangesWithIt) {
  struct Case {
    const char* rules;        // LOANS' insert, delete, replace rules
    const char* replaced;     // REPL of intersection data and LOANS' data
    const char* newParent;    // ISRT with a LOANS that is not there
    const char* stored;       // both databases afterwards
  } cases[] = {
      {"PPP", "RX", "IX",
       "IMSUNLOAD DBD=CUSTDB VERSION=1\nCUSTOMER \"C001Ann   \"\n  BORROW \"L001000500\"\nCUSTOMER \"C002Bob   \"\n"
       "  BORROW \"L002000300\"\nEND SEGMENTS=4\n"
       "IMSUNLOAD DBD=LOANDB VERSION=1\nLOANS \"L001HOUSE   \"\n  PAYMENT \"P1000100\"\nLOANS \"L002CAR     \"\n"
       "END SEGMENTS=3\n"},
      {"LLL", "  ", "  ",
       "IMSUNLOAD DBD=CUSTDB VERSION=1\nCUSTOMER \"C001Ann   \"\n  BORROW \"L001000600\"\nCUSTOMER \"C002Bob   \"\n"
       "  BORROW \"L002000300\"\n  BORROW \"L003000100\"\nEND SEGMENTS=5\n"
       "IMSUNLOAD DBD=LOANDB VERSION=1\nLOANS \"L001HOUSE   \"\n  PAYMENT \"P1000100\"\nLOANS \"L002CAR     \"\n"
       "LOANS \"L003BOAT    \"\nEND SEGMENTS=4\n"},
      {"VVV", "  ", "  ",
       "IMSUNLOAD DBD=CUSTDB VERSION=1\nCUSTOMER \"C001Ann   \"\n  BORROW \"L001000600\"\nCUSTOMER \"C002Bob   \"\n"
       "  BORROW \"L002000300\"\n  BORROW \"L003000100\"\nEND SEGMENTS=5\n"
       "IMSUNLOAD DBD=LOANDB VERSION=1\nLOANS \"L001MANSION \"\n  PAYMENT \"P1000100\"\nLOANS \"L002TRUCK   \"\n"
       "LOANS \"L003BOAT    \"\nEND SEGMENTS=4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    location = temp.Sub(std::string("rules") + c.rules);  // a location of its own for each case
    Logical(c.rules, "LLL");
    std::string error;
    ASSERT_TRUE(Start(&error, "LOGPSB")) << error;
    Run({
        {0, "GHU ", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN "}, "", "  ", ""},
        {0, "REPL", {}, "L001000600L001MANSION ", c.replaced, ""},
        // An existing LOANS with other data: kept under P and L, replaced under V.
        {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORRLOAN "}, "L002000300L002TRUCK   ", "  ", ""},
        {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORRLOAN "}, "L003000100L003BOAT    ", c.newParent, ""},
    });
    EXPECT_EQ(Stored(), c.stored);
  }
}

// IBM, DFS2430I: a concatenated segment whose second source is not its first's destination
// parent stops the run before it starts, naming the segment; nothing is changed.
TEST_F(LogicalDbdTest, AConcatenationThatIsNoRelationshipStopsTheRun) {
  Logical("LLL", "LLL");
  Store("         DBD   NAME=BADLOG,ACCESS=LOGICAL\n"
        "         DATASET LOGICAL\n"
        "         SEGM  NAME=CUSTOMER,PARENT=0,SOURCE=((CUSTOMER,DATA,CUSTDB))\n" +
        Continued("         SEGM  NAME=BORRCUST,PARENT=CUSTOMER,", "SOURCE=((BORROW,DATA,CUSTDB),(CUSTOMER,DATA,CUSTDB))") +
        "         DBDGEN\n"
        "         FINISH\n"
        "         END\n");
  Store("BADPCB   PCB   TYPE=DB,DBDNAME=BADLOG,PROCOPT=A,KEYLEN=8\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         SENSEG NAME=BORRCUST,PARENT=CUSTOMER\n"
        "         PSBGEN PSBNAME=BADPSB,LANG=C\n"
        "         END\n");
  std::string error;
  EXPECT_FALSE(Start(&error, "BADPSB"));
  EXPECT_NE(error.find("DBD BADLOG, segment BORRCUST: CUSTOMER (DBD CUSTDB) is not the destination parent of BORROW"),
            std::string::npos)
      << error;
  session.reset();
  auto db = imsrt::db::Database::Open(location, cust, imsrt::db::Database::Mode::Read, &error);
  ASSERT_TRUE(db) << error;
  EXPECT_EQ(UnloadText(*db), kBorrowers);
}

// SOURCE= KEY: the destination parent's half shows only its key (blanks around it), and a REPL
// leaves that half as it is.
TEST_F(LogicalDbdTest, AKeySensitiveHalfShowsOnlyItsKey) {
  Logical("LLL", "LLL");
  Store("         DBD   NAME=KEYLOG,ACCESS=LOGICAL\n"
        "         DATASET LOGICAL\n"
        "         SEGM  NAME=CUSTOMER,PARENT=0,SOURCE=((CUSTOMER,DATA,CUSTDB))\n" +
        Continued("         SEGM  NAME=BORRLOAN,PARENT=CUSTOMER,", "SOURCE=((BORROW,DATA,CUSTDB),(LOANS,KEY,LOANDB))") +
        "         DBDGEN\n"
        "         FINISH\n"
        "         END\n");
  Store("KEYPCB   PCB   TYPE=DB,DBDNAME=KEYLOG,PROCOPT=A,KEYLEN=8\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         SENSEG NAME=BORRLOAN,PARENT=CUSTOMER\n"
        "         PSBGEN PSBNAME=KEYPSB,LANG=C\n"
        "         END\n");
  std::string error;
  ASSERT_TRUE(Start(&error, "KEYPSB")) << error;
  Run({
      {0, "GHU ", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN "}, "", "  ", "L001000500L001        "},
      {0, "REPL", {}, "L001000700L001MANSION ", "  ", ""},
      {0, "GU  ", {"CUSTOMER(CUSTNO   =C001)", "BORRLOAN "}, "", "  ", "L001000700L001        "},
  });
  const std::string stored = Stored();
  EXPECT_NE(stored.find("  BORROW \"L001000700\"\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("LOANS \"L001HOUSE   \"\n"), std::string::npos) << stored;
}

// A destination parent inserted through a logical DBD gets its secondary index entry, as one
// inserted on its physical path does: the utility's CHECK finds the index in step.
TEST_F(LogicalDbdTest, ChangesThroughALogicalDbdKeepTheSecondaryIndexesInStep) {
  std::string loans = LoanDbd("LLL", "V", "LLL", true);
  loans.replace(loans.find("         LCHILD NAME=(BORROW"), 0,
                "         FIELD NAME=WHAT,BYTES=8,START=5,TYPE=C\n"
                "         LCHILD NAME=(WHATIXS,LOANWIX),PTR=INDX\n"
                "         XDFLD NAME=XWHAT,SRCH=WHAT\n");
  Store("         DBD   NAME=LOANWIX,ACCESS=(INDEX,VSAM)\n"
        "         SEGM  NAME=WHATIXS,PARENT=0,BYTES=8\n"
        "         FIELD NAME=(WHATKEY,SEQ,U),BYTES=8,START=1,TYPE=C\n"
        "         LCHILD NAME=(LOANS,LOANDB),INDEX=XWHAT\n"
        "         DBDGEN\n         FINISH\n         END\n");
  Databases(CustDbd("LLL", false, true), loans, false, kBorrowers);
  Store(kCustLog);
  Store(kLoanLog);
  Store(kLogicalPsb);
  auto utility = [&](const std::string& args) {
    const std::string out = temp.path() + "/utility.txt";
    const int rc = std::system((std::string(IMSUTILCMD) + " " + args + " > " + out + " 2>&1").c_str());
    return std::make_pair(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, Slurp(out));
  };
  std::ofstream(temp.path() + "/loans.unl") << kLoansPaid;
  ASSERT_EQ(utility("ZEROLOAD LOANDB REPLACE").first, 0);
  ASSERT_EQ(utility("LOAD LOANDB " + temp.path() + "/loans.unl").first, 0);
  std::string error;
  ASSERT_TRUE(Start(&error, "LOGPSB")) << error;
  Run({
      {0, "ISRT", {"CUSTOMER(CUSTNO   =C002)", "BORRLOAN "}, "L003000100L003BOAT    ", "  ", ""},
  });
  ASSERT_TRUE(session->Finish(&error)) << error;
  session.reset();
  const auto check = utility("CHECK LOANDB");
  EXPECT_EQ(check.first, 0) << check.second;
  EXPECT_EQ(check.second.find("out of step"), std::string::npos) << check.second;
}

// A COBOL program compiled with cobc and run by imsrun over the logical databases.
TEST_F(LogicalDbdTest, ACobolProgramWalksAndChangesTheLogicalDatabases) {
  if (std::string(COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
  Databases(CustDbd("LLL", false, true), LoanDbd("PLL", "V", "LLL", true), true, kBorrowers, kLoansPaid);
  Store(kCustLog);
  Store(kLoanLog);
  std::string psb = kLogicalPsb;
  psb.replace(psb.find("PSBNAME=LOGPSB,LANG=C"), 21, "PSBNAME=LOGCOB,LANG=COBOL");
  Store(psb);
  const std::string module = temp.path() + "/LOGLOAN.so", out = temp.path() + "/run.txt";
  ASSERT_EQ(std::system((std::string(COBC) + " -m -o " + module + " " + PROGRAMS + "/LOGLOAN.cbl > " + out + " 2>&1").c_str()), 0)
      << Slurp(out);
  const int rc = std::system((std::string(IMSRUN) + " --psb LOGCOB " + module + " > " + out + " 2>&1").c_str());
  const std::string text = Slurp(out);
  EXPECT_EQ(rc, 0) << text;
  std::size_t at = 0;
  for (const char* line : {"WALK    CUSTOMER C001Ann   ", "WALK    BORRLOAN L001000500L001HOUSE   ",
                           "WALK    PAYMENT  P1000100", "WALK GA CUSTOMER C002Bob   ", "END GB 04", "REPL   \n",
                           "NOW    L001000750L001HOUSE    C001L001", "ISRT IX\n", "LEND   \n",
                           "BOB    L002000300L002CAR     "}) {
    const std::size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  std::string error;
  auto db = imsrt::db::Database::Open(location, cust, imsrt::db::Database::Mode::Read, &error);
  ASSERT_TRUE(db) << error;
  EXPECT_EQ(UnloadText(*db),
            "IMSUNLOAD DBD=CUSTDB VERSION=1\n"
            "CUSTOMER \"C001Ann   \"\n"
            "  BORROW \"L001000750\"\n"
            "CUSTOMER \"C002Bob   \"\n"
            "  BORROW \"L002000300\"\n"
            "END SEGMENTS=4\n");
}

}  // namespace
}  // namespace dbtest
