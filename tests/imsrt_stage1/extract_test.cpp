// extract_test.cpp - stage 1 statement forms into transactions, and the problems reported.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ibm1047.h"
#include "stage1.h"
#include "test_support.h"

namespace {

using imsrt::stage1::ExtractFromSource;
using imsrt::stage1::Problem;
using imsrt::stage1::Transaction;

// "TYPE/NAME/PSB/PROGRAM/LIMIT/SPA/SEGNO" per transaction, joined with " ".
std::string Dump(const std::vector<Transaction>& transactions) {
  std::string out;
  for (const Transaction& t : transactions) {
    if (!out.empty()) out += " ";
    out += t.programType + "/" + t.name + "/" + t.psb + "/" + t.program + "/" +
           std::to_string(t.processingLimit) + "/" + std::to_string(t.spaSize) + "/" +
           std::to_string(t.maxSegments);
  }
  return out;
}

// The lines of the errors, e.g. "3 5" (0 for the file as a whole).
std::string ErrorLines(const std::vector<Problem>& problems) {
  std::string out;
  for (const Problem& p : problems) {
    if (!p.error) continue;
    if (!out.empty()) out += " ";
    out += std::to_string(p.line);
  }
  return out;
}

struct ExtractCase {
  const char* name;
  std::string source;
  std::string transactions;
  std::string errorLines;
};

class Extract : public testing::TestWithParam<ExtractCase> {};

TEST_P(Extract, Transactions) {
  std::vector<Problem> problems;
  auto transactions = ExtractFromSource(GetParam().source, &problems);
  EXPECT_EQ(Dump(transactions), GetParam().transactions);
  EXPECT_EQ(ErrorLines(problems), GetParam().errorLines);
  for (const Problem& p : problems) {
    if (p.error) {
      EXPECT_FALSE(p.message.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stage1, Extract,
    testing::Values(
        ExtractCase{"MppDefaultTypeOneRecordPerCode",
                    " APPLCTN PSB=PAY01,RESIDENT\n"
                    " TRANSACT CODE=(PAYA,PAYB),PROCLIM=(25,3),SPA=(1024,STRAN),SEGNO=40\n"
                    " TRANSACT CODE=PAYC\n",
                    "MPP/PAYA/PAY01/PAY01/25/1024/40 MPP/PAYB/PAY01/PAY01/25/1024/40 "
                    "MPP/PAYC/PAY01/PAY01/0/0/0",
                    ""},
        ExtractCase{"PgmtypeTpListAndFpath",
                    " APPLCTN PSB=P1,PGMTYPE=(TP,,2),FPATH=NO\n TRANSACT CODE=T1\n",
                    "MPP/T1/P1/P1/0/0/0", ""},
        ExtractCase{"BatchKeyedByProgramWithFirstCode",
                    " APPLCTN PSB=BAT1,PGMTYPE=BATCH\n TRANSACT CODE=B1,PROCLIM=7\n"
                    " APPLCTN GPSB=BAT2,PGMTYPE=(BATCH,1)\n",
                    "BMP/B1/BAT1/BAT1/7/0/0 BMP//BAT2/BAT2/0/0/0", ""},
        // The catalog keys a batch program by its program: each code after its first is
        // reported with its line and left out.
        ExtractCase{"BatchWithSeveralCodesReportsEachOneItCannotKeep",
                    " APPLCTN PSB=BAT1,PGMTYPE=BATCH\n TRANSACT CODE=(B1,B2),PROCLIM=7\n"
                    " TRANSACT CODE=B3\n",
                    "BMP/B1/BAT1/BAT1/7/0/0", "2 3"},
        ExtractCase{"ContinuationsRemarksSequenceNumbersComments",
                    "* stage 1 deck\n" + Card("PAYAPP   APPLCTN PSB=PAY02,   the payroll", 'X') +
                        Card("               PGMTYPE=TP") +
                        Card("         TRANSACT CODE=(PAY2A,", 'X') +
                        Card("               PAY2B),PROCLIM=(10,5)  two codes"),
                    "MPP/PAY2A/PAY02/PAY02/10/0/0 MPP/PAY2B/PAY02/PAY02/10/0/0", ""},
        ExtractCase{"OtherMacrosPassedOver",
                    " IMSCTRL SYSTEM=(VS/2,(ALL,DB/DC)),IMSID=IMSA\n DATABASE DBD=CUSTDB\n"
                    " APPLCTN PSB=P1\n TRANSACT CODE=T1\n LINEGRP DDNAME=L1\n"
                    " TERMINAL NAME=X\n NAME LTERM1\n IMSGEN ASM=HLA\n END\n",
                    "MPP/T1/P1/P1/0/0/0", ""},
        ExtractCase{"LowerCaseNames", " applctn psb=low1\n transact code=lowt\n",
                    "MPP/LOWT/LOW1/LOW1/0/0/0", ""},
        ExtractCase{"UnknownMacroReported", " APPLCTN PSB=P1\n TRANSACY CODE=T1\n TRANSACT CODE=T2\n",
                    "MPP/T2/P1/P1/0/0/0", "2"},
        // IMS takes PROCLIM counts up to 65535 (the catalog holds four digits), SPA sizes of
        // 16 to 32767.
        ExtractCase{"ValuesOutsideWhatImsTakes",
                    " APPLCTN PSB=P1\n TRANSACT CODE=T1,PROCLIM=(65535,1)\n"
                    " TRANSACT CODE=T2,SPA=32768\n TRANSACT CODE=T3,SEGNO=X\n TRANSACT CODE=T4\n"
                    " TRANSACT CODE=T5,PROCLIM=65536\n TRANSACT CODE=T6,SPA=(15,STRAN)\n"
                    " TRANSACT CODE=T7,SPA=(32767,CTRAN),PROCLIM=(9999,1)\n",
                    "MPP/T1/P1/P1/9999/0/0 MPP/T4/P1/P1/0/0/0 MPP/T7/P1/P1/9999/32767/0",
                    "3 4 6 7"},
        ExtractCase{"PsbNamedByTwoApplctns",
                    " APPLCTN PSB=P1\n TRANSACT CODE=T1\n APPLCTN PSB=P1,PGMTYPE=BATCH\n"
                    " TRANSACT CODE=T2\n",
                    "MPP/T1/P1/P1/0/0/0", "3 4"},
        ExtractCase{"NameTooLong",
                    " APPLCTN PSB=PSBNAME12\n TRANSACT CODE=T1\n APPLCTN PSB=P2\n"
                    " TRANSACT CODE=(TOOLONGNAME,T5)\n",
                    "MPP/T5/P2/P2/0/0/0", "1 2 4"},
        ExtractCase{"BadApplctn",
                    " APPLCTN PGMTYPE=TP\n TRANSACT CODE=T1\n APPLCTN PSB=P2,PGMTYPE=MPP\n"
                    " APPLCTN PSB=P3,GPSB=P3\n",
                    "", "1 2 3 4"},
        ExtractCase{"TransactWithoutApplctnOrCode",
                    " TRANSACT CODE=T0\n APPLCTN PSB=P1\n TRANSACT PROCLIM=1\n",
                    "", "1 3"},
        ExtractCase{"DuplicateCodeAndKey",
                    " APPLCTN PSB=P1\n TRANSACT CODE=(T1,T1)\n APPLCTN PSB=T1,PGMTYPE=BATCH\n",
                    "MPP/T1/P1/P1/0/0/0", "2 3"},
        ExtractCase{"UnbalancedParenthesesSkipsOnlyThatStatement",
                    " APPLCTN PSB=P1\n TRANSACT CODE=(T1,T2\n TRANSACT CODE=T3\n",
                    "MPP/T3/P1/P1/0/0/0", "2"},
        ExtractCase{"BadApplctnStatementSkipsItsTransactions",
                    " APPLCTN PSB=(P1\n TRANSACT CODE=T1\n APPLCTN PSB=P2\n TRANSACT CODE=T2\n",
                    "MPP/T2/P2/P2/0/0/0", "1 2"},
        ExtractCase{"ContinuationAtEndOfFile",
                    " APPLCTN PSB=P1\n TRANSACT CODE=T1\n" + Card(" TRANSACT CODE=T2,", 'X'),
                    "MPP/T1/P1/P1/0/0/0", "3"},
        ExtractCase{"BinaryBytes",
                    " APPLCTN PSB=P1\n TRANSACT CODE=T\x02X\n TRANSACT CODE=T2\n",
                    "MPP/T2/P1/P1/0/0/0", "2"},
        ExtractCase{"EmptyFile", "", "", "0"}, ExtractCase{"BlankFile", "\n  \r\n", "", "0"}),
    [](const testing::TestParamInfo<ExtractCase>& info) { return std::string(info.param.name); });

TEST(Extract, EbcdicRecordsAreRecognised) {
  // IBM-1047 records for: " APPLCTN PSB=P1" and " TRANSACT CODE=T1".
  auto ebcdic = [](std::string text) {
    text.resize(80, ' ');
    return imsrt::macro::Latin1ToIbm1047(text);
  };
  std::vector<Problem> problems;
  auto transactions =
      ExtractFromSource(ebcdic(" APPLCTN PSB=P1") + ebcdic(" TRANSACT CODE=T1"), &problems);
  EXPECT_EQ(Dump(transactions), "MPP/T1/P1/P1/0/0/0");
  EXPECT_TRUE(problems.empty());
}

// A large deck: its transactions in order, the problems on their lines.
TEST(Extract, LargeDeckKeepsOrderAndLines) {
  std::string source = " APPLCTN PSB=BIG\n";
  for (int i = 0; i < 15000; ++i) {
    source += Card(" TRANSACT CODE=T" + std::to_string(i) + ",PROCLIM=(" +
                   std::to_string(i % 100) + ",1)");
  }
  ASSERT_GT(source.size(), std::size_t{1} << 20);
  source += " TRANSACT CODE=T7\n";       // line 15002: already defined on line 9
  source += " TRANSACT CODE=(T20000\n";  // line 15003: unbalanced
  std::vector<Problem> problems;
  auto transactions = ExtractFromSource(source, &problems);
  ASSERT_EQ(transactions.size(), 15000u);
  EXPECT_EQ(transactions[12345].name, "T12345");
  EXPECT_EQ(transactions[12345].processingLimit, 45);
  EXPECT_EQ(ErrorLines(problems), "15002 15003");
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.front().message.find("line 9"), std::string::npos) << problems.front().message;
}

// Transactions and problems (line, kind and message, not the statement) as one text.
std::string Outcome(const std::string& source) {
  std::vector<Problem> problems;
  std::string out = Dump(ExtractFromSource(source, &problems));
  for (const Problem& p : problems) {
    out += "\n" + std::to_string(p.line) + (p.error ? " error " : " warning ") + p.message;
  }
  return out;
}

// Most TRANSACT statements are read in one quick pass, the others the long way. A quoted
// positional operand, which means nothing to a TRANSACT, sends a statement the long way:
// with it and without it every statement form must give the same transactions and
// problems.
TEST(Extract, QuickAndFullReadingAgree) {
  std::vector<std::string> operands = {
      "CODE=T1", "CODE=(T1,T2),PROCLIM=(25,3),SPA=(1024,STRAN),SEGNO=40",
      "code=t1,proclim=(0007,1),Spa=00000,segno=", "CODE=(,T1,,T2),PROCLIM=()",
      "CODE=T1,CODE=T2,PROCLIM=5,PROCLIM=X", "CODE=T1,SEGNO=(5)", "CODE=T1,PROCLIM=10000",
      "CODE=T1,SPA=(100000)", "CODE=TOOLONGNAME", "CODE=1T,PROCLIM=1", "CODE=(T1,T1)",
      "CODE=", "CODE=()", "PROCLIM=1", "CODE=T1,", "CODE=T1,,SEGNO=2", "X.Y=(A,B),CODE=T3",
      "=X,CODE=T4", "CODE=T5,MSGTYPE=(SNGLSEG,RESPONSE,1),PRTY=(7,10,2)", "CODE=A(B)",
      "CODE=(A)B", "CODE=T6,VERYLONGKEYWORD=1", "CODE=T7,PROCLIM=(1,2)X", "CODE=((T8))",
      "CODE=T9)", "CODE=T\xC9", "CODE=$#@1,SEGNO=0099999"};
  // And some made of pieces at random (the same ones every run).
  const std::vector<std::string> pieces = {
      "CODE=T1", "CODE=(T2,T3)", "CODE=t4", "CODE=(,T5)", "PROCLIM=(12,3)", "PROCLIM=99999",
      "PROCLIM=", "SPA=(512,STRAN)", "SPA=X", "SEGNO=7", "SEGNO=(1,2)", "MSGTYPE=(A,B)",
      "X=(1,(2))", "POS", "", "CODE=(T1,T6)", "CODE=T1.X"};
  unsigned seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 300; ++i) {
    std::string text;
    for (unsigned n = next() % 5 + 1; n > 0; --n) {
      const std::string& piece = pieces[next() % pieces.size()];
      // The statement stays within column 71 (column 72 would continue it).
      if (text.size() + piece.size() > 50) break;
      if (!text.empty()) text += ",";
      text += piece;
    }
    operands.push_back(text);
  }
  for (const std::string& batch : {std::string(), std::string(",PGMTYPE=BATCH")}) {
    for (const std::string& op : operands) {
      const std::string head = " APPLCTN PSB=P1" + batch + "\n TRANSACT CODE=T0\n";
      std::string plain = Outcome(head + " TRANSACT " + op + "\n");
      // Operands that end with a comma on a last line draw the assembler's ASMA431W; the
      // rest is the same.
      if (!op.empty() && op.back() == ',') {
        const std::size_t at = plain.find("\n3 warning the operands end with a comma");
        EXPECT_NE(at, std::string::npos) << op;
        if (at != std::string::npos) plain.erase(at, plain.find('\n', at + 1) - at);
      }
      EXPECT_EQ(plain, Outcome(head + " TRANSACT " + op + (op.empty() ? "" : ",") + "'Q'\n")) << op << batch;
    }
  }
}

TEST(Extract, JobWritesFileAndLogsProblemsWithLines) {
  TempDir dir;
  WriteFile(dir.File("stage1.dat"),
            " APPLCTN PSB=P1\n TRANSACT CODE=T1,PROCLIM=(99999,1)\n TRANSACT CODE=(T2,T3)\n");
  imsrt::stage1::MemoryLog log;
  auto result = imsrt::stage1::ExtractTransactions(dir.File("stage1.dat"), dir.File("tx.dat"), log);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.counts.extracted, 2);
  EXPECT_EQ(result.counts.rejected, 1);
  EXPECT_EQ(ReadFile(dir.File("tx.dat")),
            "MPP T2      P1      P1      00000000000000\n"
            "MPP T3      P1      P1      00000000000000\n");
  std::string all;
  for (const std::string& line : log.lines) all += line + "\n";
  EXPECT_NE(all.find("stage 1 file: " + dir.File("stage1.dat")), std::string::npos) << all;
  EXPECT_NE(all.find("transaction file: " + dir.File("tx.dat")), std::string::npos) << all;
  EXPECT_NE(all.find(dir.File("stage1.dat") + ":2: error: PROCLIM count 99999"), std::string::npos)
      << all;
  EXPECT_NE(all.find(" TRANSACT CODE=T1,PROCLIM=(99999,1)"), std::string::npos) << all;
  EXPECT_NE(all.find("transactions extracted 2, rejected 1"), std::string::npos) << all;
  EXPECT_NE(all.find("completed with errors"), std::string::npos) << all;
}

TEST(Extract, MissingStage1FileWritesNothing) {
  TempDir dir;
  imsrt::stage1::MemoryLog log;
  auto result = imsrt::stage1::ExtractTransactions(dir.File("none.dat"), dir.File("tx.dat"), log);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.completed);
  EXPECT_FALSE(std::filesystem::exists(dir.File("tx.dat")));
}

}  // namespace
