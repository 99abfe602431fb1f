// calls_test.cpp - the DL/I calls on database PCBs, made as a program makes them: each step
// a call, the status, level, segment name, key feedback and I/O area it must give.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "db_fixture.h"
#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/pcb_layout.h"

namespace dbtest {
namespace {

using imsrt::dli::DliSession;

// SHOPPCB sees CUSTOMER, ORDER and ITEM with every option and path calls; READPCB only reads
// CUSTOMER and NOTE; TWINPCB reads CUSTOMER and both of its dependents, ORDER and NOTE.
const char kPsb[] =
    "SHOPPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=AP,KEYLEN=9\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
    "         SENSEG NAME=ITEM,PARENT=ORDER\n"
    "READPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=G,KEYLEN=4\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "         SENSEG NAME=NOTE,PARENT=CUSTOMER\n"
    "TWINPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=G,KEYLEN=7\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
    "         SENSEG NAME=NOTE,PARENT=CUSTOMER\n"
    "         PSBGEN PSBNAME=TESTPSB,LANG=C\n"
    "         END\n";

const char kData[] =
    "IMSUNLOAD DBD=SHOPDB VERSION=1\n"
    "CUSTOMER \"C001Alice   \"\n"
    "  ORDER \"O01abc\"\n"
    "    ITEM \"\\x00\\x05I1x\"\n"
    "    ITEM \"\\x00\\x06I1yy\"\n"
    "    ITEM \"\\x00\\x05I2z\"\n"
    "  ORDER \"O02def\"\n"
    "  NOTE \"n1  \"\n"
    "CUSTOMER \"C002Bob     \"\n"
    "  ORDER \"O01ghi\"\n"
    "CUSTOMER \"C003Carol   \"\n"
    "END SEGMENTS=10\n";

struct Step {
  const char* function;
  int pcb;                      // 0 SHOPPCB, 1 READPCB, 2 TWINPCB
  std::vector<std::string> ssas;
  std::string status;
  std::string level = "", segment = "", keyFeedback = "", data = "";  // "" not looked at
  std::string io = "";          // the I/O area given (ISRT, REPL)
};

class CallsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto dbd = Generate(kShopDbd);
    Store(kPsb);
    LoadForPrograms(dbd, kData);
    Begin();
  }
  void Begin() {
    session = std::make_unique<DliSession>();
    abends.clear();
    session->onAbend = [this](const std::string& reason) { abends.push_back(reason); };
    imsrt::dli::RunOptions options;
    options.psb = "TESTPSB";
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(session->Start(options, &error, &warnings)) << error;
    ASSERT_EQ(session->ProgramPcbs().size(), 3u);
  }
  // A new session of PSB `psb` in `mode`, in place of the one the test has.
  void Start(const std::string& psb, imsrt::dli::RunMode mode = imsrt::dli::RunMode::Batch) {
    session = std::make_unique<DliSession>();
    imsrt::dli::RunOptions options;
    options.psb = psb;
    options.mode = mode;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(session->Start(options, &error, &warnings)) << error;
  }
  static std::string Field(const unsigned char* pcb, std::size_t at, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(pcb + at), width);
  }
  void Run(const std::vector<Step>& steps) {
    int n = 0;
    for (const Step& s : steps) {
      ++n;
      unsigned char* pcb = session->ProgramPcbs()[static_cast<std::size_t>(s.pcb)];
      std::string io = s.io;
      io.resize(200, '\0');
      std::vector<const unsigned char*> ssas;
      for (const std::string& text : s.ssas) ssas.push_back(reinterpret_cast<const unsigned char*>(text.c_str()));
      const std::string status = session->Call(reinterpret_cast<const unsigned char*>(s.function), pcb, io.data(), ssas);
      const std::string where = "step " + std::to_string(n) + ": " + s.function + (s.ssas.empty() ? "" : " " + s.ssas[0]);
      EXPECT_EQ(status, s.status) << where;
      EXPECT_EQ(Field(pcb, imsrt::dli::pcb::kStatus, 2), s.status) << where;
      if (!s.level.empty()) {
        EXPECT_EQ(Field(pcb, 8, 2), s.level) << where;
      }
      if (!s.segment.empty()) {
        std::string name = s.segment;
        name.resize(8, ' ');
        EXPECT_EQ(Field(pcb, 20, 8), name) << where;
      }
      if (!s.keyFeedback.empty()) {
        EXPECT_EQ(imsrt::dli::pcb::Fullword(pcb + 28), s.keyFeedback.size()) << where;
        EXPECT_EQ(Field(pcb, 36, s.keyFeedback.size()), s.keyFeedback) << where;
      }
      if (!s.data.empty()) {
        EXPECT_EQ(io.substr(0, s.data.size()), s.data) << where;
      }
    }
  }
  std::unique_ptr<DliSession> session;
  std::vector<std::string> abends;
};

const std::string kC001 = "CUSTOMER(CUSTNO   =C001)";

