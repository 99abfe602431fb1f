// transaction_file_test.cpp - lines of the transaction file, the file, and catalog records.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "stage1.h"
#include "stage1_internal.h"
#include "test_support.h"

namespace {

using imsrt::stage1::FormatTransactionLine;
using imsrt::stage1::ParseTransactionLine;
using imsrt::stage1::Transaction;

struct LineCase {
  const char* name;
  std::string line;
  bool valid;
  std::string messagePart;  // for invalid lines
};

class Lines : public testing::TestWithParam<LineCase> {};

TEST_P(Lines, ParseResult) {
  Transaction t;
  std::string message;
  EXPECT_EQ(ParseTransactionLine(GetParam().line, &t, &message), GetParam().valid) << message;
  if (!GetParam().valid) {
    EXPECT_NE(message.find(GetParam().messagePart), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    TransactionFile, Lines,
    testing::Values(
        LineCase{"Full", "MPP PAYA    PAY01   PAY01   00250102400040", true, ""},
        LineCase{"TrailingBlanksCut", "MPP PAYA    PAY01   PAY01", true, ""},
        LineCase{"NumbersWithLeadingBlanks", "MPP PAYA    PAY01   PAY01     25  102   40", true, ""},
        LineCase{"BmpWithoutTransaction", "BMP         BAT1    BAT1    0000", true, ""},
        LineCase{"TrailingBlanksBeyondColumn42", "MPP T1      P1      P1      00000000000000   ",
                 true, ""},
        LineCase{"TextBeyondColumn42", "MPP T1      P1      P1      00000000000000 x", false,
                 "longer than 42"},
        LineCase{"BlankType", "    T1      P1      P1", false, "program type"},
        LineCase{"BlankTransactionName", "MPP         P1      P1", false, "transaction name"},
        LineCase{"BmpWithoutProgram", "BMP T1      P1", false, "program name"},
        LineCase{"NameNotInItsColumns", "MPP  T1     P1      P1", false, "column 5"},
        LineCase{"InnerBlankInName", "MPP T1 X    P1      P1", false, "not a valid name"},
        LineCase{"BadNumber", "MPP T1      P1      P1      00X1", false, "processing limit"},
        LineCase{"SignedNumber", "MPP T1      P1      P1      0000-0001", false, "SPA size"},
        LineCase{"TabInLine", "MPP\tT1      P1      P1", false, "not text"},
        LineCase{"Utf8Byte", "MPP T\xC3\xA9      P1      P1", false, "not text"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(TransactionFile, ImsNames) {
  for (const char* name : {"A", "A1", "@#$", "PAYROLL1", "T0000001"}) {
    EXPECT_TRUE(imsrt::stage1::IsImsName(name)) << name;
  }
  for (const std::string& name :
       {std::string(), std::string("1A"), std::string("ABCDEFGHI"), std::string("a"),
        std::string("A-B"), std::string("A_B"), std::string("A\0B", 3), std::string("\xC9")}) {
    EXPECT_FALSE(imsrt::stage1::IsImsName(name)) << name;
  }
}

TEST(TransactionFile, FormatAndParseRoundTrip) {
  Transaction t{"MPP", "PAYA", "PAY01", "PAYPGM", 9999, 99999, 12};
  std::string line = FormatTransactionLine(t);
  EXPECT_EQ(line, "MPP PAYA    PAY01   PAYPGM  99999999900012");
  Transaction back;
  std::string message;
  ASSERT_TRUE(ParseTransactionLine(line, &back, &message)) << message;
  EXPECT_EQ(back, t);
  Transaction lower;
  ASSERT_TRUE(ParseTransactionLine("mpp paya    pay01   paypgm  9999999990001", &lower, &message));
  EXPECT_EQ(lower.name, "PAYA");
  EXPECT_EQ(lower.maxSegments, 1);  // a short last field is read as far as it goes
}

TEST(TransactionFile, RecordsHoldTheLineInBytes0To41) {
  Transaction t{"BMP", "B1", "BAT1", "BAT1", 7, 0, 0};
  auto record = imsrt::stage1::ToRecord(t);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()), 42),
            FormatTransactionLine(t));
  for (std::size_t i = 42; i < record.size(); ++i) ASSERT_EQ(record[i], ' ') << i;
  EXPECT_EQ(imsrt::stage1::FromRecord(record), t);
  EXPECT_EQ(t.Key(), "BAT1    ");
  EXPECT_EQ(imsrt::store::RecordKey(imsrt::store::File::Transactions, record), t.Key());
}

TEST(TransactionFile, ReadsCommentsCrLfAndReportsBadAndDuplicateLines) {
  TempDir dir;
  WriteFile(dir.File("tx.dat"),
            "* hand-edited\r\n"
            "MPP T1      P1      P1      00010000000000\r\n"
            "\r\n"
            "MPP T1      P2      P2\r\n"
            "XYZ!\n"
            "BMP         B1      B1");
  std::vector<imsrt::stage1::TransactionFileLine> lines;
  std::vector<imsrt::stage1::Problem> problems;
  std::string error;
  ASSERT_TRUE(imsrt::stage1::ReadTransactionFile(dir.File("tx.dat"), &lines, &problems, &error));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line, 2);
  EXPECT_EQ(lines[0].transaction.processingLimit, 1);
  EXPECT_EQ(lines[1].line, 6);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 4);
  EXPECT_NE(problems[0].message.find("line 2"), std::string::npos);
  EXPECT_EQ(problems[1].line, 5);
  EXPECT_EQ(problems[1].statement, "XYZ!");

  EXPECT_FALSE(imsrt::stage1::ReadTransactionFile(dir.File("none"), &lines, &problems, &error));
  EXPECT_NE(error.find("none"), std::string::npos);
}

// Thousands of keys, so that the key table grows several times; a duplicate late in the file
// names the line that first used the key, and a batch program's key is its program name.
TEST(TransactionFile, DuplicateKeysAreFoundAmongManyLines) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 6000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "T%05d", i);
    Transaction t{"MPP", name, "PSB1", "PGM1", 0, 0, 0};
    text += FormatTransactionLine(t) + "\n";
  }
  text += FormatTransactionLine(Transaction{"MPP", "T04711", "PSB2", "PGM2", 0, 0, 0}) + "\n";
  text += FormatTransactionLine(Transaction{"BMP", "", "T00012", "T00012", 0, 0, 0}) + "\n";
  text += FormatTransactionLine(Transaction{"BMP", "", "B1", "B1", 0, 0, 0}) + "\n";
  WriteFile(dir.File("tx.dat"), text);
  std::vector<imsrt::stage1::TransactionFileLine> lines;
  std::vector<imsrt::stage1::Problem> problems;
  std::string error;
  ASSERT_TRUE(imsrt::stage1::ReadTransactionFile(dir.File("tx.dat"), &lines, &problems, &error));
  EXPECT_EQ(lines.size(), 6001u);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 6001);
  EXPECT_NE(problems[0].message.find("T04711 is already used on line 4712"), std::string::npos)
      << problems[0].message;
  EXPECT_EQ(problems[1].line, 6002);
  EXPECT_NE(problems[1].message.find("T00012 is already used on line 13"), std::string::npos)
      << problems[1].message;
}

TEST(TransactionFile, WriteReplacesTheFileWhole) {
  TempDir dir;
  WriteFile(dir.File("tx.dat"), "old content that is longer than the new one\n");
  std::string error;
  ASSERT_TRUE(imsrt::stage1::WriteTransactionFile(
      dir.File("tx.dat"), {Transaction{"MPP", "T1", "P1", "P1", 0, 0, 0}}, &error));
  EXPECT_EQ(ReadFile(dir.File("tx.dat")), "MPP T1      P1      P1      00000000000000\n");
  EXPECT_FALSE(imsrt::stage1::WriteTransactionFile(dir.File("no/such/dir/tx.dat"), {}, &error));
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "tx.dat");
}

}  // namespace
