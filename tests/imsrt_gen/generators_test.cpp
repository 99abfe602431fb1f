// generators_test.cpp - DBD, PSB and MFS generation: records byte for byte and every check.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/imsrt/gen/generators.h"
#include "tests/imsrt_gen/statement_builder.h"

namespace imsrt::gen {
namespace {

using test::Build;

std::string Text(const Record& record) { return std::string(record.begin(), record.end()); }

// The record as text, checked against `prefix` followed by blanks, except for the bytes of
// the generation stamp at `stampAt` (16 digits), which must be digits.
void ExpectRecord(const Record& record, const std::string& prefix, int stampAt = -1) {
  std::string text = Text(record);
  std::string expected = prefix + std::string(256 - prefix.size(), ' ');
  if (stampAt >= 0) {
    for (int i = stampAt; i < stampAt + 16; ++i) {
      EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << "stamp byte " << i;
      expected[i] = text[i];
    }
  }
  EXPECT_EQ(text, expected);
}

std::string Messages(const GenResult& result) {
  std::string all;
  for (const auto& d : result.diagnostics) all += FormatDiagnostic(d) + "\n";
  return all;
}

constexpr const char* kShopDbd = R"(
 DBD NAME=SHOPDB,ACCESS=(HIDAM,OSAM)
 DATASET DD1=SHOPDD
 SEGM NAME=CUSTOMER,PARENT=0,BYTES=120,RULES=(,HERE),PTR=TWINBWD
 FIELD NAME=(CUSTNO,SEQ,U),BYTES=6,START=1,TYPE=C
 FIELD NAME=CUSTNAME,BYTES=40,START=7,TYPE=C
 FIELD BYTES=10,START=47,TYPE=C
 LCHILD NAME=(CUSTIX,SHOPIX),PTR=INDX
 XDFLD NAME=XNAME,SRCH=CUSTNAME
 SEGM NAME=ORDER,PARENT=((CUSTOMER,DBLE)),BYTES=(80,20)
 FIELD NAME=(ORDERNO,SEQ,M),BYTES=8,START=3,TYPE=P,DATATYPE=DECIMAL
 SEGM NAME=ITEM,PARENT=ORDER,BYTES=30
 FIELD NAME=ITEMNO,BYTES=4,START=1
 SEGM NAME=ADDRESS,PARENT=CUSTOMER,BYTES=60
 DFSMARSH ENCODING=Cp1047
 DBDGEN
 FINISH
 END
)";

TEST(DbdGen, WritesMemberSegmentAndFieldRecordsInHierarchicalOrder) {
  GenResult result = GenerateDbd(Build(kShopDbd));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  ASSERT_EQ(result.objects.size(), 1u);
  const GeneratedObject& dbd = result.objects[0];
  EXPECT_EQ(dbd.file, store::File::DbdGens);
  EXPECT_EQ(dbd.name, "SHOPDB");
  std::string member = "SHOPDB   HIDAM   OSAM    00403";
  member += std::string(98 - member.size(), ' ');
  ExpectRecord(dbd.member, member, 98);
  ASSERT_EQ(dbd.objects.size(), 12u);
  // Each segment record is followed by the field records of its FIELD statements.
  //                             dbd     K seg       no lv parent     min   len        key      klen  kstart fields
  ExpectRecord(dbd.objects[0], "SHOPDB   CUSTOMER00101        0012000120     CUSTNO  0000600001003U");
  //                             dbd       Kseg      sno fno name    start len  T S
  ExpectRecord(dbd.objects[1], "SHOPDB  FCUSTOMER001001CUSTNO  0000100006CU");
  ExpectRecord(dbd.objects[2], "SHOPDB  FCUSTOMER001002CUSTNAME0000700040C ");
  ExpectRecord(dbd.objects[3], "SHOPDB  FCUSTOMER001003        0004700010C ");
  ExpectRecord(dbd.objects[4], "SHOPDB   ORDER   00202CUSTOMER0002000080     ORDERNO 0000800003001M");
  ExpectRecord(dbd.objects[5], "SHOPDB  FORDER   002001ORDERNO 0000300008PM");
  ExpectRecord(dbd.objects[6], "SHOPDB   ITEM    00303ORDER   0003000030                       001");
  ExpectRecord(dbd.objects[7], "SHOPDB  FITEM    003001ITEMNO  0000100004C ");
  ExpectRecord(dbd.objects[8], "SHOPDB   ADDRESS 00402CUSTOMER0006000060                       000");
  // After the hierarchy, CUSTOMER's RULES= (HERE: where its twins go), then its LCHILD and
  // XDFLD statements.
  std::string relation = "SHOPDB  RCUSTOMER001";
  ExpectRecord(dbd.objects[9], relation + std::string(78 - relation.size(), ' ') + "HERE");
  //                              dbd     L seg     sno child   dbd     ptr
  ExpectRecord(dbd.objects[10], "SHOPDB  LCUSTOMER001CUSTIX  SHOPIX  INDX");
  //                              dbd     X seg     sno name    source  index   srch (44)
  std::string xdfld = "SHOPDB  XCUSTOMER001XNAME   CUSTOMERSHOPIX  CUSTNAME";
  xdfld += std::string(184 - xdfld.size(), ' ') + "00040";  // the index key: CUSTNAME's 40 bytes
  ExpectRecord(dbd.objects[11], xdfld);
  std::vector<Segment> segments = SegmentsOf(dbd.objects);
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(segments[3].name, "ADDRESS");
  DbdField orderNo = ParseField(dbd.objects[5]);
  EXPECT_TRUE(IsFieldRecord(dbd.objects[5]));
  EXPECT_FALSE(IsFieldRecord(dbd.objects[4]));
  EXPECT_EQ(orderNo.segment, "ORDER");
  EXPECT_EQ(orderNo.name, "ORDERNO");
  EXPECT_EQ(orderNo.start, 3);
  EXPECT_EQ(orderNo.length, 8);
  EXPECT_EQ(orderNo.type, 'P');
  EXPECT_EQ(orderNo.sequence, store::layout::dbd_field::kMultiple);
}

TEST(DbdGen, OutOfOrderSegmentIsWarnedAndPlacedUnderItsParent) {
  GenResult result = GenerateDbd(Build(R"(
 DBD NAME=D1,ACCESS=HDAM
 SEGM NAME=A,PARENT=0,BYTES=10
 SEGM NAME=B,PARENT=A,BYTES=10
 SEGM NAME=C,PARENT=A,BYTES=10
 SEGM NAME=D,PARENT=B,BYTES=10
 DBDGEN
 END)"));
  EXPECT_EQ(result.returnCode, 4) << Messages(result);
  EXPECT_NE(Messages(result).find("line 6: warning: segment D is not in hierarchical order"),
            std::string::npos) << Messages(result);
  ASSERT_EQ(result.objects.size(), 1u);
  std::string order;
  for (const auto& s : SegmentsOf(result.objects[0].objects)) order += s.name + s.parent + " ";
  EXPECT_EQ(order, "A BA DB CA ");
  EXPECT_EQ(SegmentsOf(result.objects[0].objects)[2].number, 3);
}

// A logical child with its physical and logical parents, its virtual pair (SOURCE=) and an
// index DBD's LCHILD (INDEX=), as IBM's DBDGEN takes them, read back through the codec.
TEST(DbdGen, KeepsLogicalRelationshipsAndLchilds) {
  GenResult result = GenerateDbd(Build(R"(
 DBD NAME=ORDDB,ACCESS=HDAM
 SEGM NAME=ORDER,PARENT=0,BYTES=20
 FIELD NAME=(ORDNO,SEQ,U),BYTES=6,START=1
 SEGM NAME=ORDITEM,BYTES=30,RULES=(PLV,LAST),                          X
               PARENT=((ORDER,DBLE),(ITEM,PHYSICAL,ITEMDB))
 SEGM NAME=VIRTCUST,PARENT=ORDER,SOURCE=((CUSTORD,DATA,CUSTDB))
 LCHILD NAME=(CUSTORD,CUSTDB),PAIR=VIRTCUST,PTR=DBLE,RULES=LAST
 DBDGEN
 END)"));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  std::vector<store::codec::Relation> relations;
  std::vector<store::codec::Lchild> lchilds;
  for (const Record& r : result.objects[0].objects) {
    if (store::codec::ObjectKind(r) == store::layout::dbd_object::kRelation)
      relations.push_back(store::codec::ParseRelation(r));
    if (store::codec::ObjectKind(r) == store::layout::dbd_object::kLchild)
      lchilds.push_back(store::codec::ParseLchild(r));
  }
  EXPECT_EQ(SegmentsOf(result.objects[0].objects).size(), 3u) << "only segments read as segments";
  ASSERT_EQ(relations.size(), 2u);
  EXPECT_EQ(relations[0].segment, "ORDITEM");
  EXPECT_EQ(relations[0].parentPointer, "DBLE");
  EXPECT_EQ(relations[0].logicalParent, "ITEM");
  EXPECT_EQ(relations[0].logicalKey, 'P');
  EXPECT_EQ(relations[0].logicalParentDbd, "ITEMDB");
  EXPECT_EQ(relations[0].rules, "PLV");
  EXPECT_EQ(relations[1].segment, "VIRTCUST");
  EXPECT_EQ(relations[1].sources[0].segment, "CUSTORD");
  EXPECT_EQ(relations[1].sources[0].data, 'D');
  EXPECT_EQ(relations[1].sources[0].dbd, "CUSTDB");
  ASSERT_EQ(lchilds.size(), 1u);
  EXPECT_EQ(lchilds[0].segment, "VIRTCUST");
  EXPECT_EQ(lchilds[0].child, "CUSTORD");
  EXPECT_EQ(lchilds[0].pair, "VIRTCUST");
  EXPECT_EQ(lchilds[0].pointer, "DBLE");
  EXPECT_EQ(lchilds[0].rules, "LAST");
}

// A FIELD with EXTERNALNAME= only has no DL/I name, and a RELSTART= under it by its external
// name starts within it; /SX needs no BYTES= (IBM, DBDGEN: FIELD statement).
TEST(DbdGen, ExternalNameOnlyFieldsAndSystemFields) {
  GenResult result = GenerateDbd(Build(R"(
 DBD NAME=DEMODB,ACCESS=HDAM
 SEGM NAME=CUST,PARENT=0,BYTES=100
 FIELD NAME=(CUSTNO,SEQ,U),BYTES=6,START=1
 FIELD EXTERNALNAME=ADDRESS,BYTES=40,START=61
 FIELD NAME=CITY,BYTES=10,RELSTART=31,PARENT=ADDRESS
 FIELD NAME=/SX1
 DBDGEN
 END)"));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  std::vector<DbdField> fields;
  for (const Record& r : result.objects[0].objects)
    if (IsFieldRecord(r)) fields.push_back(ParseField(r));
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[1].name, "");
  EXPECT_EQ(fields[1].externalName, "ADDRESS");
  EXPECT_EQ(fields[2].start, 91);
  EXPECT_EQ(fields[3].name, "/SX1");
  EXPECT_EQ(fields[3].length, 4);
}

std::string Chain(int levels) {
  std::string source = " DBD NAME=DEEP\n SEGM NAME=S1,PARENT=0,BYTES=10\n";
  for (int i = 2; i <= levels; ++i)
    source += " SEGM NAME=S" + std::to_string(i) + ",PARENT=S" + std::to_string(i - 1) + ",BYTES=10\n";
  return source + " DBDGEN\n END\n";
}

std::string Wide(int segments) {
  std::string source = " DBD NAME=WIDE\n SEGM NAME=ROOT,PARENT=0,BYTES=10\n";
  for (int i = 2; i <= segments; ++i) source += " SEGM NAME=C" + std::to_string(i) + ",PARENT=ROOT,BYTES=5\n";
  return source + " DBDGEN\n END\n";
}

struct CheckCase {
  const char* what;
  std::string source;
  int returnCode;
  std::string message;  // "line N: severity: text" prefix expected among the diagnostics
};

class DbdChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DbdChecks, ReportsWithLineAndSeverity) {
  const CheckCase& c = GetParam();
  GenResult result = GenerateDbd(Build(c.source));
  EXPECT_EQ(result.returnCode, c.returnCode) << Messages(result);
  EXPECT_NE(Messages(result).find(c.message), std::string::npos) << Messages(result);
  EXPECT_EQ(result.objects.empty(), c.returnCode >= 8);
}

const std::string kHead = " DBD NAME=D1,ACCESS=HDAM\n SEGM NAME=ROOT,PARENT=0,BYTES=20\n";

INSTANTIATE_TEST_SUITE_P(
    All, DbdChecks,
    ::testing::Values(
        CheckCase{"name starts with digit", " DBD NAME=1ABC\n SEGM NAME=A,BYTES=1\n DBDGEN\n", 8,
                  "line 1: error: DBD name '1ABC' is not a valid name"},
        CheckCase{"name too long", kHead + " SEGM NAME=ABCDEFGHI,PARENT=ROOT,BYTES=1\n", 8,
                  "line 3: error: segment name 'ABCDEFGHI'"},
        CheckCase{"bad character", kHead + " SEGM NAME=AB-C,PARENT=ROOT,BYTES=1\n", 8,
                  "line 3: error: segment name 'AB-C'"},
        CheckCase{"national characters are fine", kHead + " SEGM NAME=$A#@9,PARENT=ROOT,BYTES=1\n DBDGEN\n END\n", 0, ""},
        CheckCase{"parent defined later", kHead + " SEGM NAME=B,PARENT=C,BYTES=1\n SEGM NAME=C,PARENT=ROOT,BYTES=1\n", 8,
                  "line 3: error: parent C of segment B is not defined before it"},
        CheckCase{"second root", kHead + " SEGM NAME=R2,PARENT=0,BYTES=1\n", 8,
                  "line 3: error: segment R2 is a second root segment"},
        CheckCase{"duplicate segment", kHead + " SEGM NAME=ROOT,PARENT=ROOT,BYTES=1\n", 8,
                  "line 3: error: segment ROOT is defined twice"},
        CheckCase{"two sequence fields",
                  kHead + " FIELD NAME=(K1,SEQ,U),BYTES=2,START=1\n FIELD NAME=(K2,SEQ,U),BYTES=2,START=3\n", 8,
                  "line 4: error: segment ROOT has a second sequence field K2"},
        CheckCase{"sequence field past the end", kHead + " FIELD NAME=(K1,SEQ,U),BYTES=8,START=15\n", 8,
                  "line 3: error: field K1 (start 15, 8 bytes) lies outside segment ROOT of 20 bytes"},
        CheckCase{"unnamed field past the end", kHead + " FIELD BYTES=21,START=1\n", 8,
                  "line 3: error: field without name (start 1, 21 bytes) lies outside"},
        CheckCase{"field exactly at the end", kHead + " FIELD NAME=F,BYTES=20,START=1\n DBDGEN\n END\n", 0, ""},
        CheckCase{"sequence not U or M", kHead + " FIELD NAME=(K1,SEQ,X),BYTES=2,START=1\n", 8,
                  "line 3: error: field K1: sequence field must be U or M"},
        CheckCase{"field before SEGM", " DBD NAME=D1\n FIELD NAME=F,BYTES=1,START=1\n", 8,
                  "line 2: error: FIELD before any SEGM statement"},
        CheckCase{"field without bytes", kHead + " FIELD NAME=F,START=1\n", 8,
                  "line 3: error: field F: BYTES must be 1 to 32767"},
        CheckCase{"segment without bytes", " DBD NAME=D1\n SEGM NAME=A,PARENT=0\n", 8,
                  "line 2: error: SEGM A: BYTES= is missing"},
        CheckCase{"variable length min over max", " DBD NAME=D1\n SEGM NAME=A,PARENT=0,BYTES=(10,20)\n", 8,
                  "line 2: error: SEGM A: minimum length is larger than the maximum"},
        CheckCase{"15 levels are fine", Chain(15), 0, ""},
        CheckCase{"16 levels", Chain(16), 8, "line 17: error: segment S16 is at level 16"},
        CheckCase{"255 segments are fine", Wide(255), 0, ""},
        CheckCase{"256 segments", Wide(256), 8, "line 257: error: more than 255 segment types"},
        CheckCase{"no DBD statement", " SEGM NAME=A,PARENT=0,BYTES=1\n DBDGEN\n", 8,
                  "line 1: error: SEGM before the DBD statement"},
        CheckCase{"no segments", " DBD NAME=D1,ACCESS=HDAM\n DBDGEN\n", 8, "error: DBD D1 has no segments"},
        CheckCase{"GSAM without segments", " DBD NAME=G1,ACCESS=(GSAM,BSAM)\n DATASET DD1=X\n DBDGEN\n END\n", 0, ""},
        CheckCase{"missing DBDGEN", kHead + " END\n", 8, "error: DBDGEN statement is missing"},
        CheckCase{"missing END", kHead + " DBDGEN\n", 4,
                  "line 3: warning: END statement is missing (ASMA140W)"},
        // A logical DBD: its segments come from physical ones (SOURCE=) and have no BYTES.
        CheckCase{"logical DBD", " DBD NAME=LOG1,ACCESS=LOGICAL\n DATASET LOGICAL\n"
                                 " SEGM NAME=LROOT,PARENT=0,SOURCE=((ROOT,DATA,PHYS1))\n"
                                 " SEGM NAME=LKID,PARENT=LROOT,SOURCE=((KID,DATA,PHYS1))\n DBDGEN\n END\n",
                  0, ""},
        CheckCase{"field placed by RELSTART", kHead + " FIELD NAME=ADDR,BYTES=12,START=5\n"
                  " FIELD NAME=CITY,BYTES=6,RELSTART=7,PARENT=ADDR\n DBDGEN\n END\n", 0, ""},
        CheckCase{"field by RELSTART outside its segment", kHead + " FIELD NAME=ADDR,BYTES=12,START=9\n"
                  " FIELD NAME=CITY,BYTES=7,RELSTART=7,PARENT=ADDR\n DBDGEN\n END\n", 8,
                  "line 4: error: field CITY (start 15, 7 bytes) lies outside segment ROOT"},
        CheckCase{"missing START", kHead + " FIELD NAME=F,BYTES=2\n DBDGEN\n", 4,
                  "line 3: warning: field F: START= is missing"},
        CheckCase{"unknown statement", kHead + " FROB X=1\n DBDGEN\n END\n", 8,
                  "line 3: error: undefined operation FROB (ASMA057E)"},
        CheckCase{"after END", kHead + " DBDGEN\n END\n SEGM NAME=X,PARENT=ROOT,BYTES=1\n", 4,
                  "line 5: warning: statement after END is ignored"},
        // IBM, DBDGEN: LCHILD, XDFLD and SEGM's logical relationship operands.
        CheckCase{"secondary index", kHead + " FIELD NAME=F,BYTES=4,START=1\n LCHILD NAME=(IXSEG,IXDB),PTR=INDX\n"
                  " XDFLD NAME=XF,SRCH=F,NULLVAL=BLANK\n DBDGEN\n END\n", 0, ""},
        CheckCase{"XDFLD without LCHILD", kHead + " FIELD NAME=F,BYTES=4,START=1\n XDFLD NAME=XF,SRCH=F\n", 8,
                  "line 4: error: XDFLD must follow the LCHILD statement of its secondary index"},
        CheckCase{"XDFLD without SRCH", kHead + " LCHILD NAME=(IXSEG,IXDB),PTR=INDX\n XDFLD NAME=XF\n", 8,
                  "line 4: error: XDFLD XF: SRCH= is missing"},
        CheckCase{"XDFLD SRCH names no field", kHead + " LCHILD NAME=(IXSEG,IXDB),PTR=INDX\n"
                  " XDFLD NAME=XF,SRCH=NOPE\n DBDGEN\n END\n", 8,
                  "line 4: error: XDFLD XF: NOPE is not a field of segment ROOT"},
        CheckCase{"XDFLD source above the target", kHead + " SEGM NAME=KID,PARENT=ROOT,BYTES=5\n"
                  " LCHILD NAME=(IXSEG,IXDB),PTR=INDX\n XDFLD NAME=XF,SEGMENT=ROOT,SRCH=F\n DBDGEN\n END\n", 8,
                  "line 5: error: XDFLD XF: source segment ROOT is not KID or one of its dependents"},
        CheckCase{"XDFLD with six SRCH fields", kHead + " LCHILD NAME=(IXSEG,IXDB),PTR=INDX\n"
                  " XDFLD NAME=XF,SRCH=(A,B,C,D,E,F)\n", 8, "line 4: error: XDFLD XF: SRCH= lists more than 5 fields"},
        CheckCase{"LCHILD NAME one word", kHead + " LCHILD NAME=IXSEG,PTR=INDX\n", 8,
                  "line 3: error: LCHILD NAME= must be (segment,dbd)"},
        CheckCase{"LCHILD pointer", kHead + " LCHILD NAME=(IXSEG,IXDB),PTR=FAST\n", 8,
                  "line 3: error: LCHILD PTR= must be SNGL, DBLE, NONE, INDX or SYMB"},
        CheckCase{"LCHILD before SEGM", " DBD NAME=D1,ACCESS=INDEX\n LCHILD NAME=(ROOT,D2),INDEX=F\n", 8,
                  "line 2: error: LCHILD before any SEGM statement"},
        CheckCase{"physical parent pointer", kHead + " SEGM NAME=LC,BYTES=5,PARENT=((ROOT,TRPL))\n", 8,
                  "line 3: error: SEGM LC: the physical parent's pointer must be SNGL or DBLE, not 'TRPL'"},
        CheckCase{"logical parent key", kHead + " SEGM NAME=LC,BYTES=5,PARENT=((ROOT),(LP,HALF,LPDB))\n", 8,
                  "line 3: error: SEGM LC: the logical parent's key must be PHYSICAL or VIRTUAL, not 'HALF'"},
        CheckCase{"logical parent without DBD", kHead + " SEGM NAME=LC,BYTES=5,PARENT=((ROOT),(LP))\n", 8,
                  "line 3: error: SEGM LC: the logical parent needs a segment name and its DBD name"},
        CheckCase{"rules letters", kHead + " SEGM NAME=LC,BYTES=5,PARENT=ROOT,RULES=(PXV,LAST)\n", 8,
                  "line 3: error: SEGM LC: RULES= must be"},
        CheckCase{"rules only the position", kHead + " SEGM NAME=LC,BYTES=5,PARENT=ROOT,RULES=(,HERE)\n DBDGEN\n END\n",
                  0, ""},
        CheckCase{"source data or key", kHead + " SEGM NAME=LC,PARENT=ROOT,SOURCE=((CHILD,BOTH,CDB))\n", 8,
                  "line 3: error: SEGM LC: SOURCE= takes DATA or KEY, not 'BOTH'"},
        // IBM, DBDGEN: where its accept and reject rules differ from a lenient reading.
        CheckCase{"sequence field not first", kHead + " FIELD NAME=F,BYTES=2,START=3\n"
                  " FIELD NAME=(K,SEQ,U),BYTES=2,START=1\n", 8,
                  "line 4: error: sequence field K must be the first FIELD of segment ROOT"},
        CheckCase{"operand nested too deep", kHead + " FIELD NAME=F,BYTES=((((20)))),START=1\n", 8,
                  "line 3: error: FIELD BYTES= is nested deeper than the macro allows (a single value)"},
        CheckCase{"a single value in parentheses", kHead + " FIELD NAME=F,BYTES=(20),START=1\n DBDGEN\n END\n", 0, ""},
        CheckCase{"segment lengths as a list of lists", " DBD NAME=D1\n SEGM NAME=A,PARENT=0,BYTES=((10,20))\n", 8,
                  "line 2: error: SEGM BYTES= is nested deeper than the macro allows (a list of values)"},
        CheckCase{"/SX without BYTES", kHead + " FIELD NAME=/SX1\n DBDGEN\n END\n", 0, ""}),
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

constexpr const char* kOrderPsb = R"(
 PCB TYPE=TP,LTERM=PRT01,EXPRESS=YES
 PCB TYPE=TP,MODIFY=YES,PCBNAME=ALTMOD
ORDPCB PCB TYPE=DB,DBDNAME=SHOPDB,PROCOPT=GOTP,KEYLEN=22,              X
               PROCSEQ=SHOPIX,POS=M
 SENSEG NAME=CUSTOMER,PARENT=0
 SENSEG NAME=ORDER,PARENT=CUSTOMER,PROCOPT=A
 SENSEG NAME=ITEM,PARENT=ORDER
 PCB TYPE=GSAM,DBDNAME=EXTRACT,PROCOPT=LS
 PCB TYPE=DB,DBDNAME=STOCKDB,KEYLEN=6
 SENSEG NAME=PART
 PSBGEN PSBNAME=ORDPSB,LANG=COBOL,CMPAT=YES
 END
)";

TEST(PsbGen, WritesMemberAndPcbRecords) {
  GenResult result = GeneratePsb(Build(kOrderPsb));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  ASSERT_EQ(result.objects.size(), 1u);
  const GeneratedObject& psb = result.objects[0];
  EXPECT_EQ(psb.file, store::File::PsbGens);
  std::string member = "ORDPSB   COBOL   Y00005";
  member += std::string(72 - member.size(), ' ');
  ExpectRecord(psb.member, member, 72);
  ASSERT_EQ(psb.objects.size(), 7u);
  //           psb     k  no   pcbname senseg  parent  opts procseq keyl  _ target  M E P PCB opts
  ExpectRecord(psb.objects[0], "ORDPSB  T00001                                          PRT01   NY ");
  ExpectRecord(psb.objects[1], "ORDPSB  T00002ALTMOD                                            YN ");
  ExpectRecord(psb.objects[2], "ORDPSB  D00003ORDPCB  CUSTOMER        GOTPSHOPIX  00022 SHOPDB  NNMGOTP");
  ExpectRecord(psb.objects[3], "ORDPSB  D00003ORDPCB  ORDER   CUSTOMERA   SHOPIX  00022 SHOPDB  NNMGOTP");
  ExpectRecord(psb.objects[4], "ORDPSB  D00003ORDPCB  ITEM    ORDER   GOTPSHOPIX  00022 SHOPDB  NNMGOTP");
  ExpectRecord(psb.objects[5], "ORDPSB  G00004                        LS                EXTRACT NN LS");
  ExpectRecord(psb.objects[6], "ORDPSB  D00005        PART            A           00006 STOCKDB NN A");
  Pcb parsed = ParsePcb(psb.objects[3]);
  EXPECT_EQ(parsed.target, "SHOPDB");
  EXPECT_EQ(parsed.keyLength, 22);
  EXPECT_EQ(parsed.pos, 'M');
}

TEST(PsbGen, WritesSenfldRecordsAfterTheirPcb) {
  GenResult result = GeneratePsb(Build(R"(
 PCB TYPE=DB,DBDNAME=EMPDB,KEYLEN=5,PROCSEQD=EMPIX
 SENSEG NAME=EMPREC,PARENT=0
 SENFLD NAME=EMPNAME,START=1,REPL=N
 SENFLD NAME=EMPNO,START=21
 PCB TYPE=DB,DBDNAME=STOCKDB,KEYLEN=6
 SENSEG NAME=PART
 PSBGEN PSBNAME=EMPPSB
 END)"));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  const auto& objects = result.objects[0].objects;
  ASSERT_EQ(objects.size(), 4u);
  //                          psb     S  no            senseg  name    start R
  ExpectRecord(objects[1], "EMPPSB  S00001        EMPREC  EMPNAME 00001N");
  ExpectRecord(objects[2], "EMPPSB  S00001        EMPREC  EMPNO   00021Y");
  EXPECT_FALSE(store::codec::IsPcbRecord(objects[1]));
  EXPECT_TRUE(store::codec::IsPcbRecord(objects[3]));
  EXPECT_EQ(ParsePcb(objects[0]).procseqd, "EMPIX");
  EXPECT_FALSE(store::codec::ParseSenfld(objects[1]).replace);
}

class PsbChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PsbChecks, ReportsWithLineAndSeverity) {
  const CheckCase& c = GetParam();
  GenResult result = GeneratePsb(Build(c.source));
  EXPECT_EQ(result.returnCode, c.returnCode) << Messages(result);
  EXPECT_NE(Messages(result).find(c.message), std::string::npos) << Messages(result);
  EXPECT_EQ(result.objects.empty(), c.returnCode >= 8);
}

const std::string kPcb = " PCB TYPE=DB,DBDNAME=SHOPDB,KEYLEN=6\n";
const std::string kGen = " PSBGEN PSBNAME=P1,LANG=COBOL\n END\n";

INSTANTIATE_TEST_SUITE_P(
    All, PsbChecks,
    ::testing::Values(
        CheckCase{"no PSBGEN", kPcb + " SENSEG NAME=A,PARENT=0\n END\n", 8,
                  "error: PSBGEN statement with PSBNAME= is missing"},
        CheckCase{"no PSBNAME", kPcb + " SENSEG NAME=A,PARENT=0\n PSBGEN LANG=COBOL\n", 8,
                  "line 3: error: PSBGEN PSBNAME= is missing"},
        CheckCase{"bad PSBNAME", kPcb + " SENSEG NAME=A,PARENT=0\n PSBGEN PSBNAME=9LIVES\n", 8,
                  "line 3: error: PSB name '9LIVES' is not a valid name"},
        CheckCase{"DB PCB without SENSEG", kPcb + " PCB TYPE=GSAM,DBDNAME=G,PROCOPT=G\n" + kGen, 8,
                  "line 1: error: database PCB #1 (SHOPDB) has no SENSEG statement"},
        CheckCase{"last DB PCB without SENSEG", kPcb + kGen, 8, "line 1: error: database PCB #1"},
        CheckCase{"second PARENT=0", kPcb + " SENSEG NAME=A,PARENT=0\n SENSEG NAME=B,PARENT=0\n" + kGen, 8,
                  "line 3: error: PARENT=0 is only for the first SENSEG"},
        CheckCase{"first SENSEG with a parent", kPcb + " SENSEG NAME=B,PARENT=A\n" + kGen, 8,
                  "line 2: error: the first SENSEG B must have PARENT=0"},
        CheckCase{"unknown parent", kPcb + " SENSEG NAME=A,PARENT=0\n SENSEG NAME=B,PARENT=X\n" + kGen, 8,
                  "line 3: error: parent X of SENSEG B is not an earlier SENSEG"},
        CheckCase{"bad PCB PROCOPT", " PCB TYPE=DB,DBDNAME=D,PROCOPT=GZ,KEYLEN=1\n SENSEG NAME=A\n" + kGen, 8,
                  "line 1: error: PROCOPT=GZ is not valid"},
        CheckCase{"PROCOPT too long", " PCB TYPE=DB,DBDNAME=D,PROCOPT=GIRDA,KEYLEN=1\n SENSEG NAME=A\n" + kGen, 8,
                  "line 1: error: PROCOPT=GIRDA is not valid"},
        CheckCase{"bad SENSEG PROCOPT", kPcb + " SENSEG NAME=A,PROCOPT=Q\n" + kGen, 8,
                  "line 2: error: PROCOPT=Q is not valid"},
        CheckCase{"GSAM PROCOPT", " PCB TYPE=GSAM,DBDNAME=G,PROCOPT=A\n" + kGen, 8,
                  "line 1: error: GSAM PCB PROCOPT=A must be G, GS, L or LS"},
        CheckCase{"missing KEYLEN", " PCB TYPE=DB,DBDNAME=D\n SENSEG NAME=A\n" + kGen, 8,
                  "line 1: error: database PCB KEYLEN= is missing"},
        CheckCase{"missing DBDNAME", " PCB TYPE=DB,KEYLEN=2\n SENSEG NAME=A\n" + kGen, 8,
                  "line 1: error: PCB DBDNAME= is missing"},
        CheckCase{"SENSEG after TP PCB", " PCB TYPE=TP,LTERM=X\n SENSEG NAME=A\n" + kGen, 8,
                  "line 2: error: SENSEG outside a database PCB"},
        CheckCase{"TP without destination", " PCB TYPE=TP\n" + kGen, 8,
                  "line 1: error: TP PCB needs LTERM=, NAME= or MODIFY=YES"},
        CheckCase{"alternate PCB named by NAME=", " PCB TYPE=TP,NAME=ORDSHIP\n" + kGen, 0, ""},
        CheckCase{"alternate PCB after a database PCB",
                  kPcb + " SENSEG NAME=A,PARENT=0\n PCB TYPE=TP,NAME=ORDSHIP\n" + kGen, 8,
                  "line 3: error: Alternate PCB statements must be first"},
        CheckCase{"unknown statement", kPcb + " SENSEG NAME=A,PARENT=0\n SENFELD NAME=X\n" + kGen, 8,
                  "line 3: error: undefined operation SENFELD (ASMA057E)"},
        CheckCase{"bad type", " PCB TYPE=XX\n" + kGen, 8, "line 1: error: PCB TYPE=XX must be DB, TP or GSAM"},
        CheckCase{"duplicate PCB name",
                  "P1 PCB TYPE=TP,LTERM=A\n PCB TYPE=TP,LTERM=B,PCBNAME=P1\n" + kGen, 8,
                  "line 2: error: PCB name P1 is used twice"},
        CheckCase{"unknown language", kPcb + " SENSEG NAME=A\n PSBGEN PSBNAME=P1,LANG=FORTRAN\n", 4,
                  "line 3: warning: LANG=FORTRAN"},
        CheckCase{"no PCB", kGen, 4, "warning: the PSB has no PCB of its own"},
        CheckCase{"PCB after PSBGEN", kPcb + " SENSEG NAME=A\n PSBGEN PSBNAME=P1\n PCB TYPE=TP,LTERM=X\n", 4,
                  "line 4: warning: PCB after PSBGEN is ignored"},
        // IBM, PSBGEN: SENFLD and PROCSEQD.
        CheckCase{"SENFLD before SENSEG", kPcb + " SENFLD NAME=F,START=1\n SENSEG NAME=A\n" + kGen, 8,
                  "line 2: error: SENFLD before any SENSEG statement"},
        CheckCase{"SENFLD START zero", kPcb + " SENSEG NAME=A\n SENFLD NAME=F,START=0\n" + kGen, 8,
                  "line 3: error: SENFLD F: START must be 1 to 32767"},
        CheckCase{"SENFLD REPL", kPcb + " SENSEG NAME=A\n SENFLD NAME=F,START=1,REPL=MAYBE\n" + kGen, 8,
                  "line 3: error: SENFLD F: REPL= must be YES or NO"},
        CheckCase{"modifiable alternate PCB with a first destination",
                  " PCB TYPE=TP,NAME=ORDSHIP,MODIFY=YES\n PCB TYPE=TP,LTERM=PRT1,MODIFY=YES\n" + kGen, 0, ""},
        CheckCase{"KEYLEN as two values", " PCB TYPE=DB,DBDNAME=D,KEYLEN=(4,5)\n SENSEG NAME=A\n" + kGen, 8,
                  "line 1: error: PCB KEYLEN= is nested deeper than the macro allows (a single value)"},
        CheckCase{"PROCSEQ and PROCSEQD", " PCB TYPE=DB,DBDNAME=D,KEYLEN=6,PROCSEQ=IX1,PROCSEQD=IX2\n SENSEG NAME=A\n" + kGen,
                  8, "line 1: error: PROCSEQ= and PROCSEQD= together"}),
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// One error per fault: what stands under a reported segment or SENSEG is left out without
// errors of its own.
TEST(Generators, OneErrorPerFault) {
  auto errors = [](const GenResult& result) {
    int count = 0;
    for (const auto& d : result.diagnostics) count += d.severity == Severity::Error;
    return count;
  };
  GenResult deep = GenerateDbd(Build(Chain(18) + " FIELD NAME=F,BYTES=1,START=1\n"));
  EXPECT_EQ(errors(deep), 1) << Messages(deep);
  GenResult orphan = GenerateDbd(Build(kHead + " SEGM NAME=B,PARENT=X,BYTES=1\n"
                                               " SEGM NAME=C,PARENT=B,BYTES=1\n DBDGEN\n END\n"));
  EXPECT_EQ(errors(orphan), 1) << Messages(orphan);
  GenResult senseg = GeneratePsb(Build(kPcb + " SENSEG NAME=B,PARENT=A\n SENSEG NAME=C,PARENT=B\n" + kGen));
  EXPECT_EQ(errors(senseg), 1) << Messages(senseg);
  EXPECT_EQ(senseg.returnCode, 8);
  std::string levels = kPcb + " SENSEG NAME=S1,PARENT=0\n";
  for (int i = 2; i <= 17; ++i)
    levels += " SENSEG NAME=S" + std::to_string(i) + ",PARENT=S" + std::to_string(i - 1) + "\n";
  GenResult deepSenseg = GeneratePsb(Build(levels + kGen));
  EXPECT_EQ(errors(deepSenseg), 1) << Messages(deepSenseg);
}

// Lists nested past the reader's limit are an error of their statement, which generates
// nothing; the source reads on.
TEST(Generators, DeepNestingIsAnErrorOfItsStatement) {
  std::string operands = "NAME=" + std::string(20000, '(') + "ROOT" + std::string(20000, ')') + ",PARENT=0";
  std::string source = " DBD NAME=D1,ACCESS=HDAM\n";
  std::string line = " SEGM ";
  for (std::size_t at = 0; at < operands.size();) {
    const std::size_t room = 71 - line.size();
    line += operands.substr(at, room);
    at += room;
    const bool more = at < operands.size();
    line.resize(71, ' ');
    source += line + (more ? "X" : " ") + "\n";
    line = std::string(15, ' ');
  }
  source += " SEGM NAME=OTHER,PARENT=0,BYTES=4\n DBDGEN\n END\n";
  GenResult result = GenerateText(source, macro::ReadOptions{});
  EXPECT_EQ(result.returnCode, 8);
  EXPECT_TRUE(result.objects.empty());
  EXPECT_NE(Messages(result).find("line 2: error: parentheses are nested more than 64 deep"),
            std::string::npos)
      << Messages(result).substr(0, 500);
}

TEST(ProcoptLetters, AcceptsKnownLettersOnce) {
  for (const char* ok : {"A", "G", "GOTP", "AP", "LS", "GS", "K", "IRDP"}) EXPECT_TRUE(IsValidProcopt(ok)) << ok;
  for (const char* bad : {"", "GG", "X", "ABCDE", "g"}) EXPECT_FALSE(IsValidProcopt(bad)) << bad;
}

TEST(MfsGen, WritesMemberWithMidAndModLengths) {
  GenResult result = GenerateMfs(Build(R"(
ORDFMT FMT
 DEV TYPE=(3270,2),FEAT=IGNORE
 DIV TYPE=INOUT
 DPAGE CURSOR=((2,2))
ORDNO DFLD POS=(2,2),LTH=8
 FMTEND
ORDIN MSG TYPE=INPUT,SOR=(ORDFMT,IGNORE),NXT=ORDOUT
 SEG
 MFLD 'ORDR ',LTH=5
 MFLD ORDNO,LTH=8
 MFLD (QTY,'0'),LTH=4
 MSGEND
ORDOUT MSG TYPE=OUTPUT,SOR=(ORDFMT,IGNORE),NXT=ORDIN
 SEG
 MFLD ORDNO,LTH=8,ATTR=YES
 MFLD (MSGTX,'THANK YOU')
 MFLD STATUS,LTH=20
 MSGEND
 END
)"));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  ASSERT_EQ(result.objects.size(), 1u);
  EXPECT_EQ(result.objects[0].file, store::File::MfsGens);
  //       mod     mid len  mod len  stamp            _ mid
  std::string member = "ORDOUT  00000017000000370000000000000000 ORDIN";
  ExpectRecord(result.objects[0].member, member, 24);
  MfsMember parsed = ParseMfsMember(result.objects[0].member);
  EXPECT_EQ(parsed.midLength, 17);
  EXPECT_EQ(parsed.modLength, 37);
  EXPECT_EQ(parsed.midName, "ORDIN");
}

TEST(MfsGen, InputMessageWithoutOutputStandsAlone) {
  GenResult result = GenerateMfs(Build("INQ MSG TYPE=INPUT\n SEG\n MFLD F,LTH=10\n MSGEND\n END\n"));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  ASSERT_EQ(result.objects.size(), 1u);
  EXPECT_EQ(ParseMfsMember(result.objects[0].member).modName, "INQ");
  EXPECT_EQ(ParseMfsMember(result.objects[0].member).midLength, 10);
  EXPECT_EQ(ParseMfsMember(result.objects[0].member).modLength, 0);
}

// Each member carries the blocks it generates with their sizes: the MOD and MID, and a DOF and
// a DIF for each DEV as its DIV makes them (OUTPUT: no DIF); a DOF past the 32767 bytes a
// block may hold is an error (IBM, MFS language utility messages DFS1011I, DFS1060I, DFS1155I).
TEST(MfsGen, MembersCarryTheirBlocksAndTheirSizes) {
  GenResult result = GenerateMfs(Build(R"(
F1 FMT
 DEV TYPE=(3270,2),FEAT=IGNORE
 DIV TYPE=INOUT
 DPAGE
 DFLD 'NAME:',POS=(2,2)
A DFLD POS=(2,8),LTH=5
 DEV TYPE=3270P
 DIV TYPE=OUTPUT
A DFLD POS=(1,1),LTH=5
 FMTEND
MI MSG TYPE=INPUT,SOR=(F1,IGNORE)
 SEG
 MFLD A,LTH=5
 MFLD 'TX  '
 MSGEND
MO MSG TYPE=OUTPUT,SOR=(F1,IGNORE),NXT=MI
 SEG
 MFLD A,LTH=5
 MSGEND
 END
)"));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  ASSERT_EQ(result.objects.size(), 1u);
  std::vector<std::string> blocks;
  for (const Record& r : result.objects[0].objects)
    if (store::codec::ObjectKind(r) == store::layout::dbd_object::kMfsBlock) {
      auto b = store::codec::ParseMfsBlock(r);
      blocks.push_back(b.block + " " + b.name + " " + b.device + " " + std::to_string(b.size) + " " +
                       std::to_string(b.buffer));
    }
  EXPECT_EQ(blocks, (std::vector<std::string>{"MOD MO  52 0", "MID MI  68 13", "DOF F1 3270,2 65 26",
                                              "DIF F1 3270,2 44 0", "DOF F1 3270P 48 16"}));

  // 20 full pages of two literals of 38 characters a line: the DOF is larger than a block may be.
  std::string big = "F2 FMT\n DEV TYPE=(3270,2)\n DIV TYPE=INOUT\n";
  for (int page = 0; page < 20; ++page) {
    big += " DPAGE\n";
    for (int line = 1; line <= 24; ++line)
      for (const char* column : {"2", "42"})
        big += " DFLD '" + std::string(38, 'X') + "',POS=(" + std::to_string(line) + "," + column + ")\n";
  }
  big += " FMTEND\nM2 MSG TYPE=OUTPUT,SOR=(F2,IGNORE)\n SEG\n MFLD (A,'X')\n MSGEND\n END\n";
  GenResult tooBig = GenerateMfs(Build(big));
  EXPECT_EQ(tooBig.returnCode, 8);
  EXPECT_TRUE(tooBig.objects.empty());
  EXPECT_NE(Messages(tooBig).find("line 2: error: the DOF of FMT F2 for 3270,2 is 48264 bytes, more than a block may "
                                  "hold (32767, DFS1155I)"),
            std::string::npos)
      << Messages(tooBig);
}

// A DO group repeats its MFLDs, their DFLD names numbered by the pass; the MFLDs of a PASSWORD
// statement give the password and are no part of the message.
TEST(MfsGen, DoGroupsRepeatAndPasswordFieldsStayOut) {
  GenResult result = GenerateMfs(Build(R"(
MI MSG TYPE=INPUT
 PASSWORD
 MFLD PW,LTH=8
 SEG
 MFLD CMD,LTH=4
 DO 3
 MFLD ITEM,LTH=6
 MFLD QTY,LTH=2
 ENDDO
 MSGEND
 END
)"));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  ASSERT_EQ(result.objects.size(), 1u);
  EXPECT_EQ(ParseMfsMember(result.objects[0].member).midLength, 4 + 3 * (6 + 2));
  std::string names;
  for (const Record& r : result.objects[0].objects)
    if (store::codec::ObjectKind(r) == store::layout::dbd_object::kMfld)
      names += store::codec::ParseMfsMessageField(r).dfld + " ";
  EXPECT_EQ(names, "CMD ITEM01 QTY01 ITEM02 QTY02 ITEM03 QTY03 ");
  for (const char* broken : {"MI MSG TYPE=INPUT\n SEG\n DO 0\n MFLD A,LTH=1\n ENDDO\n MSGEND\n END\n",
                             "MI MSG TYPE=INPUT\n SEG\n DO 2\n MFLD A,LTH=1\n MSGEND\n END\n",
                             "MI MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n ENDDO\n MSGEND\n END\n"})
    EXPECT_EQ(GenerateMfs(Build(broken)).returnCode, 8) << broken;
}

// A DO group of DFLDs repeats them down the screen, or across it first with a column
// increment or MAX, each label numbered by its pass; a pass beyond the screen is refused.
TEST(MfsGen, DoGroupsOfDeviceFieldsRepeatDownAndAcross) {
  auto fields = [](const std::string& dev, const std::string& group) {
    GenResult result = GenerateMfs(Build("F1 FMT\n DEV TYPE=(3270,2)\n DIV TYPE=INOUT\n DPAGE\n" + dev + "\n" + group +
                                         "\n ENDDO\n FMTEND\nM1 MSG TYPE=INPUT,SOR=(F1,IGNORE)\n SEG\n"
                                         " MFLD ITEM01,LTH=8\n MSGEND\n END\n"));
    std::string placed;
    for (const GeneratedObject& object : result.objects)
      for (const Record& r : object.objects)
        if (store::codec::ObjectKind(r) == store::layout::dbd_object::kDfld) {
          auto d = store::codec::ParseMfsDeviceField(r);
          placed += d.name + "@" + std::to_string(d.line) + "," + std::to_string(d.column) + " ";
        }
    return std::to_string(result.returnCode) + " " + placed + Messages(result);
  };
  EXPECT_EQ(fields(" DO 3", "ITEM DFLD POS=(5,2),LTH=8"), "0 ITEM01@5,2 ITEM02@6,2 ITEM03@7,2 ");
  EXPECT_EQ(fields(" DO 2,3,SUF=5", "ITEM DFLD POS=(5,2),LTH=8\nQTY DFLD POS=(5,12),LTH=2"),
            "0 ITEM05@5,2 QTY05@5,12 ITEM06@8,2 QTY06@8,12 ");
  EXPECT_EQ(fields(" DO 4,2,MAX", "ITEM DFLD POS=(5,2),LTH=30"), "0 ITEM01@5,2 ITEM02@5,33 ITEM03@7,2 ITEM04@7,33 ");
  EXPECT_EQ(fields(" DO 3,1,40", "ITEM DFLD POS=(5,2),LTH=30"), "0 ITEM01@5,2 ITEM02@5,42 ITEM03@6,2 ");
  const std::string beyond = fields(" DO 21", "ITEM DFLD POS=(5,2),LTH=8");
  EXPECT_EQ(beyond.substr(0, 2), "8 ") << beyond;
  EXPECT_NE(beyond.find("line 6: error: DFLD at (25,2) with LTH=8 does not fit the device's 24 lines of 80"),
            std::string::npos) << beyond;
  EXPECT_EQ(fields(" DO 0", "ITEM DFLD POS=(5,2),LTH=8").substr(0, 2), "8 ");
}

// A system literal takes the length MFS gives it in the output message (DATE2 8, LTSEQ 5).
TEST(MfsGen, SystemLiteralsCountTheirLength) {
  GenResult result = GenerateMfs(Build("M1 MSG TYPE=OUTPUT\n SEG\n MFLD (D,DATE2)\n MFLD (,LTSEQ)\n"
                                       " MFLD OUT,LTH=10\n MSGEND\n END\n"));
  ASSERT_EQ(result.returnCode, 0) << Messages(result);
  ASSERT_EQ(result.objects.size(), 1u);
  EXPECT_EQ(ParseMfsMember(result.objects[0].member).modLength, 23);
}

// A 24x80 format of six lines (PF keys, a cursor, one field A) for the message rules below;
// a message after it starts at line 7, its first MFLD on line 9.
const std::string kMfsFormat =
    "F1 FMT\n DEV TYPE=(3270,2),FEAT=IGNORE,PFK=(PFKIN,1='DIS',3='END')\n DIV TYPE=INOUT\n"
    " DPAGE CURSOR=((2,8,CURS))\nA DFLD POS=(2,8),LTH=5\n FMTEND\n";
std::string MfsOutput(const std::string& mflds, const std::string& msg = "") {
  return kMfsFormat + "M1 MSG TYPE=OUTPUT,SOR=(F1,IGNORE)" + msg + "\n SEG\n" + mflds + " MSGEND\n END\n";
}
std::string MfsInput(const std::string& mflds, const std::string& msg = "") {
  return kMfsFormat + "M1 MSG TYPE=INPUT,SOR=(F1,IGNORE)" + msg + "\n SEG\n" + mflds + " MSGEND\n END\n";
}
// A format of one DEV line (line 2) and one DPAGE line (line 4), then an input message.
std::string MfsDevice(const std::string& dev, const std::string& dpage = " DPAGE") {
  return "F1 FMT\n" + dev + "\n DIV TYPE=INOUT\n" + dpage + "\nA DFLD POS=(2,8),LTH=5\n FMTEND\n"
         "M1 MSG TYPE=INPUT,SOR=(F1,IGNORE)\n SEG\n MFLD A,LTH=5\n MSGEND\n END\n";
}

class MfsChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(MfsChecks, ReportsWithLineAndSeverity) {
  const CheckCase& c = GetParam();
  GenResult result = GenerateMfs(Build(c.source));
  EXPECT_EQ(result.returnCode, c.returnCode) << Messages(result);
  EXPECT_NE(Messages(result).find(c.message), std::string::npos) << Messages(result);
  if (c.returnCode >= 8) {
    EXPECT_TRUE(result.objects.empty()) << "an error generates nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, MfsChecks,
    ::testing::Values(
        CheckCase{"MSG without label", " MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n", 8,
                  "line 1: error: MSG needs a label"},
        CheckCase{"MFLD without length", "M1 MSG TYPE=INPUT\n SEG\n MFLD A\n MSGEND\n", 8,
                  "line 3: error: MFLD needs LTH="},
        CheckCase{"MFLD zero length", "M1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=0\n MSGEND\n", 8,
                  "line 3: error: MFLD LTH must be 1 to 8000"},
        CheckCase{"MFLD outside MSG", " MFLD A,LTH=2\n", 8, "line 1: error: MFLD outside a MSG"},
        CheckCase{"bad type", "M1 MSG TYPE=BOTH\n MSGEND\n", 8, "line 1: error: MSG TYPE=BOTH"},
        CheckCase{"no MSGEND", "M1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=2\n END\n", 4,
                  "line 1: warning: MSG M1 has no MSGEND"},
        CheckCase{"NXT not found", "M1 MSG TYPE=OUTPUT,NXT=NONE\n SEG\n MFLD A,LTH=2\n MSGEND\n", 4,
                  "line 1: warning: NXT=NONE of MSG M1"},
        CheckCase{"no MSG", "F1 FMT\n FMTEND\n", 8, "error: no MSG statement"},
        // IBM, MFS language utility: system literals, DEV types, DFLD positions and attributes.
        CheckCase{"system literals of an output message",
                  "M1 MSG TYPE=OUTPUT\n SEG\n MFLD (DATEF,DATE2)\n MFLD (TIMEF,TIME)\n MFLD (,LTNAME)\n MSGEND\n END\n",
                  0, ""},
        CheckCase{"system literal in an input message", "M1 MSG TYPE=INPUT\n SEG\n MFLD (DATEF,DATE2)\n MSGEND\n", 8,
                  "line 3: error: MFLD system literal DATE2 is for output messages only"},
        CheckCase{"unknown device", "F1 FMT\n DEV TYPE=(3279,9)\n FMTEND\nM1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n",
                  8, "line 2: error: DEV TYPE= must be a device MFS knows"},
        CheckCase{"field beyond a 12x40 screen",
                  "F1 FMT\n DEV TYPE=(3270,1)\n DIV TYPE=INOUT\n DPAGE\nA DFLD POS=(12,35),LTH=10\n FMTEND\n"
                  "M1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n",
                  8, "line 5: error: DFLD at (12,35) with LTH=10 does not fit the device's 12 lines of 40"},
        CheckCase{"field on line 24 of a 24x80 screen",
                  "F1 FMT\n DEV TYPE=(3270,2)\n DIV TYPE=INOUT\n DPAGE\nA DFLD POS=(24,2),LTH=79\n FMTEND\n"
                  "M1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n END\n",
                  0, ""},
        CheckCase{"3270-An size from the system definition",
                  "F1 FMT\n DEV TYPE=3270-A2\n DIV TYPE=INOUT\n DPAGE\nA DFLD POS=(30,2),LTH=20\n FMTEND\n"
                  "M1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n END\n",
                  0, ""},
        CheckCase{"field attribute", "F1 FMT\n DEV TYPE=(3270,2)\nA DFLD POS=(2,2),LTH=5,ATTR=(PROT,BLINK)\n FMTEND\n"
                  "M1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n", 8,
                  "line 3: error: DFLD ATTR=BLINK is not"},
        CheckCase{"field attributes that exclude each other",
                  MfsDevice(" DEV TYPE=(3270,2)", " DPAGE\nB DFLD POS=(3,2),LTH=5,ATTR=(PROT,HI,NODISP)"), 8,
                  "line 5: error: DFLD ATTR= gives both HI and NODISP (DFS1668I)"},
        CheckCase{"field position", "F1 FMT\n DEV TYPE=(3270,2)\nA DFLD POS=7,LTH=5\n FMTEND\n"
                  "M1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n", 8,
                  "line 3: error: DFLD POS= must be (line,column)"},
        // IBM, MFS language utility: DEV PFK= (DFS1600I, DFS1620I), DPAGE CURSOR= (DFS1636I,
        // DFS1645I) and FILL= (DFS1703I); the PFK and cursor fields are no DFLDs of their DEV.
        CheckCase{"PF keys, a cursor field and DPAGE fills a 3270 takes",
                  MfsDevice(" DEV TYPE=3270-A2,PFK=(PFKIN,'DIS','UPD','END')", " DPAGE CURSOR=((2,8),(5,2)),FILL=PT"), 0,
                  ""},
        CheckCase{"PFK on a 3270 given without its model", MfsDevice(" DEV TYPE=3270,PFK=(PFKIN,'DIS')"), 0, ""},
        CheckCase{"PFK on a printer", MfsDevice(" DEV TYPE=3270P,PFK=(PFKIN,'DIS')"), 8,
                  "line 2: error: DEV PFK= is only for 3270 displays, not TYPE=3270P (DFS1600I)"},
        CheckCase{"PFK without its field name", MfsDevice(" DEV TYPE=(3270,2),PFK=('DIS','END')"), 8,
                  "line 2: error: DEV PFK= needs the name of its field first"},
        CheckCase{"PFK key number 37", MfsDevice(" DEV TYPE=(3270,2),PFK=(PFKIN,1='DIS',37='END')"), 8,
                  "line 2: error: DEV PFK= key number '37' must be 1 to 36"},
        CheckCase{"PFK key given twice", MfsDevice(" DEV TYPE=(3270,2),PFK=(PFKIN,3='DIS',3='END')"), 8,
                  "line 2: error: DEV PFK= key 3 is given twice"},
        CheckCase{"PFK literals in order and numbered", MfsDevice(" DEV TYPE=(3270,2),PFK=(PFKIN,'DIS',3='END')"), 8,
                  "line 2: error: DEV PFK= literals are either all in key order or all numbered"},
        CheckCase{"PFK field that is a DFLD", MfsDevice(" DEV TYPE=(3270,2),PFK=(A,1='DIS')"), 8,
                  "line 2: error: DEV PFK= field A must not be the label of a DFLD of its DEV"},
        CheckCase{"cursor beyond a 12x40 screen", MfsDevice(" DEV TYPE=(3270,1)", " DPAGE CURSOR=((13,2))"), 8,
                  "line 4: error: DPAGE CURSOR=(13,2) lies beyond the device's 12 lines of 40 (DFS1636I)"},
        CheckCase{"cursor without its column", MfsDevice(" DEV TYPE=(3270,2)", " DPAGE CURSOR=((2))"), 8,
                  "line 4: error: DPAGE CURSOR= must be ((line,column[,dfld]),...)"},
        CheckCase{"cursor field that is a DFLD", MfsDevice(" DEV TYPE=(3270,2)", " DPAGE CURSOR=((2,8,A))"), 8,
                  "line 4: error: DPAGE CURSOR= field A must not be the label of a DFLD of its DEV"},
        CheckCase{"cursor on a printer", MfsDevice(" DEV TYPE=3270P", " DPAGE CURSOR=((2,8))"), 8,
                  "line 4: error: DPAGE CURSOR= is only for display devices, not TYPE=3270P (DFS1645I)"},
        CheckCase{"FILL=PT on a printer", MfsDevice(" DEV TYPE=3270P", " DPAGE FILL=PT"), 8,
                  "line 4: error: DPAGE FILL=PT is only for 3270 displays, not TYPE=3270P (DFS1703I)"},
        CheckCase{"DPAGE fill of three hex digits", MfsDevice(" DEV TYPE=(3270,2)", " DPAGE FILL=X'404'"), 8,
                  "line 4: error: DPAGE FILL= must be X'hh', C'c', NULL, PT, NONE"},
        // IBM, MFS language utility: the statements of a format: DEV, DIV, DPAGE and DFLD in
        // their places, one DIV a DEV, a DFLD on every page (DFS1126I).
        CheckCase{"an empty DPAGE", MfsDevice(" DEV TYPE=(3270,2)", " DPAGE\n DPAGE"), 8,
                  "line 4: error: DPAGE has no DFLD statements (DFS1126I)"},
        CheckCase{"a DEV without fields",
                  "F1 FMT\n DEV TYPE=(3270,2)\n DIV TYPE=INOUT\n FMTEND\nM1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n", 8,
                  "line 2: error: DEV has no DFLD statements (DFS1126I)"},
        CheckCase{"two DIVs on a 3270", MfsDevice(" DEV TYPE=(3270,2)\n DIV TYPE=OUTPUT"), 8,
                  "line 4: error: DEV TYPE=3270,2 takes one DIV"},
        CheckCase{"an input and an output DIV on an SCS1 printer",
                  "F1 FMT\n DEV TYPE=SCS1\n DIV TYPE=OUTPUT\n DIV TYPE=INPUT\nA DFLD POS=(1,2),LTH=5\n FMTEND\n"
                  "M1 MSG TYPE=INPUT,SOR=(F1,IGNORE)\n SEG\n MFLD A,LTH=5\n MSGEND\n END\n", 0, ""},
        CheckCase{"DIV TYPE=INPUT on a 3270", "F1 FMT\n DEV TYPE=3270-A2\n DIV TYPE=INPUT\nA DFLD POS=(2,8),LTH=5\n FMTEND\n"
                  "M1 MSG TYPE=INPUT,SOR=(F1,IGNORE)\n SEG\n MFLD A,LTH=5\n MSGEND\n END\n", 8,
                  "line 3: error: DIV TYPE=INPUT is not for a 3270 display"},
        CheckCase{"DFLD outside a DEV",
                  "F1 FMT\nA DFLD POS=(1,2),LTH=5\n FMTEND\nM1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n", 8,
                  "line 2: error: DFLD outside a DEV"},
        CheckCase{"FMTEND without FMT", " FMTEND\nM1 MSG TYPE=INPUT\n SEG\n MFLD A,LTH=1\n MSGEND\n", 8,
                  "line 1: error: FMTEND without FMT"},
        // IBM, MFS language utility: MFLD LTH= (DFS1452I, DFS1707I), system literals (DFS1456I,
        // DFS1457I), literals (DFS1451I, DFS1706I), attribute bytes (DFS1133I), JUST=, FILL=
        // (DFS1453I, DFS1378I), EXIT= (DFS1454I), keywords given twice (DFS1424I).
        CheckCase{"input fields with a start position, justification and fills",
                  MfsInput(" MFLD A,LTH=(2,4),JUST=R,FILL=C'0'\n MFLD (A,'00'),LTH=3,FILL=X'F0'\n MFLD A,LTH=5,FILL=NULL\n"
                           " MFLD PFKIN,LTH=3\n MFLD CURS,LTH=4\n"),
                  0, ""},
        CheckCase{"LTH=(pp,nn) in an output message", MfsOutput(" MFLD A,LTH=(2,4)\n"), 8,
                  "line 9: error: MFLD LTH=(pp,nn) is for input messages only (DFS1452I)"},
        CheckCase{"LTH past 8000", MfsInput(" MFLD A,LTH=8001\n"), 8, "line 9: error: MFLD LTH must be 1 to 8000"},
        CheckCase{"LTH=(0,4)", MfsInput(" MFLD A,LTH=(0,4)\n"), 8,
                  "line 9: error: MFLD LTH=(pp,nn) position must be 1 to 8000"},
        CheckCase{"system literal with LTH", MfsOutput(" MFLD (A,DATE2),LTH=8\n"), 8,
                  "line 9: error: MFLD system literal DATE2 takes no LTH=: its length is MFS's (DFS1457I)"},
        CheckCase{"system literal with JUST", MfsOutput(" MFLD (A,TIME),JUST=R\n"), 8,
                  "line 9: error: MFLD system literal TIME takes no JUST= (DFS1456I)"},
        CheckCase{"literal with ATTR", MfsOutput(" MFLD (A,'OK'),ATTR=YES\n"), 8,
                  "line 9: error: MFLD ATTR= is not for a literal field (DFS1706I)"},
        CheckCase{"output literal without a DFLD", MfsOutput(" MFLD 'DONE'\n"), 8,
                  "line 9: error: MFLD literal of an output message needs its DFLD name"},
        CheckCase{"attribute bytes leave no data", MfsOutput(" MFLD A,LTH=6,ATTR=(YES,2)\n"), 8,
                  "line 9: error: MFLD LTH=6 leaves no room for data after its 6 attribute bytes (DFS1133I)"},
        CheckCase{"attribute bytes and one byte of data", MfsOutput(" MFLD A,LTH=7,ATTR=(YES,2)\n"), 0, ""},
        CheckCase{"ATTR word", MfsOutput(" MFLD A,LTH=5,ATTR=MAYBE\n"), 8,
                  "line 9: error: MFLD ATTR= must be YES or NO"},
        CheckCase{"JUST=C", MfsInput(" MFLD A,LTH=5,JUST=C\n"), 8, "line 9: error: MFLD JUST=C must be L or R"},
        CheckCase{"FILL in an output message", MfsOutput(" MFLD A,LTH=5,FILL=C'0'\n"), 8,
                  "line 9: error: MFLD FILL= is for input messages only (DFS1453I)"},
        CheckCase{"FILL word", MfsInput(" MFLD A,LTH=5,FILL=ZERO\n"), 8,
                  "line 9: error: MFLD FILL= must be X'hh', C'c', NULL"},
        CheckCase{"FILL without its character", MfsInput(" MFLD A,LTH=5,FILL=C''\n"), 4,
                  "line 9: warning: MFLD FILL=C'' gives no character; a blank is taken (DFS1378I)"},
        CheckCase{"EXIT in an output message", MfsOutput(" MFLD A,LTH=5,EXIT=(1,2)\n"), 8,
                  "line 9: error: MFLD EXIT= is for input messages only (DFS1454I)"},
        CheckCase{"JUST given twice", MfsInput(" MFLD A,LTH=5,JUST=R,JUST=L\n"), 4,
                  "line 9: warning: MFLD JUST= is given more than once; the first is taken (DFS1424I)"},
        // IBM, MFS language utility: MSG OPT=, PAGE=, FILL= (DFS1386I) and NXT= (DFS1127I).
        CheckCase{"output options", MfsOutput(" MFLD A,LTH=5\n", ",OPT=3,PAGE=YES,FILL=PT"), 0, ""},
        CheckCase{"option 4", MfsOutput(" MFLD A,LTH=5\n", ",OPT=4"), 8, "line 7: error: MSG OPT=4 must be 1, 2 or 3"},
        CheckCase{"paging word", MfsOutput(" MFLD A,LTH=5\n", ",PAGE=ON"), 8, "line 7: error: MSG PAGE=ON must be YES or NO"},
        CheckCase{"FILL on an input message", MfsInput(" MFLD A,LTH=5\n", ",FILL=C'*'"), 8,
                  "line 7: error: MSG FILL= is for TYPE=OUTPUT only (DFS1386I)"},
        CheckCase{"NXT naming an output message", MfsOutput(" MFLD A,LTH=5\n", ",NXT=M1"), 8,
                  "line 7: error: NXT=M1 of MSG M1 names an output message, not an input one (DFS1127I)"},
        CheckCase{"NXT naming an input message of another format",
                  MfsOutput(" MFLD A,LTH=5\n MSGEND\nMI MSG TYPE=INPUT,SOR=(F2,IGNORE)\n SEG\n MFLD A,LTH=5\n", ",NXT=MI"),
                  8, "line 7: error: NXT=MI of MSG M1 uses format F2, not F1 (DFS1127I)"}),
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Generate, RecognisesTheSourceKind) {
  EXPECT_EQ(DetectKind(Build(kShopDbd)), SourceKind::Dbd);
  EXPECT_EQ(DetectKind(Build(kOrderPsb)), SourceKind::Psb);
  EXPECT_EQ(DetectKind(Build("M1 MSG TYPE=INPUT\n")), SourceKind::Mfs);
  GenResult unknown = Generate(Build(" TITLE 'X'\n APPLCTN PSB=X\n"));
  EXPECT_EQ(unknown.returnCode, 8);
  EXPECT_EQ(Generate(Build(kOrderPsb)).objects.at(0).name, "ORDPSB");
}

TEST(Names, FollowTheNamingRule) {
  for (const char* ok : {"A", "ABCDEFGH", "$X", "#1", "@@", "A9"}) EXPECT_TRUE(IsValidName(ok)) << ok;
  for (const char* bad : {"", "ABCDEFGHI", "9A", "A-B", "a", "A B"}) EXPECT_FALSE(IsValidName(bad)) << bad;
}

}  // namespace
}  // namespace imsrt::gen
