// system_calls_test.cpp - the AIB interface and the system service calls as a program makes
// them: AIBs good and bad, PCBs by name, INQY's subfunctions, INIT, symbolic CHKP and XRST
// across two runs, SYNC, LOG, ROLS and ROLL.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "db_fixture.h"
#include "platform/imsrt/dli/aib_layout.h"
#include "platform/imsrt/dli/checkpoint_file.h"
#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/pcb_layout.h"

namespace dbtest {
namespace {

using imsrt::dli::DliSession;
namespace aib = imsrt::dli::aib;
namespace pcb = imsrt::dli::pcb;

const char kPsb[] =
    "OUTPCB   PCB   TYPE=TP,LTERM=PRINTER1\n"
    "SHOPPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=A,KEYLEN=9\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
    "LOGPCB   PCB   TYPE=DB,DBDNAME=NOTEDB,PROCOPT=G,KEYLEN=4\n"
    "         SENSEG NAME=NOTE,PARENT=0\n"
    "         PSBGEN PSBNAME=SYSPSB,LANG=COBOL\n"
    "         END\n";

const char kNoteDbd[] =
    "         DBD   NAME=NOTEDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=NOTE,PARENT=0,BYTES=10\n"
    "         FIELD NAME=(NOTENO,SEQ,U),BYTES=4,START=1,TYPE=C\n"
    "         DBDGEN\n"
    "         FINISH\n"
    "         END\n";

const char kData[] =
    "IMSUNLOAD DBD=SHOPDB VERSION=1\n"
    "CUSTOMER \"C001Alice   \"\n"
    "  ORDER \"O01abc\"\n"
    "CUSTOMER \"C002Bob     \"\n"
    "CUSTOMER \"C003Carol   \"\n"
    "END SEGMENTS=4\n";

// An AIB as a COBOL program declares it: 264 bytes, the eye-catcher, its length.
struct Aib {
  unsigned char bytes[264];
  Aib(const std::string& function, const std::string& subfunction = "", std::uint32_t areaLength = 0,
      std::uint32_t length = 264) {
    std::memset(bytes, ' ', sizeof bytes);
    std::memcpy(bytes, "DFSAIB  ", 8);
    pcb::PutFullword(bytes, aib::kLength, length);
    pcb::PutText(bytes, aib::kSubfunction, 8, subfunction);
    pcb::PutText(bytes, aib::kResourceName1, 8, function);
    pcb::PutFullword(bytes, aib::kAreaLength, areaLength);
  }
  std::uint32_t Return() const { return pcb::Fullword(bytes + aib::kReturnCode); }
  std::uint32_t Reason() const { return pcb::Fullword(bytes + aib::kReasonCode); }
  std::uint32_t Used() const { return pcb::Fullword(bytes + aib::kAreaUsed); }
  const unsigned char* Address() const {
    const unsigned char* p = nullptr;
    std::memcpy(&p, bytes + aib::kResourceAddress1, sizeof p);
    return p;
  }
};

const unsigned char* Code(const char* function) { return reinterpret_cast<const unsigned char*>(function); }

std::string Fullword(std::uint32_t n) {
  unsigned char b[4];
  pcb::PutFullword(b, 0, n);
  return std::string(reinterpret_cast<const char*>(b), 4);
}

// An I/O area with LL and ZZ before the text.
std::string LlZz(const std::string& text) {
  const std::size_t ll = text.size() + 4;
  return std::string{static_cast<char>(ll >> 8), static_cast<char>(ll & 0xFF), 0, 0} + text;
}

class SystemCallsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto dbd = Generate(kShopDbd);
    auto notes = Generate(kNoteDbd);
    Store(kPsb);
    LoadForPrograms(dbd, kData);
  }

