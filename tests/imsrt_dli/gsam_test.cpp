// gsam_test.cpp - GSAM PCBs as a program uses them: their place in the PCB list, OPEN, CLSE,
// GN, GU and ISRT over files named by DD with fixed, variable and undefined records, the RSA,
// the statuses, and restart repositioning.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "db_fixture.h"
#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/pcb_layout.h"
#include "file_text.h"

namespace dbtest {
namespace {

using imsrt::dli::DliSession;
namespace pcb = imsrt::dli::pcb;

const char* const kGsamDbds[] = {
    " DBD NAME=GSIN,ACCESS=(GSAM,BSAM)\n DATASET DD1=GSIN,RECFM=F,RECORD=10\n DBDGEN\n FINISH\n END\n",
    " DBD NAME=GSVAR,ACCESS=(GSAM,BSAM)\n DATASET DD1=VIN,DD2=VOUT,RECFM=V,RECORD=(20,4)\n DBDGEN\n FINISH\n END\n",
    " DBD NAME=GSU,ACCESS=(GSAM,BSAM)\n DATASET DD1=UIO,RECFM=U,RECORD=16\n DBDGEN\n FINISH\n END\n",
};

// A GSAM PCB first in the source: it still comes after the database PCB, as IBM orders them.
const char kPsb[] =
    "INPCB    PCB   TYPE=GSAM,DBDNAME=GSIN,PROCOPT=GS\n"
    "SHOPPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=A,KEYLEN=9\n"
    "         SENSEG NAME=CUSTOMER,PARENT=0\n"
    "VOUTPCB  PCB   TYPE=GSAM,DBDNAME=GSVAR,PROCOPT=LS\n"
    "VINPCB   PCB   TYPE=GSAM,DBDNAME=GSVAR,PROCOPT=GS\n"
    "UPCB     PCB   TYPE=GSAM,DBDNAME=GSU,PROCOPT=LS\n"
    "         PSBGEN PSBNAME=GSPSB,LANG=COBOL\n"
    "         END\n";

enum { kShop, kIn, kVout, kVin, kU };  // program PCBs in batch

const unsigned char* Code(const char* function) { return reinterpret_cast<const unsigned char*>(function); }

// A variable record as the program holds it: its LL (counting itself) and the data.
std::string V(const std::string& data) {
  const std::size_t ll = data.size() + 2;
  return std::string{static_cast<char>(ll >> 8), static_cast<char>(ll & 0xFF)} + data;
}

class GsamTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Generate(kShopDbd);
    for (const char* dbd : kGsamDbds) Store(dbd);
    Store(kPsb);
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
    for (const char* dd : {"GSIN", "VIN", "VOUT", "UIO"})
      setenv((std::string("DD_") + dd).c_str(), (temp.path() + "/" + dd + ".dat").c_str(), 1);
    std::ofstream(temp.path() + "/GSIN.dat") << "AAAAAAAAAA\nBBBBBBBBBB\n";
  }
  void TearDown() override {
    for (const char* dd : {"GSIN", "VIN", "VOUT", "UIO"}) unsetenv((std::string("DD_") + dd).c_str());
  }
  void Begin(imsrt::dli::RunMode mode = imsrt::dli::RunMode::Batch, const std::string& checkpointId = "") {
    session = std::make_unique<DliSession>();
    session->onAbend = [this](const std::string& reason) { abends.push_back(reason); };
    imsrt::dli::RunOptions options;
    options.psb = "GSPSB";
    options.mode = mode;
    options.checkpointId = checkpointId;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(session->Start(options, &error, &warnings)) << error;
    first = session->HasIoPcb() ? 1 : 0;
  }
  unsigned char* Pcb(int which) { return session->ProgramPcbs()[static_cast<std::size_t>(which + first)]; }
  std::string Call(const char* function, int which, std::string* io, std::vector<std::string*> more = {}) {
    std::vector<const unsigned char*> arguments;
    for (std::string* m : more) arguments.push_back(reinterpret_cast<const unsigned char*>(m->data()));
    return session->Call(Code(function), Pcb(which), io ? io->data() : nullptr, arguments);
  }
  static std::string Rsa(const unsigned char* mask) { return std::string(reinterpret_cast<const char*>(mask + 36), 8); }