TEST_F(CallsTest, RetrievalWalksTheHierarchyWithItsStatuses) {
  unsigned char* shop = session->ProgramPcbs()[0];
  EXPECT_EQ(Field(shop, 0, 8), "SHOPDB  ");
  EXPECT_EQ(Field(shop, 12, 4), "AP  ");
  EXPECT_EQ(imsrt::dli::pcb::Fullword(shop + 32), 3u) << "three sensitive segments";
  Run({
      {"GNP ", 0, {}, "GP"},  // no parentage yet
      {"GU  ", 0, {kC001}, "  ", "01", "CUSTOMER", "C001", "C001Alice   "},
      {"GN  ", 0, {}, "  ", "02", "ORDER", "C001O01", "O01abc"},
      {"GN  ", 0, {}, "  ", "03", "ITEM", "C001O01I1", std::string("\0\5I1x", 5)},
      {"GN  ", 0, {}, "  ", "03", "ITEM", "C001O01I1", std::string("\0\6I1yy", 6)},
      {"GN  ", 0, {}, "  ", "03", "ITEM", "C001O01I2"},
      {"GN  ", 0, {}, "GA", "02", "ORDER", "C001O02", "O02def"},
      // NOTE is not sensitive: the next one is the next customer, a level higher.
      {"GN  ", 0, {}, "GA", "01", "CUSTOMER", "C002", "C002Bob     "},
      {"GN  ", 0, {}, "  ", "02", "ORDER", "C002O01"},
      {"GN  ", 0, {}, "GA", "01", "CUSTOMER", "C003"},
      {"GN  ", 0, {}, "GB", "00"},
      {"GN  ", 0, {}, "  ", "01", "CUSTOMER", "C001"},  // after the end, from the start
      // Under a parent: GNP stays among its dependents.
      {"GU  ", 0, {kC001}, "  "},
      {"GNP ", 0, {}, "  ", "02", "ORDER", "C001O01"},
      {"GNP ", 0, {"ITEM     "}, "  ", "03", "ITEM", "C001O01I1"},
      {"GNP ", 0, {"ORDER    "}, "  ", "02", "ORDER", "C001O02"},
      {"GNP ", 0, {}, "GE"},
      // READPCB sees NOTE but not ORDER.
      {"GU  ", 1, {"CUSTOMER(CUSTNO   =C001)"}, "  ", "01", "CUSTOMER", "C001"},
      {"GN  ", 1, {}, "  ", "02", "NOTE", "C001", "n1  "},
      {"GN  ", 1, {}, "GA", "01", "CUSTOMER", "C002"},
      {"GN  ", 1, {}, "  ", "01", "CUSTOMER", "C003"},
      {"GU  ", 1, {"ORDER    "}, "AC"},
      // Another segment type at the same level: GK, for GN and for GNP.
      {"GU  ", 2, {kC001}, "  ", "01", "CUSTOMER", "C001"},
      {"GN  ", 2, {}, "  ", "02", "ORDER", "C001O01"},
      {"GN  ", 2, {}, "  ", "02", "ORDER", "C001O02"},
      {"GN  ", 2, {}, "GK", "02", "NOTE", "C001", "n1  "},
      {"GN  ", 2, {}, "GA", "01", "CUSTOMER", "C002"},
      {"GU  ", 2, {kC001}, "  "},
      {"GNP ", 2, {}, "  ", "02", "ORDER", "C001O01"},
      {"GNP ", 2, {}, "  ", "02", "ORDER", "C001O02"},
      {"GNP ", 2, {}, "GK", "02", "NOTE", "C001"},
      {"GNP ", 2, {}, "GE"},
  });
}

TEST_F(CallsTest, QualificationsAndCommandCodesFindTheirSegment) {
  Run({
      // Only the lowest SSA: the first path that has it.
      {"GU  ", 0, {"ITEM    (ITEMNO   =I2)"}, "  ", "03", "ITEM", "C001O01I2"},
      // A search field, not the key.
      {"GU  ", 0, {"CUSTOMER(CUSTNAME =Bob     )"}, "  ", "01", "CUSTOMER", "C002"},
      {"GU  ", 0, {"CUSTOMER(CUSTNO   >C001*CUSTNAME =Carol   )"}, "  ", "01", "CUSTOMER", "C003"},
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C009+CUSTNO   =C002)"}, "  ", "01", "CUSTOMER", "C002"},
      // Not found: the feedback names the deepest level that was satisfied.
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C009)"}, "GE", "00"},
      {"GU  ", 0, {kC001, "ORDER   (ORDERNO  =O09)"}, "GE", "01", "CUSTOMER", "C001"},
      // A qualified GN goes forward from the position, over parents.
      {"GU  ", 0, {kC001}, "  "},
      {"GN  ", 0, {"ORDER   (ORDERNO  =O01)"}, "  ", "02", "ORDER", "C001O01", "O01abc"},
      {"GN  ", 0, {"ORDER   (ORDERNO  =O01)"}, "  ", "02", "ORDER", "C002O01", "O01ghi"},
      {"GN  ", 0, {"ORDER   (ORDERNO  =O01)"}, "GB"},
      // D: the path into the I/O area; L: the last twin; F: back to the first; U: stay under
      // the parent; C: by concatenated key.
      {"GU  ", 0, {"CUSTOMER*D(CUSTNO   =C001)", "ORDER   *L "}, "  ", "02", "ORDER", "C001O02", "C001Alice   O02def"},
      {"GN  ", 0, {"CUSTOMER*U ", "ORDER   *F "}, "  ", "02", "ORDER", "C001O01"},
      {"GN  ", 0, {"CUSTOMER*U ", "ORDER    "}, "  ", "02", "ORDER", "C001O02"},
      {"GN  ", 0, {"CUSTOMER*U ", "ORDER    "}, "GE"},
      {"GU  ", 0, {"ORDER   *C(C002O01)"}, "  ", "02", "ORDER", "C002O01", "O01ghi"},
      // P: parentage at the customer, so GNP goes on below it past the order.
      {"GU  ", 0, {"CUSTOMER*P(CUSTNO   =C001)", "ORDER   (ORDERNO  =O02)"}, "  ", "02", "ORDER"},
      {"GNP ", 0, {}, "GE"},
      {"GU  ", 0, {"CUSTOMER*P(CUSTNO   =C001)", "ORDER   (ORDERNO  =O01)"}, "  "},
      {"GNP ", 0, {}, "  ", "03", "ITEM", "C001O01I1"},
      // Bad SSAs; a path call on a PCB without P.
      {"GU  ", 0, {"CUSTOMER(NOSUCH   =C001)"}, "AK"},
      {"GU  ", 0, {"CUSTOMER(CUSTNO  ~=C001)"}, "AJ"},
      {"GU  ", 0, {"ORDER    ", "CUSTOMER "}, "AC"},
      {"GU  ", 1, {"CUSTOMER*D "}, "AM"},
      {"XXXX", 0, {}, "AD"},
  });
}