  void Begin(imsrt::dli::RunMode mode = imsrt::dli::RunMode::Bmp, const std::string& checkpointId = "") {
    session = std::make_unique<DliSession>();
    abends.clear();
    session->onAbend = [this](const std::string& reason) { abends.push_back(reason); };
    imsrt::dli::RunOptions options;
    options.psb = "SYSPSB";
    options.mode = mode;
    options.program = "/some/where/SYSPROG.so";
    options.tracePath = temp.path() + "/trace.txt";
    options.checkpointId = checkpointId;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(session->Start(options, &error, &warnings)) << error;
  }
  unsigned char* Pcb(std::size_t n) { return session->ProgramPcbs()[n]; }
  std::string StatusOf(std::size_t n) { return pcb::Status(Pcb(n)); }
  std::string Trace() {
    session->FlushTrace();
    std::ifstream in(temp.path() + "/trace.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Aibtdli(const char* function, Aib& block, void* io, std::vector<const unsigned char*> more = {}) {
    return session->CallAib(Code(function), block.bytes, io, more);
  }

  std::unique_ptr<DliSession> session;
  std::vector<std::string> abends;
};

TEST_F(SystemCallsTest, AnAibNamesItsPcbAndABadOneEndsTheRun) {
  Begin();
  // PCBs in program order: the I/O PCB, OUTPCB, SHOPPCB, the NOTEDB PCB (never zero-loaded).
  char io[64] = {};
  Aib shop("SHOPPCB");
  EXPECT_EQ(Aibtdli("GU  ", shop, io, {Code("CUSTOMER(CUSTNO   =C002)")}), "  ");
  EXPECT_EQ(shop.Address(), Pcb(2));
  EXPECT_EQ(std::string(io, 12), "C002Bob     ");
  EXPECT_EQ(shop.Return(), 0u);
  Aib io_pcb("IOPCB");
  EXPECT_EQ(Aibtdli("CHKP", io_pcb, const_cast<char*>("CHECK001")), "  ");
  EXPECT_EQ(io_pcb.Address(), Pcb(0));
  EXPECT_NE(Trace().find("COMMIT 1"), std::string::npos);

  Aib unknown("NOSUCH");
  EXPECT_EQ(Aibtdli("GU  ", unknown, io), "");
  EXPECT_EQ(unknown.Return(), aib::kNoSuchPcb);
  EXPECT_EQ(unknown.Reason(), aib::kNoSuchPcbReason);
  EXPECT_EQ(unknown.Address(), nullptr);
  EXPECT_TRUE(abends.empty());

  struct Bad {
    Aib block;
    const char* reason;
  };
  Bad bad[] = {{Aib("SHOPPCB", "", 0, 100), "AIBLEN 100 is shorter than an AIB (128 bytes)"},
               {Aib("SHOPPCB"), "the AIB does not start with its eye-catcher DFSAIB"}};
  std::memcpy(bad[1].block.bytes, "DFSAIX  ", 8);
  for (Bad& b : bad) {
    abends.clear();
    Aibtdli("GU  ", b.block, io);
    ASSERT_EQ(abends.size(), 1u) << b.reason;
    EXPECT_NE(abends[0].find("U0476"), std::string::npos) << abends[0];
    EXPECT_NE(abends[0].find(b.reason), std::string::npos) << abends[0];
  }
  // A batch run without CMPAT=YES has no I/O PCB to name.
  Begin(imsrt::dli::RunMode::Batch);
  Aib none("IOPCB");
  EXPECT_EQ(Aibtdli("INQY", none, io), "");
  EXPECT_EQ(none.Return(), aib::kNoSuchPcb);
}

TEST_F(SystemCallsTest, InquiryAnswersEachSubfunction) {
  Begin();
  struct Case {
    const char* subfunction;
    const char* pcb;
    std::uint32_t room;
    std::string status, data;  // data: the bytes the I/O area starts with
    std::uint32_t used;
  };
  const std::string environ = std::string("IMSLOCAL") + std::string("\x00\x00\x15\x10", 4) + "DB/DC   BMP     " +
                              std::string("\x00\x00\x00\x01", 4) + "SYSPROG SYSPSB  ";
  const std::vector<Case> cases = {
      {"ENVIRON", "IOPCB", 200, "  ", environ, 126},
      {"ENVIRON2", "IOPCB", 200, "  ", environ, 178},
      // Too short an area gets what fits, AG and the length it needed.
      {"ENVIRON", "IOPCB", 20, "AG", environ.substr(0, 20) + "#", 126},
      {"PROGRAM", "IOPCB", 8, "  ", "SYSPROG ", 8},
      {"MSGINFO", "IOPCB", 64, "  ", Fullword(1), 32},
      {"", "OUTPCB", 64, "  ", "PRINTER1LTERM   LOCAL   LOCAL   ", 32},
      {"", "SHOPPCB", 64, "  ", "SHOPDB    ", 10},
      {"FIND", "OUTPCB", 0, "  ", "#", 0},
      {"LERUNOPT", "IOPCB", 0, "  ", "#", 0},
      {"BOGUS", "IOPCB", 64, "AD", "#", 0},
  };
  for (const Case& c : cases) {
    std::string io(256, '#');
    Aib block(c.pcb, c.subfunction, c.room);
    pcb::PutFullword(block.bytes, aib::kAreaUsed, 0);
    const std::string status = Aibtdli("INQY", block, io.data());
    const std::string where = std::string(c.subfunction) + " on " + c.pcb;
    EXPECT_EQ(status, c.status) << where;
    EXPECT_EQ(io.substr(0, c.data.size()), c.data) << where;
    EXPECT_EQ(block.Used(), c.used) << where;
    EXPECT_EQ(block.Return(), c.status == "AG" ? aib::kPartialData : 0u) << where;
    EXPECT_EQ(block.Reason(), c.status == "AG" ? aib::kPartialDataReason : 0u) << where;
    EXPECT_EQ(block.Address(), session->ProgramPcbs()[std::string(c.pcb) == "IOPCB" ? 0 : std::string(c.pcb) == "SHOPPCB" ? 2 : 1])
        << where;
  }
  // DBQUERY: each database PCB says whether its data is there.
  Aib query("IOPCB", "DBQUERY");
  EXPECT_EQ(Aibtdli("INQY", query, nullptr), "  ");
  EXPECT_EQ(StatusOf(2), "  ");
  EXPECT_EQ(StatusOf(3), "NA");
  // INQY is an AIB call only.
  char io[8];
  EXPECT_EQ(session->Call(Code("INQY"), Pcb(0), io, {}), "AD");
}

TEST_F(SystemCallsTest, InitStatusGroupLetsTheProgramGoOnAfterUnavailableData) {
  Begin();
  char io[16];
  EXPECT_EQ(session->Call(Code("GU  "), Pcb(3), io, {}), "AI");
  EXPECT_FALSE(session->UnansweredError().empty()) << "without INIT the run cannot go on";
  session->RollBack();
  std::string init = LlZz("STATUS GROUPA");
  EXPECT_EQ(session->Call(Code("INIT"), Pcb(0), init.data(), {}), "  ");
  EXPECT_EQ(session->Call(Code("GU  "), Pcb(3), io, {}), "BA");
  EXPECT_TRUE(session->UnansweredError().empty());
  Aib env("IOPCB", "ENVIRON", 200);
  std::string area(200, ' ');
  Aibtdli("INQY", env, area.data());
  EXPECT_EQ(area.substr(72, 4), "A   ") << "ENVIRON shows the status group";
  std::string query = LlZz("DBQUERY");
  EXPECT_EQ(session->Call(Code("INIT"), Pcb(0), query.data(), {}), "  ");
  EXPECT_EQ(StatusOf(3), "NA");
  std::string bad = LlZz("STATUS GROUPC");
  EXPECT_EQ(session->Call(Code("INIT"), Pcb(0), bad.data(), {}), "AD");
}

TEST_F(SystemCallsTest, XrstRestartsFromASymbolicCheckpointWithItsAreasAndPositions) {
  // The first run: a normal start, a walk to C002, a checkpoint with two save areas.
  Begin();
  std::string restart(14, ' ');
  const std::string length = Fullword(14);
  std::string counter = "0000000002", note = "DONE C002";
  const std::string counterLength = Fullword(10), noteLength = Fullword(9);
  auto areas = [&](std::string& idOrArea) {
    return std::vector<const unsigned char*>{Code(idOrArea.data()), Code(counterLength.data()), Code(counter.data()),
                                             Code(noteLength.data()), Code(note.data())};
  };
  EXPECT_EQ(session->Call(Code("XRST"), Pcb(0), const_cast<char*>(length.data()), areas(restart)), "  ");
  EXPECT_EQ(restart, std::string(14, ' ')) << "a normal start leaves the area blank";
  char io[64];
  EXPECT_EQ(session->Call(Code("GU  "), Pcb(2), io, {Code("CUSTOMER(CUSTNO   =C002)")}), "  ");
  std::string id = "RUN1CK01";
  EXPECT_EQ(session->Call(Code("CHKP"), Pcb(0), const_cast<char*>(length.data()), areas(id)), "  ");
  // More than seven areas, or a length without its area, is no checkpoint.
  std::vector<const unsigned char*> odd = areas(id);
  odd.pop_back();
  EXPECT_EQ(session->Call(Code("CHKP"), Pcb(0), const_cast<char*>(length.data()), odd), "AD");
  std::string error;
  ASSERT_TRUE(session->Finish(&error)) << error;
  auto saved = imsrt::dli::FindCheckpoint(location + "/SYSPSB.imsckpt", "RUN1CK01", &error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->stamp.size(), 14u);

  // The restarts: by ID, by time stamp, and by the run's CKPTID=, which wins over the area.
  struct Case {
    std::string area, checkpointId;
  };
  for (const Case& c : std::vector<Case>{{"RUN1CK01      ", ""}, {saved->stamp, ""}, {"ANYTHING      ", "RUN1CK01"}}) {
    Begin(imsrt::dli::RunMode::Bmp, c.checkpointId.empty() ? "" : c.checkpointId);
    counter = "##########";
    note = "#########";
    std::string area = c.area;
    EXPECT_EQ(session->Call(Code("XRST"), Pcb(0), const_cast<char*>(length.data()), areas(area)), "  ") << c.area;
    EXPECT_EQ(area, "RUN1CK01      ") << "the program learns the checkpoint it restarted from";
    EXPECT_EQ(counter, "0000000002") << c.area;
    EXPECT_EQ(note, "DONE C002") << c.area;
    // The database position of the checkpoint: GN goes on after C002.
    EXPECT_EQ(session->Call(Code("GN  "), Pcb(2), io, {Code("CUSTOMER ")}), "  ") << c.area;
    EXPECT_EQ(std::string(io, 4), "C003") << c.area;
    EXPECT_TRUE(abends.empty()) << c.area;
  }
  // A checkpoint that was never taken cannot be restarted from: the run ends.
  Begin();
  std::string missing = "NOSUCHCK      ";
  session->Call(Code("XRST"), Pcb(0), const_cast<char*>(length.data()), areas(missing));
  ASSERT_EQ(abends.size(), 1u);
  EXPECT_NE(abends[0].find("cannot restart: no checkpoint with ID or time stamp 'NOSUCHCK'"), std::string::npos) << abends[0];
  // Through the AIB the area comes first, its length in AIBOALEN.
  Begin();
  Aib block("IOPCB", "", 14);
  std::string viaAib = "RUN1CK01      ";
  counter = "##########";
  std::vector<const unsigned char*> pairs{Code(counterLength.data()), Code(counter.data())};
  EXPECT_EQ(Aibtdli("XRST", block, viaAib.data(), pairs), "  ");
  EXPECT_EQ(counter, "0000000002");
}

TEST_F(SystemCallsTest, SyncLogRolsAndRoll) {
  struct Step {
    imsrt::dli::RunMode mode;
    const char* function;
    std::string io;
    bool token;
    std::string status;
    std::string trace;  // "" not looked at
  };
  const std::vector<Step> steps = {
      {imsrt::dli::RunMode::Bmp, "SYNC", "", false, "  ", "SYNC"},
      {imsrt::dli::RunMode::Batch, "SYNC", "", false, "AD", ""},
      {imsrt::dli::RunMode::Mpp, "SYNC", "", false, "AD", ""},
      {imsrt::dli::RunMode::Bmp, "LOG ", LlZz("\xA1" "TOTALS 42"), false, "  ", "LOG CODE=A1 DATA=\"TOTALS 42\""},
      {imsrt::dli::RunMode::Bmp, "LOG ", LlZz(""), false, "AD", ""},
      {imsrt::dli::RunMode::Bmp, "ROLS", "", false, "  ", "ROLLBACK TO COMMIT 0"},
      {imsrt::dli::RunMode::Bmp, "ROLS", "        ", true, "RA", ""},
  };
  for (const Step& s : steps) {
    Begin(s.mode);
    std::string io = s.io;
    io.resize(64, ' ');
    std::string token = "TOKEN1  ";
    std::vector<const unsigned char*> more;
    if (s.token) more.push_back(Code(token.data()));
    // The first PCB: the I/O PCB, or in batch (no CMPAT=YES) a database PCB, which takes no SYNC.
    const std::string status = session->Call(Code(s.function), Pcb(0), io.data(), more);
    const std::string where = std::string(s.function) + " in " + imsrt::dli::RunModeName(s.mode);
    EXPECT_EQ(status, s.status) << where;
    if (!s.trace.empty()) {
      EXPECT_NE(Trace().find(s.trace), std::string::npos) << where << "\n" << Trace();
    }
  }
  // ROLL backs out what the program changed and ends it with U0778; it has no AIB form.
  Begin();
  std::string segment = "C009Zed     ";
  char io[16];
  EXPECT_EQ(session->Call(Code("ISRT"), Pcb(2), segment.data(), {Code("CUSTOMER ")}), "  ");
  session->Call(Code("ROLL"), Pcb(0), io, {});
  ASSERT_EQ(abends.size(), 1u);
  EXPECT_NE(abends[0].find("U0778 ROLL"), std::string::npos) << abends[0];
  EXPECT_EQ(session->Call(Code("GU  "), Pcb(2), io, {Code("CUSTOMER(CUSTNO   =C009)")}), "GE") << "the insert is backed out";
  Aib block("IOPCB");
  EXPECT_EQ(Aibtdli("ROLL", block, io), "AD");
  EXPECT_EQ(abends.size(), 1u);
}

}  // namespace
}  // namespace dbtest
