// ssa_test.cpp - SSAs as a program writes them: valid forms read into their parts, invalid
// ones answered with the status IMS gives, and qualification sets evaluated AND before OR.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "platform/imsrt/dli/ssa.h"

namespace dbtest {
namespace {

using imsrt::dli::ParseSsa;
using imsrt::dli::Relation;
using imsrt::dli::Ssa;

struct SsaCase {
  std::string text;
  std::string status;        // "" valid
  std::string codes = "";
  std::size_t statements = 0;
  std::size_t length = 0;    // bytes taken, for a valid SSA
};

class SsaTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    dbd = Generate(kShopDbd);
    sensitive = {true, true, true, false};  // NOTE is not sensitive
  }
  std::string Parse(const std::string& text, Ssa* ssa, std::size_t limit = 0) {
    return ParseSsa(reinterpret_cast<const unsigned char*>(text.data()), limit ? limit : text.size(), dbd, sensitive, ssa);
  }
  imsrt::db::DatabaseDescription dbd;
  std::vector<bool> sensitive;
};

TEST_F(SsaTest, ValidAndInvalidSsas) {
  const std::string n = std::string(1, '\xAC');  // the "not" sign of a Latin-1 program
  const std::vector<SsaCase> cases = {
      {"CUSTOMER ", "", "", 0, 9},
      {"ORDER    ", "", "", 0, 9},
      {"CUSTOMER*D ", "", "D", 0, 11},
      {"CUSTOMER*-- ", "", "", 0, 12},
      {"CUSTOMER*Q1 ", "", "", 0, 12},
      {"CUSTOMER(CUSTNO   =C001)", "", "", 1, 24},
      {"CUSTOMER*DP(CUSTNO  = C001)", "", "DP", 1, 27},
      {"CUSTOMER(CUSTNO  >=C001*CUSTNAMEEQAlice   )", "", "", 2, 43},
      {"CUSTOMER(CUSTNO  EQC001+CUSTNO  EQC002)", "", "", 2, 39},
      {"CUSTOMER(CUSTNO  &=C001)", "AJ"},
      {"CUSTOMER(CUSTNO  !=C001)", "", "", 1, 24},
      {"CUSTOMER(CUSTNO  " + n + "=C001)", "", "", 1, 24},
      {"CUSTOMER(CUSTNO  =" + n + "C001)", "", "", 1, 24},
      {"ORDER   *C(C001O01)", "", "C", 0, 19},
      {"ITEM    (ITEMNO  LTI2)", "", "", 1, 22},
      {"CUSTOMERX", "AJ"},
      {"CUSTOMR  ", "AC"},
      {"NOTE     ", "AC"},
      {"CUSTOMER*X ", "AJ"},
      {"CUSTOMER*S1 ", "AJ"},
      {"CUSTOMER(CUSTNAM  =C001)", "AK"},
      {"CUSTOMER(CUSTNO  ~=C001)", "AJ"},
      {"CUSTOMER(CUSTNO   =C001", "AJ"},
      {"CUSTOMER(CUSTNO   =C001#CUSTNO   =C002)", "AJ"},
      {"CUSTOMER(CUSTNO   =C001 CUSTNO   =C002)", "AJ"},
      {"CUSTOMER*C ", "AJ"},
      {"ORDER   *C(C001O0)", "AJ"},
      {"CUSTOMER", "AJ"},
  };
  for (const SsaCase& c : cases) {
    Ssa ssa;
    EXPECT_EQ(Parse(c.text, &ssa), c.status) << c.text;
    if (!c.status.empty()) continue;
    EXPECT_EQ(ssa.commandCodes, c.codes) << c.text;
    EXPECT_EQ(ssa.qualifications.size(), c.statements) << c.text;
    EXPECT_EQ(ssa.length, c.length) << c.text;
  }
}

TEST_F(SsaTest, AnSsaLongerThanItsBufferIsRefused) {
  Ssa ssa;
  EXPECT_EQ(Parse("CUSTOMER(CUSTNO   =C001)", &ssa, 23), "AJ") << "the closing parenthesis lies past the buffer";
  EXPECT_EQ(Parse("CUSTOMER ", &ssa, 8), "AJ");
  EXPECT_EQ(Parse("CUSTOMER*DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD ", &ssa), "AJ") << "no end of the command codes";
}

TEST_F(SsaTest, StatementsAreReadAsAndSetsJoinedByOr) {
  struct Case {
    std::string ssa, data;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"CUSTOMER(CUSTNO   =C001)", "C001Alice   ", true},
      {"CUSTOMER(CUSTNO   =C001)", "C002Alice   ", false},
      {"CUSTOMER(CUSTNO   >C001)", "C002Alice   ", true},
      {"CUSTOMER(CUSTNO  <=C001)", "C002Alice   ", false},
      {"CUSTOMER(CUSTNO  NEC001)", "C002Alice   ", true},
      // (CUSTNO >= C002 AND CUSTNAME = Bob) OR CUSTNO = C001
      {"CUSTOMER(CUSTNO  >=C002*CUSTNAME =Bob     +CUSTNO   =C001)", "C003Bob     ", true},
      {"CUSTOMER(CUSTNO  >=C002*CUSTNAME =Bob     +CUSTNO   =C001)", "C003Alice   ", false},
      {"CUSTOMER(CUSTNO  >=C002*CUSTNAME =Bob     +CUSTNO   =C001)", "C001Alice   ", true},
      {"CUSTOMER(CUSTNO   =C009|CUSTNO   =C001&CUSTNAME =Zed     )", "C001Alice   ", false},
      // Values compare as bytes: 'a' (0x61) is greater than 'B' (0x42).
      {"CUSTOMER(CUSTNAME >Bob     )", "C001alice   ", true},
  };
  for (const Case& c : cases) {
    Ssa ssa;
    ASSERT_EQ(Parse(c.ssa, &ssa), "") << c.ssa;
    EXPECT_EQ(ssa.Matches(c.data), c.matches) << c.ssa << " on " << c.data;
  }
}

}  // namespace
}  // namespace dbtest