TEST_F(CallsTest, UpdatesKeepTheirRules) {
  Run({
      // ISRT: a root, a dependent under a qualified parent, and the refusals.
      {"ISRT", 0, {"CUSTOMER "}, "  ", "01", "CUSTOMER", "C004", "", "C004Dora    "},
      {"ISRT", 0, {"CUSTOMER "}, "II", "", "", "", "", "C004Dora    "},
      {"ISRT", 0, {"CUSTOMER(CUSTNO   =C004)", "ORDER    "}, "  ", "02", "ORDER", "C004O01", "", "O01new"},
      {"ISRT", 0, {"ORDER    "}, "  ", "02", "ORDER", "C004O02", "", "O02two"},  // under the current parent
      {"ISRT", 0, {"CUSTOMER(CUSTNO   =C009)", "ORDER    "}, "GE", "", "", "", "", "O01new"},
      {"ISRT", 0, {"CUSTOMER(CUSTNO   =C005)"}, "AJ", "", "", "", "", "C005Eve     "},
      {"ISRT", 0, {}, "AH", "", "", "", "", "C005Eve     "},
      {"ISRT", 0, {kC001, "ORDER   (ORDERNO  =O01)", "ITEM     "}, "V1", "", "", "", "", std::string("\0\x20I9", 4)},
      {"ISRT", 1, {"CUSTOMER "}, "AM", "", "", "", "", "C005Eve     "},
      // REPL after a get hold only, and never of the key.
      {"REPL", 0, {}, "DJ", "", "", "", "", "C002Robert  "},
      {"GHU ", 0, {"CUSTOMER(CUSTNO   =C002)"}, "  "},
      {"REPL", 0, {}, "  ", "", "", "", "", "C002Robert  "},
      {"REPL", 0, {}, "DJ", "", "", "", "", "C002Robby   "},  // the hold went with the first REPL
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C002)"}, "  ", "", "", "", "C002Robert  "},
      {"GHU ", 0, {"CUSTOMER(CUSTNO   =C002)"}, "  "},
      {"REPL", 0, {}, "DA", "", "", "", "", "C00XRobert  "},
      {"GHU ", 1, {"CUSTOMER(CUSTNO   =C002)"}, "  "},
      {"REPL", 1, {}, "AM", "", "", "", "", "C002Bobby   "},
      // DLET takes the segment with all its dependents, those the PCB does not see as well.
      {"GHU ", 0, {kC001}, "  "},
      {"DLET", 0, {}, "  ", "", "", "", "", "C001Alice   "},
      {"GU  ", 0, {kC001}, "GE"},
      {"GU  ", 0, {"ITEM     "}, "GE"},
      {"GU  ", 1, {"NOTE     "}, "GE"},
      {"DLET", 0, {}, "DJ", "", "", "", "", "C001Alice   "},
  });
}

// V keeps the position at its level and above: GN goes no further than the current ORDER.
// A path REPL replaces every segment its get hold returned, but those whose SSA has N.
TEST_F(CallsTest, CommandCodesVAndNKeepTheirLevel) {
  const std::string path = "C001Alice   O01abc";
  Run({
      {"GU  ", 0, {kC001, "ORDER   (ORDERNO  =O01)"}, "  ", "02", "ORDER", "C001O01"},
      {"GN  ", 0, {"ORDER   *V ", "ITEM     "}, "  ", "03", "ITEM", "C001O01I1", std::string("\0\5I1x", 5)},
      {"GN  ", 0, {"ORDER   *V ", "ITEM     "}, "  ", "03", "ITEM", "C001O01I1"},
      {"GN  ", 0, {"ORDER   *V ", "ITEM     "}, "  ", "03", "ITEM", "C001O01I2"},
      {"GN  ", 0, {"ORDER   *V ", "ITEM     "}, "GE"},
      {"GHU ", 0, {"CUSTOMER*D(CUSTNO   =C001)", "ORDER   (ORDERNO  =O01)"}, "  ", "02", "ORDER", "C001O01", path},
      {"REPL", 0, {"CUSTOMER*N ", "ORDER    "}, "  ", "", "", "", "", "C001Zed     O01xyz"},
      {"GU  ", 0, {kC001}, "  ", "", "", "", "C001Alice   "},
      {"GU  ", 0, {kC001, "ORDER   (ORDERNO  =O01)"}, "  ", "", "", "", "O01xyz"},
  });
}

