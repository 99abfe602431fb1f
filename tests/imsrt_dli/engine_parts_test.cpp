// engine_parts_test.cpp - the parts a database call is made of: the search plan read from the
// SSAs, and the status a get call answers from what its search came to.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "platform/imsrt/dli/get_status.h"
#include "platform/imsrt/dli/search_plan.h"

namespace dbtest {
namespace {

using imsrt::dli::Function;
using imsrt::dli::GetOutcome;
using imsrt::dli::SearchPlan;
using imsrt::dli::SearchPlans;

class EnginePartsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    dbd = Generate(kShopDbd);
  }
  // The SSAs where the strings keep them, as a program's storage would.
  const SearchPlan& Read(const std::vector<const std::string*>& texts) {
    std::vector<const unsigned char*> addresses;
    for (const std::string* t : texts) addresses.push_back(reinterpret_cast<const unsigned char*>(t->data()));
    return plans.Read(addresses, 64, dbd, sensitive);
  }
  imsrt::db::DatabaseDescription dbd;
  std::vector<bool> sensitive = {true, true, true, true};
  SearchPlans plans;
};

// The plan has a level for each segment from the root down to the last SSA's; the command
// codes land on their level: V holds its level and those above, U its own only, D marks the
// levels the path call returns, P the parentage level.
TEST_F(EnginePartsTest, ThePlanPutsEachSsaAndItsCommandCodesOnItsLevel) {
  const std::string customer = "CUSTOMER*D(CUSTNO   =C001)", order = "ORDER   *VP ", item = "ITEM    *L ";
  const SearchPlan& plan = Read({&customer, &order, &item});
  ASSERT_EQ(plan.status, "");
  ASSERT_EQ(plan.path, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(plan.stay, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(plan.into, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(plan.last, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(plan.pathCall);
  EXPECT_TRUE(plan.stays);
  EXPECT_EQ(plan.parentageLevel, 2);
  EXPECT_EQ(plan.lengths, (std::vector<std::size_t>{26, 12, 11}));

  // A level without an SSA is in the path with no requirement; U holds its level only.
  const std::string itemU = "ITEM    *U ";
  const SearchPlan& missing = Read({&itemU});
  EXPECT_EQ(missing.path, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(missing.At(0), nullptr);
  EXPECT_EQ(missing.At(1), nullptr);
  ASSERT_NE(missing.At(2), nullptr);
  EXPECT_EQ(missing.stay, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(missing.parentageLevel, 0);
}

// A program moves the next key into the same SSA and calls again: the plan must hold the new
// value, and an SSA that became shorter at the same address is read as what it is now.
TEST_F(EnginePartsTest, AnSsaChangedInPlaceIsReadAgain) {
  std::string ssa = "CUSTOMER(CUSTNO   =C001)";
  ASSERT_EQ(Read({&ssa}).ssas[0].qualifications.at(0).value, "C001");
  ssa.replace(19, 4, "C002");
  ASSERT_EQ(Read({&ssa}).ssas[0].qualifications.at(0).value, "C002");
  // A value's bytes are the value's, whatever they look like; an operator changed with the
  // value is read as the new operator, and a concatenated key takes its new bytes too.
  ssa.replace(19, 4, "C)*3");
  ASSERT_EQ(Read({&ssa}).ssas[0].qualifications.at(0).value, "C)*3");
  ssa.replace(17, 6, ">=C004");
  const SearchPlan& from = Read({&ssa});
  EXPECT_EQ(from.ssas[0].qualifications.at(0).relation, imsrt::dli::Relation::GreaterEqual);
  EXPECT_EQ(from.ssas[0].qualifications.at(0).value, "C004");
  std::string keyed = "CUSTOMER*C(C001)";
  ASSERT_EQ(Read({&keyed}).ssas[0].concatenatedKey, "C001");
  keyed.replace(11, 4, "C007");
  EXPECT_EQ(Read({&keyed}).ssas[0].concatenatedKey, "C007");
  ssa.replace(8, 1, " ");
  const SearchPlan& plain = Read({&ssa});
  EXPECT_EQ(plain.status, "");
  EXPECT_TRUE(plain.ssas[0].qualifications.empty());
  EXPECT_EQ(plain.lengths[0], 9u);
  // A bad SSA is answered each time, not kept as a plan.
  ssa = "CUSTOMER(NOSUCH   =C001)";
  EXPECT_EQ(Read({&ssa}).status, "AK");
  EXPECT_EQ(Read({&ssa}).failedSsa, 1u);
  const std::string order = "ORDER    ", customer = "CUSTOMER ";
  EXPECT_EQ(Read({&order, &customer}).status, "AC");
}

// IBM, DL/I status codes for GU, GN and GNP.
TEST_F(EnginePartsTest, TheStatusOfAGetCallComesFromWhatItsSearchFound) {
  const int customer = 0, order = 1, item = 2, note = 3;
  struct Case {
    Function function;
    bool qualified, stays, found, failed;
    int before, after;
    const char* status;
  };
  const std::vector<Case> cases = {
      {Function::GN, false, false, true, false, item, order, "GA"},     // up a level
      {Function::GNP, false, false, true, false, item, customer, "GA"},
      {Function::GN, false, false, true, false, order, note, "GK"},     // another type, same level
      {Function::GN, false, false, true, false, order, order, "  "},    // a twin
      {Function::GN, false, false, true, false, order, item, "  "},     // down
      {Function::GN, false, false, true, false, -1, customer, "  "},    // the first call
      {Function::GN, true, false, true, false, item, order, "  "},      // qualified: no GA
      {Function::GU, false, false, true, false, item, customer, "  "},  // GU: no GA
      {Function::GN, false, false, false, false, order, -1, "GB"},      // off the end
      {Function::GN, true, false, false, false, order, -1, "GB"},
      {Function::GN, true, true, false, false, order, -1, "GE"},        // held under a parent by U or V
      {Function::GU, true, false, false, false, order, -1, "GE"},
      {Function::GNP, false, false, false, false, order, -1, "GE"},
      {Function::GN, false, false, false, true, order, -1, "AO"},       // the read failed
  };
  for (const Case& c : cases) {
    GetOutcome o;
    o.function = c.function;
    o.qualified = c.qualified;
    o.stays = c.stays;
    o.found = c.found;
    o.failed = c.failed;
    o.before = c.before;
    o.after = c.after;
    EXPECT_STREQ(GetStatus(dbd, o), c.status) << imsrt::dli::FunctionCode(c.function) << " from " << c.before << " to "
                                              << c.after;
  }
}

}  // namespace
}  // namespace dbtest