  std::unique_ptr<DliSession> session;
  std::vector<std::string> abends;
  int first = 0;
};

TEST_F(GsamTest, GsamPcbsKeepTheirPlaceAndReadFixedRecordsByRsa) {
  Begin();
  ASSERT_EQ(session->ProgramPcbs().size(), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Pcb(kIn)), 8), "GSIN    ") << "the GSAM PCB, not a database PCB";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Pcb(kShop)), 8), "SHOPDB  ");
  EXPECT_EQ(pcb::Fullword(Pcb(kIn) + 28), 12u) << "an 8-byte RSA and the record length field";
  struct Step {
    const char* function;
    std::string status, data;
  };
  std::string io(32, ' ');
  const std::vector<Step> steps = {
      {"GN  ", "  ", "AAAAAAAAAA"},
      {"GN  ", "  ", "BBBBBBBBBB"},
      {"GN  ", "GB", ""},            // the end: closed
      {"GN  ", "  ", "AAAAAAAAAA"},  // and read again from the start
      {"ISRT", "AM", ""},            // an input PCB takes no ISRT
      {"GU  ", "AH", ""},            // GU needs an RSA
  };
  for (const Step& s : steps) {
    io.assign(32, ' ');
    EXPECT_EQ(Call(s.function, kIn, &io), s.status) << s.function << " " << s.data;
    if (!s.data.empty()) {
      EXPECT_EQ(io.substr(0, 10), s.data);
    }
  }
  // The RSA of a record GN returned finds it again; in the PCB and in the RSA parameter.
  std::string rsa(8, '\0');
  EXPECT_EQ(Call("GN  ", kIn, &io, {&rsa}), "  ");
  EXPECT_EQ(io.substr(0, 10), "BBBBBBBBBB");
  EXPECT_EQ(rsa, Rsa(Pcb(kIn)));
  EXPECT_EQ(Call("GU  ", kIn, &io, {&rsa}), "  ");
  EXPECT_EQ(io.substr(0, 10), "BBBBBBBBBB");
  std::string zero(8, '\0');
  EXPECT_EQ(Call("GU  ", kIn, &io, {&zero}), "AJ");
  std::string how = "OUT ";
  EXPECT_EQ(Call("OPEN", kIn, &how), "AM") << "an input PCB opens for input only";
  how = "INP ";
  EXPECT_EQ(Call("OPEN", kIn, &how), "  ");
  EXPECT_EQ(Call("GN  ", kIn, &io), "  ");
  EXPECT_EQ(io.substr(0, 10), "AAAAAAAAAA") << "OPEN starts at the beginning";
  how = "XYZ ";
  EXPECT_EQ(Call("OPEN", kIn, &how), "AD");
}

TEST_F(GsamTest, VariableAndUndefinedRecordsKeepTheirLengthsWithinTheDbd) {
  Begin();
  struct Insert {
    int pcb;
    std::string record;
    std::uint32_t length;  // for U: the length the program puts after the RSA
    std::string status;
  };
  const std::vector<Insert> inserts = {
      {kVout, V("abcdef"), 0, "  "},
      {kVout, V(std::string(19, 'x')), 0, "IX"},  // LL 21 is longer than RECORD=20
      {kVout, V("a"), 0, "IX"},                   // LL 3 is shorter than the 4 RECORD= allows
      {kVout, V("gh"), 0, "  "},
      {kU, "hello", 5, "  "},
      {kU, std::string(17, 'u'), 17, "IX"},
      {kU, "x", 0, "IX"},
  };
  for (const Insert& i : inserts) {
    std::string io = i.record;
    io.resize(40, ' ');
    if (i.pcb == kU) pcb::PutFullword(Pcb(kU), 44, i.length);
    EXPECT_EQ(Call("ISRT", i.pcb, &io), i.status) << i.record;
  }
  std::string io(40, ' ');
  EXPECT_EQ(Call("GN  ", kVout, &io), "AM") << "an output PCB takes no GN";
  EXPECT_EQ(Call("CLSE", kVout, nullptr), "  ");
  EXPECT_EQ(Slurp(temp.path() + "/VOUT.dat"), V("abcdef") + V("gh")) << "inserts are in the file at once";
  EXPECT_EQ(Slurp(temp.path() + "/UIO.dat"), std::string("\0\0\0\5hello", 9));
  // Read back through the input DD; a record whose LL the DBD does not allow is AF.
  std::ofstream(temp.path() + "/VIN.dat") << V("abcdef") << V(std::string(30, 'z'));
  EXPECT_EQ(Call("GN  ", kVin, &io), "  ");
  EXPECT_EQ(io.substr(0, 8), V("abcdef"));
  EXPECT_EQ(Call("GN  ", kVin, &io), "AF");
}

