// insert_rules_test.cpp - where ISRT puts twins that no unique key orders: RULES= FIRST, LAST
// and HERE (before the twin the position is on, else first), F and L on the ISRT's SSA, twins
// of a non-unique key among those of equal key; twins that must make room keep their
// dependents.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>

#include "db_fixture.h"
#include "platform/imsrt/dli/dli_session.h"

namespace dbtest {
namespace {

const char kOrderDbd[] =
    "         DBD   NAME=ORDDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=ORDER,PARENT=0,BYTES=4\n"
    "         FIELD NAME=(ORDNO,SEQ,U),BYTES=4,START=1,TYPE=C\n"
    "         SEGM  NAME=FNOTE,PARENT=ORDER,BYTES=4,RULES=(LLL,FIRST)\n"
    "         SEGM  NAME=LNOTE,PARENT=ORDER,BYTES=4\n"
    "         SEGM  NAME=HNOTE,PARENT=ORDER,BYTES=4,RULES=(LLL,HERE)\n"
    "         SEGM  NAME=HDET,PARENT=HNOTE,BYTES=4\n"
    "         SEGM  NAME=ITEM,PARENT=ORDER,BYTES=4,RULES=(,HERE)\n"
    "         FIELD NAME=(ITEMCD,SEQ,M),BYTES=1,START=1,TYPE=C\n"
    "         DBDGEN\n"
    "         FINISH\n"
    "         END\n";

const char kData[] =
    "IMSUNLOAD DBD=ORDDB VERSION=1\n"
    "ORDER \"O001\"\n"
    "  FNOTE \"F1  \"\n  FNOTE \"F2  \"\n"
    "  LNOTE \"L1  \"\n"
    "  HNOTE \"H1  \"\n  HNOTE \"H2  \"\n    HDET \"D2  \"\n  HNOTE \"H3  \"\n"
    "  ITEM \"A 1 \"\n  ITEM \"B 1 \"\n"
    "END SEGMENTS=10\n";

class InsertRulesTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    dbd = Generate(kOrderDbd);
    auto db = ZeroLoaded(dbd);
    std::string error;
    ASSERT_TRUE(LoadText(*db, kData, false, &error)) << error;
    Store("ORDPCB   PCB   TYPE=DB,DBDNAME=ORDDB,PROCOPT=A,KEYLEN=5\n"
          "         SENSEG NAME=ORDER,PARENT=0\n"
          "         SENSEG NAME=FNOTE,PARENT=ORDER\n"
          "         SENSEG NAME=LNOTE,PARENT=ORDER\n"
          "         SENSEG NAME=HNOTE,PARENT=ORDER\n"
          "         SENSEG NAME=HDET,PARENT=HNOTE\n"
          "         SENSEG NAME=ITEM,PARENT=ORDER\n"
          "         PSBGEN PSBNAME=ORDPSB,LANG=C\n"
          "         END\n");
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
    ASSERT_TRUE(Start("ORDPSB", &error)) << error;
  }

  std::string Call(const char* function, std::string io, const std::vector<std::string>& ssas, std::size_t pcb = 0) {
    io.resize(16, ' ');
    std::vector<const unsigned char*> pointers;
    for (const std::string& s : ssas) pointers.push_back(reinterpret_cast<const unsigned char*>(s.c_str()));
    return session->Call(reinterpret_cast<const unsigned char*>(function), session->ProgramPcbs()[pcb], io.data(), pointers);
  }

  bool Start(const std::string& psb, std::string* error) {
    session = std::make_unique<imsrt::dli::DliSession>();
    imsrt::dli::RunOptions options;
    options.psb = psb;
    std::vector<std::string> warnings;
    return session->Start(options, error, &warnings);
  }

  imsrt::db::DatabaseDescription dbd;
  std::unique_ptr<imsrt::dli::DliSession> session;
};

TEST_F(InsertRulesTest, TwinsWithoutAUniqueKeyGoWhereTheirRuleSays) {
  const std::string order = "ORDER   (ORDNO    =O001)";
  struct Row {
    const char* function;
    std::vector<std::string> ssas;
    const char* data;
  } rows[] = {
      // FIRST before all twins, L on the SSA last; LAST after all, F first.
      {"ISRT", {order, "FNOTE    "}, "F3  "},
      {"ISRT", {order, "FNOTE   *L "}, "F4  "},
      {"ISRT", {order, "LNOTE    "}, "L2  "},
      {"ISRT", {order, "LNOTE   *F "}, "L0  "},
      // HERE without a position on an HNOTE: first; then before the one just inserted.
      {"GU  ", {order}, ""},
      {"ISRT", {order, "HNOTE    "}, "H0  "},
      {"ISRT", {order, "HNOTE    "}, "HA  "},
      // Positioned on H2's dependent: before H2, which keeps its HDET.
      {"GU  ", {order, "HNOTE    ", "HDET     "}, ""},
      {"ISRT", {order, "HNOTE    "}, "HB  "},
      {"ISRT", {order, "HNOTE   *L "}, "HC  "},
      // A non-unique key: before the twin of equal key the position is on, else first among
      // those of its key.
      {"GU  ", {order, "ITEM    (ITEMCD   =B)"}, ""},
      {"ISRT", {order, "ITEM     "}, "B 2 "},
      {"ISRT", {order, "ITEM     "}, "A 2 "},
      {"ISRT", {order, "ITEM     "}, "C 1 "},
  };
  for (const Row& r : rows) EXPECT_EQ(Call(r.function, r.data, r.ssas), "  ") << r.function << " " << r.ssas.back() << " " << r.data;
  std::string error;
  ASSERT_TRUE(session->Finish(&error)) << error;
  session.reset();
  auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Read, &error);
  EXPECT_EQ(UnloadText(*db),
            "IMSUNLOAD DBD=ORDDB VERSION=1\n"
            "ORDER \"O001\"\n"
            "  FNOTE \"F3  \"\n  FNOTE \"F1  \"\n  FNOTE \"F2  \"\n  FNOTE \"F4  \"\n"
            "  LNOTE \"L0  \"\n  LNOTE \"L1  \"\n  LNOTE \"L2  \"\n"
            "  HNOTE \"HA  \"\n  HNOTE \"H0  \"\n  HNOTE \"H1  \"\n  HNOTE \"HB  \"\n  HNOTE \"H2  \"\n    HDET \"D2  \"\n"
            "  HNOTE \"H3  \"\n  HNOTE \"HC  \"\n"
            "  ITEM \"A 2 \"\n  ITEM \"A 1 \"\n  ITEM \"B 2 \"\n  ITEM \"B 1 \"\n  ITEM \"C 1 \"\n"
            "END SEGMENTS=21\n");
}

