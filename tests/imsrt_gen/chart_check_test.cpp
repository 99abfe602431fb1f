// chart_check_test.cpp - the DBDMAP chart at two widths and the PSBVERIFY findings.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <map>

#include "platform/imsrt/dbdmap/dbd_chart.h"
#include "platform/imsrt/psbverify/psb_check.h"
#include "tests/imsrt_gen/statement_builder.h"

namespace imsrt {
namespace {

using gen::test::Build;

constexpr const char* kShop = R"(
 DBD NAME=SHOP,ACCESS=(HDAM,OSAM)
 SEGM NAME=CUST,PARENT=0,BYTES=40
 FIELD NAME=(CUSTNO,SEQ,U),BYTES=6,START=1
 SEGM NAME=ORDER,PARENT=CUST,BYTES=(30,10)
 FIELD NAME=(ORDNO,SEQ,U),BYTES=8,START=1
 SEGM NAME=LINE,PARENT=ORDER,BYTES=20
 FIELD NAME=(LINENO,SEQ,U),BYTES=3,START=1
 SEGM NAME=NOTE,PARENT=CUST,BYTES=80
 DBDGEN
 END
)";

// A secondary index on COURSE whose source is STUDENT (IBM's example of a secondary index),
// and its index DBD.
constexpr const char* kEduc = R"(
 DBD NAME=EDUC,ACCESS=HIDAM
 SEGM NAME=COURSE,PARENT=0,BYTES=40
 FIELD NAME=(CRSNO,SEQ,U),BYTES=4,START=1
 FIELD NAME=TITLE,BYTES=30,START=5
 LCHILD NAME=(XSEG,SINDX),PTR=INDX
 XDFLD NAME=XSTUD,SEGMENT=STUDENT,SRCH=STNAME,SUBSEQ=/SX1
 SEGM NAME=STUDENT,PARENT=COURSE,BYTES=30
 FIELD NAME=(STNO,SEQ,U),BYTES=5,START=1
 FIELD NAME=STNAME,BYTES=20,START=6
 FIELD NAME=/SX1,BYTES=4,START=1
 SEGM NAME=GRADE,PARENT=STUDENT,BYTES=10
 FIELD NAME=(GRNO,SEQ,U),BYTES=2,START=1
 DBDGEN
 END
)";
constexpr const char* kSindx = R"(
 DBD NAME=SINDX,ACCESS=INDEX
 SEGM NAME=XSEG,PARENT=0,BYTES=24
 FIELD NAME=(XKEY,SEQ,U),BYTES=24,START=1
 LCHILD NAME=(COURSE,EDUC),INDEX=XSTUD
 DBDGEN
 END
)";

struct Dbd {
  gen::DbdMember member;
  std::vector<gen::Segment> segments;
  std::vector<gen::Record> records;
};

Dbd Generate(const char* source) {
  gen::GenResult result = gen::GenerateDbd(Build(source));
  EXPECT_EQ(result.returnCode, 0);
  Dbd dbd;
  if (result.objects.empty()) return dbd;
  dbd.member = gen::ParseDbdMember(result.objects[0].member);
  dbd.member.date.clear();  // keep the heading free of the generation time
  dbd.records = result.objects[0].objects;
  dbd.segments = gen::SegmentsOf(dbd.records);
  return dbd;
}

const char* const kWide =
    "\n"
    "DBD MAP OF SHOP  ACCESS HDAM,OSAM\n"
    "SEGMENTS 4  LEVELS 3\n"
    "\n"
    "+----------------+\n"
    "|CUST            |\n"
    "|SEG 1 LEVEL 1   |\n"
    "|LEN 40          |\n"
    "|KEY CUSTNO      |\n"
    "|KEYLEN 6 AT 1   |\n"
    "+----------------+\n"
    "         |\n"
    "         +-------------------+\n"
    "         |                   |\n"
    "+----------------+  +----------------+\n"
    "|ORDER           |  |NOTE            |\n"
    "|SEG 2 LEVEL 2   |  |SEG 4 LEVEL 2   |\n"
    "|LEN 10-30       |  |LEN 80          |\n"
    "|KEY ORDNO       |  |NO KEY          |\n"
    "|KEYLEN 8 AT 1   |  |                |\n"
    "+----------------+  +----------------+\n"
    "         |\n"
    "         +\n"
    "         |\n"
    "+----------------+\n"
    "|LINE            |\n"
    "|SEG 3 LEVEL 3   |\n"
    "|LEN 20          |\n"
    "|KEY LINENO      |\n"
    "|KEYLEN 3 AT 1   |\n"
    "+----------------+\n";