// A batch program gets the I/O PCB, first, only when its PSB says CMPAT=YES; CHKP on it is a
// commit point that keeps what came before.
TEST_F(CallsTest, BatchWithCmpatGetsTheIoPcbFirst) {
  Store("         PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=A,KEYLEN=4\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         PSBGEN PSBNAME=CMPATPSB,LANG=C,CMPAT=YES\n"
        "         END\n");
  session = std::make_unique<DliSession>();
  imsrt::dli::RunOptions options;
  options.psb = "CMPATPSB";
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(session->Start(options, &error, &warnings)) << error;
  ASSERT_EQ(session->ProgramPcbs().size(), 2u);
  unsigned char* ioPcb = session->ProgramPcbs()[0];
  unsigned char* db = session->ProgramPcbs()[1];
  EXPECT_EQ(Field(db, 0, 8), "SHOPDB  ");
  std::string customer = "C007Gil     ";
  const auto* cust = reinterpret_cast<const unsigned char*>("CUSTOMER ");
  EXPECT_EQ(session->Call(reinterpret_cast<const unsigned char*>("ISRT"), db, customer.data(), {cust}), "  ");
  std::string id = "CHKP0001";
  EXPECT_EQ(session->Call(reinterpret_cast<const unsigned char*>("CHKP"), ioPcb, id.data(), {}), "  ");
  session->RollBack();
  std::string io(200, '\0');
  const auto* c007 = reinterpret_cast<const unsigned char*>("CUSTOMER(CUSTNO   =C007)");
  EXPECT_EQ(session->Call(reinterpret_cast<const unsigned char*>("GU  "), db, io.data(), {c007}), "  ")
      << "the insert was committed at the CHKP";
}

TEST_F(CallsTest, ARollBackGoesBackToTheLastCommitPoint) {
  Run({{"ISRT", 0, {"CUSTOMER "}, "  ", "", "", "", "", "C004Dora    "}});
  session->RollBack();
  Run({{"GU  ", 0, {"CUSTOMER(CUSTNO   =C004)"}, "GE"},
       {"ISRT", 0, {"CUSTOMER "}, "  ", "", "", "", "", "C005Eve     "}});
  std::string error;
  ASSERT_TRUE(session->CommitPoint(&error)) << error;
  Run({{"ISRT", 0, {"CUSTOMER "}, "  ", "", "", "", "", "C006Fay     "}});
  session->RollBack();
  Run({{"GU  ", 0, {"CUSTOMER(CUSTNO   =C005)"}, "  "}, {"GU  ", 0, {"CUSTOMER(CUSTNO   =C006)"}, "GE"}});
  // An address the program was not given is no PCB: the run ends.
  unsigned char stranger[64] = {};
  EXPECT_EQ(session->Call(reinterpret_cast<const unsigned char*>("GU  "), stranger, stranger, {}), "AD");
  ASSERT_EQ(abends.size(), 1u);
  EXPECT_NE(abends[0].find("U0476"), std::string::npos) << abends[0];
  EXPECT_EQ(stranger[10], 0) << "nothing is written where the program did not point to a PCB";
}

// A roll back cancels what the PCB stands on: GN starts at the first root again, GNP has no
// parentage, and a hold taken before it is gone.
TEST_F(CallsTest, ARollBackCancelsPositionParentageAndHold) {
  Run({{"GU  ", 0, {"CUSTOMER(CUSTNO   =C002)"}, "  "}, {"GHN ", 0, {}, "  ", "02", "ORDER", "C002O01"}});
  session->RollBack();
  Run({{"REPL", 0, {}, "DJ", "", "", "", "", "O01new"},
       {"GNP ", 0, {}, "GP"},
       {"GN  ", 0, {}, "  ", "01", "CUSTOMER", "C001"}});
}

// A program calls again with the SSA it changed in place: each call reads what is there now.
TEST_F(CallsTest, AnSsaChangedBetweenCallsIsTheOneTheCallUses) {
  unsigned char* shop = session->ProgramPcbs()[0];
  std::string ssa = "CUSTOMER(CUSTNO   =C002)";
  std::string io(200, '\0');
  const auto* gu = reinterpret_cast<const unsigned char*>("GU  ");
  const auto* address = reinterpret_cast<const unsigned char*>(ssa.data());
  ASSERT_EQ(session->Call(gu, shop, io.data(), {address}), "  ");
  EXPECT_EQ(io.substr(0, 12), "C002Bob     ");
  ssa.replace(19, 4, "C003");
  ASSERT_EQ(session->Call(gu, shop, io.data(), {address}), "  ");
  EXPECT_EQ(io.substr(0, 12), "C003Carol   ");
  ssa.replace(8, 1, " ");  // now unqualified: the first root
  ASSERT_EQ(session->Call(gu, shop, io.data(), {address}), "  ");
  EXPECT_EQ(io.substr(0, 12), "C001Alice   ");
}

// A PSB whose first PCB may update but has no P (path calls), and whose second reads
// CUSTOMER only (G) but may replace ORDER (A).
const char kUpdatePsb[] =
    "         PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=A,KEYLEN=9\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
    "         SENSEG NAME=ITEM,PARENT=ORDER\n"
    "         PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=AP,KEYLEN=7\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0,PROCOPT=G\n"
    "         SENSEG NAME=ORDER,PARENT=CUSTOMER,PROCOPT=A\n"
    "         PSBGEN PSBNAME=UPDPSB,LANG=C\n"
    "         END\n";