TEST_F(GsamTest, RollBackKeepsInsertsAndMessageRegionsAndMissingDataSetsAreRefused) {
  Begin(imsrt::dli::RunMode::Bmp);
  std::string io = V("kept");
  io.resize(40, ' ');
  EXPECT_EQ(Call("ISRT", kVout, &io), "  ");
  EXPECT_EQ(session->Call(Code("ROLB"), session->ProgramPcbs()[0], nullptr, {}), "  ");
  EXPECT_EQ(Slurp(temp.path() + "/VOUT.dat"), V("kept")) << "ROLB does not take back a GSAM insert";
  Begin(imsrt::dli::RunMode::Mpp);
  EXPECT_EQ(Call("GN  ", kIn, &io), "AM") << "GSAM is not for message regions";
  Begin();
  unsetenv("DD_GSIN");
  EXPECT_EQ(Call("GN  ", kIn, &io), "AI");
  EXPECT_NE(session->UnansweredError().find("status AI on PCB 1"), std::string::npos) << session->UnansweredError();
}

TEST_F(GsamTest, XrstRepositionsGsamDataSetsAtTheCheckpoint) {
  Begin(imsrt::dli::RunMode::Bmp);
  const std::string length = std::string("\0\0\0\x0e", 4);
  std::string area(14, ' '), io(40, ' ');
  auto system = [&](const char* function, std::string* idArea) {
    std::vector<const unsigned char*> arguments{reinterpret_cast<const unsigned char*>(idArea->data())};
    return session->Call(Code(function), session->ProgramPcbs()[0], const_cast<char*>(length.data()), arguments);
  };
  EXPECT_EQ(system("XRST", &area), "  ");
  EXPECT_EQ(Call("GN  ", kIn, &io), "  ");  // AAAAAAAAAA
  std::string record = V("one");
  EXPECT_EQ(Call("ISRT", kVout, &record), "  ");
  std::string id = "GSAMCK01";
  EXPECT_EQ(system("CHKP", &id), "  ");
  EXPECT_EQ(Call("GN  ", kIn, &io), "  ");  // BBBBBBBBBB, after the checkpoint
  record = V("lost");
  EXPECT_EQ(Call("ISRT", kVout, &record), "  ");
  EXPECT_EQ(Slurp(temp.path() + "/VOUT.dat"), V("one") + V("lost"));
  // The restart: input at the record after the checkpoint, output cut back to it.
  Begin(imsrt::dli::RunMode::Bmp, "GSAMCK01");
  area.assign(14, ' ');
  EXPECT_EQ(system("XRST", &area), "  ");
  EXPECT_TRUE(abends.empty()) << abends[0];
  EXPECT_EQ(Slurp(temp.path() + "/VOUT.dat"), V("one"));
  EXPECT_EQ(Call("GN  ", kIn, &io), "  ");
  EXPECT_EQ(io.substr(0, 10), "BBBBBBBBBB");
  record = V("two");
  EXPECT_EQ(Call("ISRT", kVout, &record), "  ");
  session->Finish(&id);
  EXPECT_EQ(Slurp(temp.path() + "/VOUT.dat"), V("one") + V("two"));
}

}  // namespace
}  // namespace dbtest