TEST(DbdChart, FitsTheWidthInOnePart) {
  Dbd dbd = Generate(kShop);
  dbdmap::ChartOptions options;
  options.width = 80;
  options.vertSpaces = 3;
  options.horzSpaces = 2;
  options.topBlanks = 1;
  std::string chart, error;
  ASSERT_TRUE(dbdmap::RenderChart(dbd.member, dbd.segments, options, &chart, &error)) << error;
  EXPECT_EQ(chart, kWide);
}

TEST(DbdChart, NarrowWidthPrintsWholeBoxColumnsInParts) {
  Dbd dbd = Generate(kShop);
  dbdmap::ChartOptions options;
  options.width = 30;  // room for one box column
  options.vertSpaces = 1;
  options.horzSpaces = 2;
  options.topBlanks = 0;
  options.eject = dbdmap::Eject::Both;
  std::string chart, error;
  ASSERT_TRUE(dbdmap::RenderChart(dbd.member, dbd.segments, options, &chart, &error)) << error;
  const std::string expected =
      "\f"
      "DBD MAP OF SHOP  ACCESS HDAM,O\n"  // headings are cut to the width
      "PART 1 OF 2  SEGMENTS 4  LEVEL\n"
      "\n"
      "+----------------+\n"
      "|CUST            |\n"
      "|SEG 1 LEVEL 1   |\n"
      "|LEN 40          |\n"
      "|KEY CUSTNO      |\n"
      "|KEYLEN 6 AT 1   |\n"
      "+----------------+\n"
      "         +--------\n"  // the bar goes on in part 2
      "+----------------+\n"
      "|ORDER           |\n"
      "|SEG 2 LEVEL 2   |\n"
      "|LEN 10-30       |\n"
      "|KEY ORDNO       |\n"
      "|KEYLEN 8 AT 1   |\n"
      "+----------------+\n"
      "         +\n"
      "+----------------+\n"
      "|LINE            |\n"
      "|SEG 3 LEVEL 3   |\n"
      "|LEN 20          |\n"
      "|KEY LINENO      |\n"
      "|KEYLEN 3 AT 1   |\n"
      "+----------------+\n"
      "\f"
      "DBD MAP OF SHOP  ACCESS HDAM,O\n"
      "PART 2 OF 2  SEGMENTS 4  LEVEL\n"
      "\n"
      "\n\n\n\n\n\n\n"  // level 1 has no box in this part
      "---------+\n"
      "+----------------+\n"
      "|NOTE            |\n"
      "|SEG 4 LEVEL 2   |\n"
      "|LEN 80          |\n"
      "|NO KEY          |\n"
      "|                |\n"
      "+----------------+\n"
      "\f";
  EXPECT_EQ(chart, expected);
}

TEST(DbdChart, RefusesAWidthNarrowerThanABox) {
  Dbd dbd = Generate(kShop);
  dbdmap::ChartOptions options;
  options.width = dbdmap::kBoxWidth - 1;
  std::string chart, error;
  EXPECT_FALSE(dbdmap::RenderChart(dbd.member, dbd.segments, options, &chart, &error));
  EXPECT_NE(error.find("WIDTH(17)"), std::string::npos);
}