// IBM, ISRT call and D command code: the SSA with D names the first segment to insert, every
// SSA after it one more below it, their data one after the other in the I/O area; position
// ends on the lowest. IBM, AM: a batch program needs no P for it, a BMP does.
TEST_F(CallsTest, APathInsertWritesEverySegmentFromTheOneWithD) {
  const std::string item = std::string("\0\5I7x", 5);
  Run({
      {"ISRT", 0, {"CUSTOMER*D ", "ORDER    ", "ITEM     "}, "  ", "03", "ITEM", "C004O01I7", "", "C004Dora    O01new" + item},
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C004)"}, "  ", "01", "CUSTOMER", "C004", "C004Dora    "},
      {"GN  ", 0, {}, "  ", "02", "ORDER", "C004O01", "O01new"},
      {"GN  ", 0, {}, "  ", "03", "ITEM", "C004O01I7", item},
      // Under a parent the SSAs find, and position after the lowest.
      {"ISRT", 0, {kC001, "ORDER   *D ", "ITEM     "}, "  ", "03", "ITEM", "C001O05I8", "", "O05pth" + std::string("\0\5I8y", 5)},
      {"GN  ", 0, {}, "GA", "01", "CUSTOMER", "C002"},
      // The top segment exists: nothing is written.
      {"ISRT", 0, {"CUSTOMER*D ", "ORDER    "}, "II", "", "", "", "", "C002Bob     O07dup"},
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C002)", "ORDER   (ORDERNO  =O07)"}, "GE"},
      // A bad lower segment (a qualified SSA, a wrong length, a level left out): none is written.
      {"ISRT", 0, {"CUSTOMER*D ", "ORDER   (ORDERNO  =O01)"}, "AJ", "", "", "", "", "C005Eve     O01eve"},
      {"ISRT", 0, {"CUSTOMER*D ", "ORDER    ", "ITEM     "}, "V1", "", "", "", "", "C005Eve     O01eve" + std::string("\0\x40", 2)},
      {"ISRT", 0, {"CUSTOMER*D ", "ITEM     "}, "AJ", "", "", "", "", "C005Eve     " + item},
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C005)"}, "GE"},
  });
  Store(kUpdatePsb);
  for (auto mode : {imsrt::dli::RunMode::Batch, imsrt::dli::RunMode::Bmp}) {
    Start("UPDPSB", mode);
    const int pcb = mode == imsrt::dli::RunMode::Batch ? 0 : 1;  // after the I/O PCB in a BMP
    Run({{"ISRT", pcb, {"CUSTOMER*D ", "ORDER    "}, mode == imsrt::dli::RunMode::Batch ? "  " : "AM", "", "", "", "",
          "C006Fay     O01fay"}});
    session->RollBack();
  }
}

// IBM, REPL and DLET calls, DJ and AM: a DLET may follow a REPL on the same hold, a second
// REPL may not; a path REPL answers AM only for a segment the PCB may not replace whose data
// was changed.
TEST_F(CallsTest, HoldsServeOneReplaceAndADeleteAfterIt) {
  Run({
      {"GHU ", 0, {"CUSTOMER(CUSTNO   =C002)"}, "  "},
      {"REPL", 0, {}, "  ", "", "", "", "", "C002Robert  "},
      {"DLET", 0, {}, "  ", "", "", "", "", "C002Robert  "},
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C002)"}, "GE"},
      {"GHU ", 0, {"CUSTOMER(CUSTNO   =C003)"}, "  "},
      {"GN  ", 0, {}, "GB"},
      {"DLET", 0, {}, "DJ", "", "", "", "", "C003Carol   "},  // another call came between
  });
  Store(kUpdatePsb);
  Start("UPDPSB");
  const std::string path = "C001Alice   O01abc";
  Run({
      {"GHU ", 1, {"CUSTOMER*D(CUSTNO   =C001)", "ORDER   (ORDERNO  =O01)"}, "  ", "02", "ORDER", "C001O01", path},
      {"REPL", 1, {}, "  ", "", "", "", "", "C001Alice   O01xyz"},  // CUSTOMER unchanged
      {"GHU ", 1, {"CUSTOMER*D(CUSTNO   =C001)", "ORDER   (ORDERNO  =O01)"}, "  ", "", "", "", "C001Alice   O01xyz"},
      {"REPL", 1, {}, "AM", "", "", "", "", "C001Zed     O01zzz"},  // CUSTOMER changed, not R
      {"GU  ", 1, {kC001, "ORDER   (ORDERNO  =O01)"}, "  ", "", "", "", "O01xyz"},
  });
}