// Twins that move to make room take their unique secondary index entries along: the index
// stays in step (read through it) and still refuses a duplicate (NI).
TEST_F(InsertRulesTest, MovedTwinsKeepTheirSecondaryIndexEntries) {
  session.reset();
  const imsrt::db::DatabaseDescription tags = Generate(
      "         DBD   NAME=TAGDB,ACCESS=(HIDAM,OSAM)\n"
      "         SEGM  NAME=ORDER,PARENT=0,BYTES=4\n"
      "         FIELD NAME=(ORDNO,SEQ,U),BYTES=4,START=1,TYPE=C\n"
      "         SEGM  NAME=TAG,PARENT=ORDER,BYTES=4,RULES=(LLL,FIRST)\n"
      "         FIELD NAME=TAGNAME,BYTES=4,START=1,TYPE=C\n"
      "         LCHILD NAME=(TAGIXS,TAGIX),PTR=INDX\n"
      "         XDFLD NAME=XTAG,SRCH=TAGNAME\n"
      "         DBDGEN\n         FINISH\n         END\n");
  Store(
      "         DBD   NAME=TAGIX,ACCESS=(INDEX,VSAM)\n"
      "         SEGM  NAME=TAGIXS,PARENT=0,BYTES=4\n"
      "         FIELD NAME=(TAGKEY,SEQ,U),BYTES=4,START=1,TYPE=C\n"
      "         LCHILD NAME=(TAG,TAGDB),INDEX=XTAG\n"
      "         DBDGEN\n         FINISH\n         END\n");
  // The utility zero-loads the database with its index.
  ASSERT_EQ(std::system((std::string(IMSUTILCMD) + " ZEROLOAD TAGDB REPLACE > /dev/null 2>&1").c_str()), 0);
  Store("TAGPCB   PCB   TYPE=DB,DBDNAME=TAGDB,PROCOPT=A,KEYLEN=8\n"
        "         SENSEG NAME=ORDER,PARENT=0\n"
        "         SENSEG NAME=TAG,PARENT=ORDER\n"
        "BYTAG    PCB   TYPE=DB,DBDNAME=TAGDB,PROCOPT=G,KEYLEN=8,PROCSEQ=TAGIX\n"
        "         SENSEG NAME=TAG,PARENT=0\n"
        "         PSBGEN PSBNAME=TAGPSB,LANG=C\n"
        "         END\n");
  std::string error;
  ASSERT_TRUE(Start("TAGPSB", &error)) << error;
  const std::string order = "ORDER   (ORDNO    =O001)";
  ASSERT_EQ(Call("ISRT", "O001", {"ORDER    "}), "  ");
  // Each goes first: the free twin numbers before the first run out, and the twins move.
  const char* names[] = {"T1  ", "T2  ", "T3  ", "T4  ", "T5  ", "T6  ", "T7  ", "T8  "};
  for (const char* name : names) EXPECT_EQ(Call("ISRT", name, {order, "TAG      "}), "  ") << name << session->UnansweredError();
  EXPECT_EQ(Call("ISRT", "T3  ", {order, "TAG      "}), "NI");
  for (const char* name : names)
    EXPECT_EQ(Call("GU  ", "", {std::string("TAG     (XTAG     =") + name + ")"}, 1), "  ") << name << session->UnansweredError();
  ASSERT_TRUE(session->Finish(&error)) << error;
  session.reset();
  auto db = imsrt::db::Database::Open(location, tags, imsrt::db::Database::Mode::Read, &error);
  EXPECT_EQ(UnloadText(*db),
            "IMSUNLOAD DBD=TAGDB VERSION=1\nORDER \"O001\"\n"
            "  TAG \"T8  \"\n  TAG \"T7  \"\n  TAG \"T6  \"\n  TAG \"T5  \"\n"
            "  TAG \"T4  \"\n  TAG \"T3  \"\n  TAG \"T2  \"\n  TAG \"T1  \"\n"
            "END SEGMENTS=9\n");
}

}  // namespace
}  // namespace dbtest