// A catalog may hold a DBD no generator makes: a chain of 3,000 levels beside 3,000 leaves
// would need gigabytes of chart. It is refused with its size, at once and without the memory.
TEST(DbdChart, RefusesAChartThatWouldNeedGigabytes) {
  gen::DbdMember member;
  member.name = "HUGE";
  std::vector<gen::Segment> segments;
  auto add = [&](const std::string& name, const std::string& parent) {
    gen::Segment s;
    s.name = name;
    s.parent = parent;
    s.number = static_cast<int>(segments.size()) + 1;
    segments.push_back(s);
  };
  add("ROOT", "");
  for (int i = 1; i < 3000; ++i) add("C" + std::to_string(i), i == 1 ? "ROOT" : "C" + std::to_string(i - 1));
  for (int i = 0; i < 3000; ++i) add("L" + std::to_string(i), "ROOT");
  dbdmap::ChartOptions options;
  std::string chart, error;
  EXPECT_FALSE(dbdmap::RenderChart(member, segments, options, &chart, &error));
  EXPECT_NE(error.find("the chart of DBD HUGE would need"), std::string::npos) << error;
  EXPECT_NE(error.find("3000 levels"), std::string::npos) << error;
  EXPECT_TRUE(chart.empty());
}

// ---- PSB verify ----

class PsbCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    dbds_["SHOP"] = Generate(kShop);
    Dbd log;
    log.member.name = "LOG";
    log.member.access = "GSAM";
    dbds_["LOG"] = log;
    dbds_["EDUC"] = Generate(kEduc);
    dbds_["SINDX"] = Generate(kSindx);
  }

  // The DBD as PSBVERIFY reads it from the catalog: with its fields and index fields.
  static psbverify::DbdInfo Info(const Dbd& dbd) {
    psbverify::DbdInfo info = psbverify::DbdInfoOf(gen::Blank(), dbd.records);
    info.member = dbd.member;
    return info;
  }

  std::vector<psbverify::Finding> Check(const std::string& source) {
    gen::GenResult psb = gen::GeneratePsb(Build(source));
    EXPECT_LT(psb.returnCode, 8) << source;
    if (psb.objects.empty()) return {};
    return psbverify::CheckPsb(psb.objects[0].objects, [&](const std::string& name) -> std::optional<psbverify::DbdInfo> {
      auto it = dbds_.find(name);
      if (it == dbds_.end()) return std::nullopt;
      return Info(it->second);
    });
  }

  static std::string Problems(const std::vector<psbverify::Finding>& findings) {
    std::string text;
    for (const auto& f : findings)
      if (f.severity != gen::Severity::Info)
        text += "PCB " + std::to_string(f.pcb) + " " + std::to_string(static_cast<int>(f.severity)) + " " + f.message + "\n";
    return text;
  }

  std::map<std::string, Dbd> dbds_;
};

TEST_F(PsbCheck, CorrectPsbHasOnlyInformation) {
  auto findings = Check(R"(
 PCB TYPE=TP,LTERM=PRT1
 PCB TYPE=DB,DBDNAME=SHOP,PROCOPT=A,KEYLEN=17
 SENSEG NAME=CUST,PARENT=0
 SENSEG NAME=ORDER,PARENT=CUST
 SENSEG NAME=LINE,PARENT=ORDER,PROCOPT=G
 SENSEG NAME=NOTE,PARENT=CUST
 PCB TYPE=GSAM,DBDNAME=LOG,PROCOPT=LS
 PSBGEN PSBNAME=OK1
 END)");
  EXPECT_EQ(Problems(findings), "");
  EXPECT_EQ(psbverify::ReturnCode(findings), 0);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[1].message, "database PCB: DBD SHOP, KEYLEN 17, 4 sensitive segment(s)");
}

struct FaultCase {
  const char* what;
  const char* pcb;  // the PCB and its SENSEGs
  const char* expected;
};

class PsbFaults : public PsbCheck, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PsbFaults, AreReportedWithSeverity) {
  auto findings = Check(std::string(GetParam().pcb) + "\n PSBGEN PSBNAME=BAD1\n END\n");
  EXPECT_EQ(Problems(findings), GetParam().expected);
  EXPECT_EQ(psbverify::ReturnCode(findings), 8);
}