// IBM, "Current position after successful calls" and "after unsuccessful calls", GB and GE.
TEST_F(CallsTest, PositionAfterSuccessfulAndUnsuccessfulCalls) {
  const std::string item = "ITEM    (ITEMNO   =I5)";
  Run({
      // A GU leaves out levels it is positioned on: they stay; C names every level itself.
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C002)"}, "  "},
      {"GU  ", 0, {"ORDER   (ORDERNO  =O01)"}, "  ", "02", "ORDER", "C002O01", "O01ghi"},
      {"GU  ", 0, {"ITEM    (ITEMNO   =I1)"}, "GE", "02", "ORDER", "C002O01"},
      {"GU  ", 0, {"ORDER   *C(C001O02)"}, "  ", "02", "ORDER", "C001O02"},
      // GE: the levels satisfied are the feedback, and a GN goes on after where the search
      // stopped (past the ITEMs of O01, so the next ORDER, not a segment before).
      {"GU  ", 0, {kC001, "ORDER   (ORDERNO  =O01)", item}, "GE", "02", "ORDER", "C001O01"},
      {"GN  ", 0, {}, "  ", "02", "ORDER", "C001O02"},
      // GB for a GN without a maximum key on the root, and then from the start; GE with one.
      {"GN  ", 0, {"CUSTOMER(CUSTNO   >C002)"}, "  ", "01", "CUSTOMER", "C003"},
      {"GN  ", 0, {"CUSTOMER(CUSTNO   >C002)"}, "GB", "00"},
      {"GNP ", 0, {}, "GP"},  // GB ended the parentage
      {"GN  ", 0, {}, "  ", "01", "CUSTOMER", "C001"},
      {"GN  ", 0, {"CUSTOMER(CUSTNO   =C001)"}, "GE", "00"},
      {"GN  ", 0, {"CUSTOMER(CUSTNO  <=C002)"}, "  ", "01", "CUSTOMER", "C002"},
      {"GN  ", 0, {"CUSTOMER(CUSTNO  <=C002)"}, "GE", "00"},
      // An unsuccessful GU ends the parentage...
      {"GU  ", 0, {kC001}, "  "},
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C009)"}, "GE"},
      {"GNP ", 0, {}, "GP"},
      // ... unless the level with P was satisfied.
      {"GU  ", 2, {"CUSTOMER*P(CUSTNO   =C001)", "ORDER   (ORDERNO  =O09)"}, "GE", "01", "CUSTOMER", "C001"},
      {"GNP ", 2, {}, "  ", "02", "NOTE", "C001"},
      // A failed GNP keeps the parentage and stands after the parent's last dependent.
      {"GU  ", 2, {kC001}, "  "},
      {"GNP ", 2, {"ORDER   (ORDERNO  =O09)"}, "GE"},
      {"GNP ", 2, {}, "GE"},
      {"GN  ", 2, {}, "  ", "01", "CUSTOMER", "C002"},
      // ISRT moves the position but not the parentage.
      {"GU  ", 0, {kC001, "ORDER   (ORDERNO  =O01)"}, "  "},
      {"ISRT", 0, {"CUSTOMER "}, "  ", "01", "CUSTOMER", "C004", "", "C004Dora    "},
      {"GNP ", 0, {}, "  ", "03", "ITEM", "C001O01I1"},
      // After AC nothing moved.
      {"GU  ", 0, {"CUSTOMER(CUSTNO   =C002)"}, "  "},
      {"GN  ", 0, {"ORDER    ", "CUSTOMER "}, "AC"},
      {"GN  ", 0, {}, "  ", "02", "ORDER", "C002O01"},
  });
  // Key feedback past its length keeps what it held.
  Run({{"GU  ", 0, {kC001, "ORDER   (ORDERNO  =O01)", "ITEM     "}, "  ", "03", "ITEM", "C001O01I1"},
       {"GU  ", 0, {"CUSTOMER(CUSTNO   =C002)"}, "  ", "01", "CUSTOMER", "C002"}});
  EXPECT_EQ(Field(session->ProgramPcbs()[0], 36, 9), "C002O01I1");
  // An ISRT that names only a dependent needs a position.
  Begin();
  Run({{"ISRT", 0, {"ORDER    "}, "GE", "", "", "", "", "O09new"}});
}

// IBM, CHKP, SYNC and ROLB: a commit point cancels position and hold.
TEST_F(CallsTest, ACommitPointCancelsPositionAndHold) {
  Start("TESTPSB", imsrt::dli::RunMode::Bmp);
  std::string id = "CHKP0001";
  Run({{"GHU ", 1, {"CUSTOMER(CUSTNO   =C002)"}, "  "}, {"CHKP", 0, {}, "  ", "", "", "", "", id},
       {"REPL", 1, {}, "DJ", "", "", "", "", "C002Robert  "},
       {"GNP ", 1, {}, "GP"},
       {"GN  ", 1, {}, "  ", "01", "CUSTOMER", "C001"}});
}

// IBM, multiple positioning: with POS=M a qualified GN goes on from the position of its own
// segment type, and an ISRT that leaves out a level uses the position of that level's type.
TEST_F(CallsTest, MultiplePositioningKeepsAPositionPerSegmentType) {
  Store("         PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=A,KEYLEN=9,POS=M\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
        "         SENSEG NAME=ITEM,PARENT=ORDER\n"
        "         SENSEG NAME=NOTE,PARENT=CUSTOMER\n"
        "         PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=A,KEYLEN=9\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
        "         SENSEG NAME=ITEM,PARENT=ORDER\n"
        "         SENSEG NAME=NOTE,PARENT=CUSTOMER\n"
        "         PSBGEN PSBNAME=POSPSB,LANG=C\n"
        "         END\n");
  Start("POSPSB");
  const std::string item = std::string("\0\5I9m", 5);
  // 0 has POS=M, 1 single positioning: the same calls.
  Run({
      {"GU  ", 0, {kC001, "ORDER   (ORDERNO  =O01)"}, "  "},
      {"GN  ", 0, {"NOTE     "}, "  ", "02", "NOTE", "C001"},
      {"ISRT", 0, {"ITEM     "}, "  ", "03", "ITEM", "C001O01I9", "", item},  // under ORDER's own position
      {"GN  ", 0, {"ORDER    "}, "  ", "02", "ORDER", "C001O02"},
      {"GNP ", 0, {"ITEM     "}, "GE"},  // under O02, whose ITEM chain is empty
      {"GN  ", 0, {"CUSTOMER(CUSTNO   >C002)"}, "  ", "01", "CUSTOMER", "C003"},
      {"GN  ", 0, {"CUSTOMER(CUSTNO   >C002)"}, "GB"},
      {"GU  ", 0, {"ORDER   (ORDERNO  =O01)"}, "  ", "02", "ORDER", "C001O01"},  // GB left no type a position
      {"GU  ", 1, {kC001, "ORDER   (ORDERNO  =O01)"}, "  "},
      {"GN  ", 1, {"NOTE     "}, "  ", "02", "NOTE", "C001"},
      {"ISRT", 1, {"ITEM     "}, "GE", "", "", "", "", item},  // the path holds no ORDER
      {"GN  ", 1, {"ORDER    "}, "  ", "02", "ORDER", "C002O01"},
  });
}

// IBM, "Status codes for load programs" and "Loading an HDAM / a HIDAM database": a load
// goes in hierarchic sequence under the last segment loaded of each parent type; HDAM roots
// come in any order, HIDAM roots in ascending key order; a load runs in a batch region only.
TEST_F(CallsTest, ALoadGoesInHierarchicSequence) {
  std::string hdam = kShopDbd;
  hdam.replace(hdam.find("SHOPDB,ACCESS=(HIDAM"), 20, "LOADDB,ACCESS=(HDAM");
  ZeroLoaded(Generate(hdam)).reset();
  Store("         PCB   TYPE=DB,DBDNAME=LOADDB,PROCOPT=L,KEYLEN=9\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
        "         SENSEG NAME=ITEM,PARENT=ORDER\n"
        "         SENSEG NAME=NOTE,PARENT=CUSTOMER\n"
        "         PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=LS,KEYLEN=4\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         PSBGEN PSBNAME=LOADPSB,LANG=C\n"
        "         END\n");
  Start("LOADPSB");
  const std::string item = std::string("\0\5I1x", 5);
  Run({
      {"ISRT", 0, {"ORDER    "}, "LD", "", "", "", "", "O01abc"},  // no CUSTOMER loaded yet
      {"ISRT", 0, {"CUSTOMER "}, "  ", "01", "CUSTOMER", "C005", "", "C005Eve     "},
      {"ISRT", 0, {"CUSTOMER "}, "  ", "01", "CUSTOMER", "C002", "", "C002Bob     "},  // HDAM: any order
      {"ISRT", 0, {"ORDER    "}, "  ", "02", "ORDER", "C002O02", "", "O02two"},
      {"ISRT", 0, {"ORDER    "}, "LC", "", "", "", "", "O01one"},
      {"ISRT", 0, {"NOTE     "}, "  ", "02", "NOTE", "C002", "", "n1  "},
      {"ISRT", 0, {"ORDER    "}, "LD", "", "", "", "", "O03six"},  // ORDER after NOTE
      {"ISRT", 0, {"ITEM     "}, "LD", "", "", "", "", item},      // no ORDER on the path
      {"ISRT", 0, {"CUSTOMER "}, "LB", "", "", "", "", "C002Bob     "},
      {"ISRT", 0, {"CUSTOMER*D ", "ORDER    ", "ITEM     "}, "  ", "03", "ITEM", "C006O01I1", "", "C006Fay     O01fay" + item},
      {"ISRT", 0, {"ITEM     ", "ORDER    "}, "LE", "", "", "", "", item},
      {"ISRT", 0, {"CUSTOMER*D ", "ITEM     "}, "LE", "", "", "", "", "C007Gil     " + item},
      {"ISRT", 0, {"ITEM     "}, "V1", "", "", "", "", std::string("\0\x40", 2)},
      {"GU  ", 0, {}, "AM"},
      // HIDAM roots in ascending order.
      {"ISRT", 1, {"CUSTOMER "}, "  ", "01", "CUSTOMER", "C004", "", "C004Dora    "},
      {"ISRT", 1, {"CUSTOMER "}, "LC", "", "", "", "", "C000Abe     "},
  });
  std::string error;
  ASSERT_TRUE(session->Finish(&error)) << error;
  session = std::make_unique<DliSession>();
  imsrt::dli::RunOptions options;
  options.psb = "LOADPSB";
  options.mode = imsrt::dli::RunMode::Bmp;
  std::vector<std::string> warnings;
  EXPECT_FALSE(session->Start(options, &error, &warnings));
  EXPECT_NE(error.find("loads database LOADDB (PROCOPT=L), which a program does in a batch region (DLI) only"),
            std::string::npos)
      << error;
}