INSTANTIATE_TEST_SUITE_P(
    All, PsbFaults,
    ::testing::Values(
        FaultCase{"missing_dbd", " PCB TYPE=DB,DBDNAME=NODB,KEYLEN=6\n SENSEG NAME=CUST",
                  "PCB 1 8 DBD NODB is not generated in this location\n"},
        FaultCase{"unknown_segment", " PCB TYPE=DB,DBDNAME=SHOP,KEYLEN=6\n SENSEG NAME=CUST\n SENSEG NAME=ITEM,PARENT=CUST",
                  "PCB 1 8 sensitive segment ITEM is not a segment of DBD SHOP\n"},
        FaultCase{"wrong_parent", " PCB TYPE=DB,DBDNAME=SHOP,KEYLEN=20\n SENSEG NAME=CUST\n SENSEG NAME=ORDER,PARENT=CUST\n"
                                  " SENSEG NAME=LINE,PARENT=CUST",
                  "PCB 1 8 sensitive segment LINE has parent CUST, but in DBD SHOP its parent is ORDER\n"},
        FaultCase{"root_not_root", " PCB TYPE=DB,DBDNAME=SHOP,KEYLEN=20\n SENSEG NAME=ORDER",
                  "PCB 1 8 sensitive segment ORDER is given as a root, but its parent in DBD SHOP is CUST\n"},
        FaultCase{"out_of_order", " PCB TYPE=DB,DBDNAME=SHOP,KEYLEN=20\n SENSEG NAME=CUST\n SENSEG NAME=NOTE,PARENT=CUST\n"
                                  " SENSEG NAME=ORDER,PARENT=CUST",
                  "PCB 1 8 sensitive segment ORDER is out of hierarchical order (DBD segment 2 after 4)\n"},
        FaultCase{"keylen_short", " PCB TYPE=DB,DBDNAME=SHOP,KEYLEN=16\n SENSEG NAME=CUST\n SENSEG NAME=ORDER,PARENT=CUST\n"
                                  " SENSEG NAME=LINE,PARENT=ORDER",
                  "PCB 1 8 KEYLEN 16 is shorter than the concatenated key of LINE (17 bytes)\n"},
        FaultCase{"gsam_on_full_function", " PCB TYPE=GSAM,DBDNAME=SHOP,PROCOPT=G",
                  "PCB 1 8 DBD SHOP is not a GSAM DBD (ACCESS HDAM)\n"},
        FaultCase{"db_pcb_on_gsam", " PCB TYPE=DB,DBDNAME=LOG,KEYLEN=1\n SENSEG NAME=CUST",
                  "PCB 1 8 DBD LOG is a GSAM DBD; use a GSAM PCB\n"
                  "PCB 1 8 sensitive segment CUST is not a segment of DBD LOG\n"},
        // The index key (STNAME 20 + /SX1 4) replaces COURSE's key, then STUDENT 5 and GRADE 2:
        // 31 bytes, against 11 of the physical concatenated key.
        FaultCase{"procseq_keylen_short", " PCB TYPE=DB,DBDNAME=EDUC,KEYLEN=11,PROCSEQ=SINDX\n SENSEG NAME=COURSE\n"
                                          " SENSEG NAME=STUDENT,PARENT=COURSE\n SENSEG NAME=GRADE,PARENT=STUDENT",
                  "PCB 1 8 KEYLEN 11 is shorter than the concatenated key of the secondary structure of SINDX "
                  "(31 bytes; DFS0919I: KEYLEN should be 31)\n"},
        FaultCase{"procseq_missing_index", " PCB TYPE=DB,DBDNAME=EDUC,KEYLEN=31,PROCSEQ=NOIX\n SENSEG NAME=COURSE",
                  "PCB 1 8 processing sequence NOIX names a DBD that is not generated in this location\n"},
        FaultCase{"procseq_not_an_index", " PCB TYPE=DB,DBDNAME=EDUC,KEYLEN=31,PROCSEQ=SHOP\n SENSEG NAME=COURSE",
                  "PCB 1 8 processing sequence SHOP is a DBD of ACCESS HDAM, not an index (DFS2431I)\n"},
        FaultCase{"procseqd_not_dedb", " PCB TYPE=DB,DBDNAME=EDUC,KEYLEN=31,PROCSEQD=SINDX\n SENSEG NAME=COURSE",
                  "PCB 1 8 PROCSEQD is only for a DEDB; DBD EDUC is HIDAM: use PROCSEQ (DFS2199E)\n"},
        FaultCase{"senfld_unknown_field", " PCB TYPE=DB,DBDNAME=EDUC,KEYLEN=4\n SENSEG NAME=COURSE\n"
                                          " SENFLD NAME=TITLE,START=1\n SENFLD NAME=STNAME,START=31",
                  "PCB 1 8 SENFLD STNAME of sensitive segment COURSE is not a field of COURSE in DBD EDUC\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PsbCheck, AProcessingSequenceWithItsKeyLengthAndSensitiveFieldsIsCorrect) {
  auto findings = Check(R"(
 PCB TYPE=DB,DBDNAME=EDUC,KEYLEN=31,PROCSEQ=SINDX
 SENSEG NAME=COURSE,PARENT=0
 SENFLD NAME=TITLE,START=1,REPL=N
 SENSEG NAME=STUDENT,PARENT=COURSE
 SENSEG NAME=GRADE,PARENT=STUDENT
 PSBGEN PSBNAME=EDUCPSB
 END)");
  EXPECT_EQ(Problems(findings), "");
}

TEST_F(PsbCheck, WarningsGiveReturnCodeFour) {
  // A secondary processing sequence may start below the root; a TP PCB's LTERM is unknown.
  gen::GenResult psb = gen::GeneratePsb(Build(
      " PCB TYPE=TP,LTERM=PRT1\n PCB TYPE=TP,LTERM=NOPRT\n"
      " PCB TYPE=DB,DBDNAME=SHOP,KEYLEN=8,PROCSEQ=SHOPIX\n SENSEG NAME=ORDER\n PSBGEN PSBNAME=P\n END\n"));
  ASSERT_EQ(psb.objects.size(), 1u);
  auto findings = psbverify::CheckPsb(
      psb.objects[0].objects,
      [&](const std::string& name) -> std::optional<psbverify::DbdInfo> {
        // The processing sequence's index is in the catalog too.
        if (name == "SHOPIX") return Info(dbds_["SINDX"]);
        return psbverify::DbdInfo{dbds_["SHOP"].member, dbds_["SHOP"].segments};
      },
      [](const std::string& lterm) { return lterm == "PRT1"; });
  EXPECT_EQ(Problems(findings),
            "PCB 2 4 LTERM NOPRT is not in the printers/LTERMs catalog of this location\n"
            "PCB 3 4 sensitive segment ORDER is not the root of DBD SHOP; it must be the target of processing "
            "sequence SHOPIX\n");
  EXPECT_EQ(psbverify::ReturnCode(findings), 4);
}

TEST_F(PsbCheck, InvalidProcoptInARecordIsAnError) {
  gen::GenResult psb = gen::GeneratePsb(Build(" PCB TYPE=DB,DBDNAME=SHOP,KEYLEN=6\n SENSEG NAME=CUST\n PSBGEN PSBNAME=P\n"));
  ASSERT_EQ(psb.objects.size(), 1u);
  gen::Record record = psb.objects[0].objects[0];
  gen::PutText(record, store::layout::psb_pcb::kProcopt, "XQ");  // a catalog written by something else
  auto findings = psbverify::CheckPsb({record}, [&](const std::string&) -> std::optional<psbverify::DbdInfo> {
    return psbverify::DbdInfo{dbds_["SHOP"].member, dbds_["SHOP"].segments};
  });
  EXPECT_EQ(Problems(findings), "PCB 1 8 PROCOPT 'XQ' of sensitive segment CUST is not valid\n");
}

}  // namespace
}  // namespace imsrt