// Programs share a database: one that only reads (PROCOPT G) takes no lock and runs on a
// location it cannot write; an updater holds the lock from its first change to its commit
// point; one that meets the lock waits no longer than the busy limit and says so.
TEST_F(CallsTest, ProgramsShareTheDatabaseAsTheirOptionsAllow) {
  Store("         PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=G,KEYLEN=4\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         PSBGEN PSBNAME=READPSB,LANG=C\n"
        "         END\n");
  setenv("IMSCAT_BUSY_TIMEOUT_MS", "300", 1);
  auto open = [](const std::string& psb) {
    auto s = std::make_unique<DliSession>();
    imsrt::dli::RunOptions options;
    options.psb = psb;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(s->Start(options, &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    return s;
  };
  auto call = [](DliSession& s, const char* function, std::string io, std::vector<std::string> ssas) {
    io.resize(64, ' ');
    std::vector<const unsigned char*> addresses;
    for (const std::string& t : ssas) addresses.push_back(reinterpret_cast<const unsigned char*>(t.c_str()));
    return s.Call(reinterpret_cast<const unsigned char*>(function), s.ProgramPcbs()[0], io.data(), addresses);
  };
  // This session has only read so far: another program's update goes through.
  EXPECT_EQ(call(*session, "GU  ", "", {kC001}), "  ");
  auto writer = open("TESTPSB");
  EXPECT_EQ(call(*writer, "ISRT", "C004Dora    ", {"CUSTOMER "}), "  ");
  // Two readers at once, neither waiting for the uncommitted insert.
  auto reader1 = open("READPSB"), reader2 = open("READPSB");
  EXPECT_EQ(call(*reader1, "GU  ", "", {"CUSTOMER(CUSTNO   =C004)"}), "GE");
  EXPECT_EQ(call(*reader2, "GU  ", "", {kC001}), "  ");
  // A second updater meets the lock: AO after the busy limit, and the reason says so.
  EXPECT_EQ(call(*session, "ISRT", "C005Eve     ", {"CUSTOMER "}), "AO");
  EXPECT_EQ(call(*session, "GU  ", "", {kC001}), "AD");
  ASSERT_EQ(abends.size(), 1u);
  EXPECT_NE(abends[0].find("another program holds it"), std::string::npos) << abends[0];
  EXPECT_NE(abends[0].find("300 ms"), std::string::npos) << abends[0];
  // At its commit point the writer lets go.
  std::string error;
  ASSERT_TRUE(writer->CommitPoint(&error)) << error;
  Begin();
  EXPECT_EQ(call(*session, "ISRT", "C005Eve     ", {"CUSTOMER "}), "  ");
  EXPECT_EQ(call(*reader1, "GU  ", "", {"CUSTOMER(CUSTNO   =C004)"}), "  ");
  // Two updaters one after the other, both started before: the later one's twin of the
  // same key goes after the earlier one's, not onto it.
  ASSERT_TRUE(session->CommitPoint(&error)) << error;
  auto other = open("TESTPSB");
  const std::string i1 = std::string("\0\5I1w", 5);
  EXPECT_EQ(call(*other, "ISRT", i1, {kC001, "ORDER   (ORDERNO  =O01)", "ITEM     "}), "  ");
  ASSERT_TRUE(other->CommitPoint(&error)) << error;
  EXPECT_EQ(call(*writer, "ISRT", i1, {kC001, "ORDER   (ORDERNO  =O01)", "ITEM     "}), "  ");
  ASSERT_TRUE(writer->CommitPoint(&error)) << error;
  unsetenv("IMSCAT_BUSY_TIMEOUT_MS");
  other.reset();
  session.reset();
  writer.reset();
  reader1.reset();
  reader2.reset();
  // A location that cannot be written: a reader runs, an updater's database answers AI.
  ASSERT_EQ(chmod(location.c_str(), 0555), 0);
  auto reader = open("READPSB");
  EXPECT_EQ(call(*reader, "GU  ", "", {"CUSTOMER(CUSTNO   =C004)"}), "  ");
  auto updater = std::make_unique<DliSession>();
  imsrt::dli::RunOptions options;
  options.psb = "TESTPSB";
  std::vector<std::string> warnings;
  EXPECT_TRUE(updater->Start(options, &error, &warnings)) << error;
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings[0].find("can only be read; its calls answer AI"), std::string::npos) << warnings[0];
  ASSERT_EQ(chmod(location.c_str(), 0755), 0);
}

// A message call takes the function, the PCB, the I/O area and at most a MOD name: a fifth
// parameter answers AP, and the call does nothing.
TEST_F(CallsTest, AMessageCallWithMoreThanFourParametersAnswersAP) {
  session = std::make_unique<DliSession>();
  imsrt::dli::RunOptions options;
  options.psb = "TESTPSB";
  options.mode = imsrt::dli::RunMode::Bmp;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(session->Start(options, &error, &warnings)) << error;
  ASSERT_EQ(session->ProgramPcbs().size(), 4u);
  unsigned char* ioPcb = session->ProgramPcbs()[0];
  const auto* isrt = reinterpret_cast<const unsigned char*>("ISRT");
  const auto* gu = reinterpret_cast<const unsigned char*>("GU  ");
  std::string message = std::string("\0\x0B\0\0HELLO", 9) + std::string(100, '\0');
  const auto* mod = reinterpret_cast<const unsigned char*>("MODNAME1");
  EXPECT_EQ(session->Call(isrt, ioPcb, message.data(), {mod, mod}), "AP");
  EXPECT_EQ(Field(ioPcb, imsrt::dli::pcb::kStatus, 2), "AP");
  EXPECT_EQ(session->Call(gu, ioPcb, message.data(), {mod, mod}), "AP");
  // With a MOD name as the fourth the call is made: this BMP read no message to answer.
  EXPECT_EQ(session->Call(isrt, ioPcb, message.data(), {mod}), "AL");
  EXPECT_TRUE(abends.empty());
}

}  // namespace
}  // namespace dbtest
