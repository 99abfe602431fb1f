// rules_test.cpp - the stage 1 extract against real-form decks: each case's source lines, the
// job's outcome, the FILE:LINE: message it logs and what reaches the transaction file; the
// transaction file kept when an extract finds nothing; decks of any input form and nesting.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ibm1047.h"
#include "stage1.h"
#include "test_support.h"

namespace {

using imsrt::stage1::MemoryLog;
using imsrt::stage1::Result;

std::string Joined(const MemoryLog& log) {
  std::string all;
  for (const std::string& line : log.lines) all += line + "\n";
  return all;
}

// The transaction names of a transaction file, joined with blanks.
std::string Names(const std::string& path) {
  std::vector<imsrt::stage1::TransactionFileLine> lines;
  std::vector<imsrt::stage1::Problem> problems;
  std::string error;
  if (!imsrt::stage1::ReadTransactionFile(path, &lines, &problems, &error)) return "(none)";
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += " ";
    const auto& t = line.transaction;
    out += t.name.empty() ? t.program : t.name;
  }
  return out;
}

struct RuleCase {
  const char* name;
  std::string source;
  bool ok;               // the job had no errors (imscat exits 0, IMSDEV answers 0 0)
  std::string message;   // ":LINE: severity: text" the log holds after the file's name
  std::string written;   // the transaction names written
};

class Rules : public testing::TestWithParam<RuleCase> {};

TEST_P(Rules, LogTheirLineAndKeepWhatIsGood) {
  const RuleCase& c = GetParam();
  TempDir dir;
  const std::string deck = dir.File("stage1.asm");
  WriteFile(deck, c.source);
  MemoryLog log;
  const Result result = imsrt::stage1::ExtractTransactions(deck, dir.File("tx.dat"), log);
  EXPECT_EQ(result.ok, c.ok) << Joined(log);
  EXPECT_NE(Joined(log).find(deck + c.message), std::string::npos) << Joined(log);
  EXPECT_EQ(Names(dir.File("tx.dat")), c.written) << Joined(log);
}

INSTANTIATE_TEST_SUITE_P(
    Stage1, Rules,
    testing::Values(
        // Column 72 typed by mistake: the next line is a continuation whose columns 1-15 are
        // not blank (ASMA144E, severity 8): as the assembler does, those characters are
        // ignored and the statement is kept; the line's own statement is not read.
        RuleCase{"TextPastColumn71ContinuesIntoAStatement",
                 " APPLCTN PSB=P1\n" + Card(" TRANSACT CODE=T1", 'X') +
                     " TRANSACT CODE=T2\n TRANSACT CODE=T3\n",
                 false, ":3: error: columns 1-15 of a continuation line must be blank (ASMA144E)",
                 "T1 T3"},
        RuleCase{"ContinuationFromColumn16IsRead",
                 " APPLCTN PSB=P1\n" + Card(" TRANSACT CODE=(T1,", 'X') +
                     Card("               T2)"),
                 true, "", "T1 T2"},
        RuleCase{"BatchProgramKeepsItsFirstCodeAndReportsTheOthers",
                 " APPLCTN PSB=BAT1,PGMTYPE=BATCH\n TRANSACT CODE=(B1,B2)\n TRANSACT CODE=B3\n",
                 false, ":3: error: transaction B3 of batch program BAT1 is left out", "B1"},
        RuleCase{"ProclimCountsUpTo65535",
                 " APPLCTN PSB=P1\n TRANSACT CODE=T1,PROCLIM=(65535,10)\n", true,
                 ":2: warning: PROCLIM count 65535 is more than the catalog's 4 digits hold", "T1"},
        RuleCase{"SpaOver32767", " APPLCTN PSB=P1\n TRANSACT CODE=T1,SPA=(32768,STRAN)\n"
                                 " TRANSACT CODE=T2,SPA=(32767,STRAN)\n",
                 false, ":2: error: SPA size 32768 is more than 32767", "T2"},
        RuleCase{"PsbOfTwoApplctns", " APPLCTN PSB=P1\n TRANSACT CODE=T1\n APPLCTN PSB=P1\n"
                                     " TRANSACT CODE=T2\n",
                 false, ":3: error: PSB P1 is already named by the APPLCTN on line 1", "T1"},
        RuleCase{"JclAroundAndInsideTheDeck",
                 "//SYSGEN  JOB (ACCT),'STAGE1'\n//STEP1   EXEC PGM=ASMA90\n//SYSIN    DD *\n"
                 " APPLCTN PSB=P1\n TRANSACT CODE=T1\n/*\n//STEP2   EXEC PGM=IEFBR14\n"
                 " APPLCTN PSB=P2\n TRANSACT CODE=T2\n",
                 true, ":1: note: JCL statements (// and /*) are passed over", "T1 T2"},
        RuleCase{"JclEndsAContinuedStatement",
                 " APPLCTN PSB=P1\n" + Card(" TRANSACT CODE=(T1,", 'X') + "/*\n TRANSACT CODE=T2\n",
                 false, ":2: error: the statement is continued (column 72) but a JCL statement", "T2"},
        RuleCase{"UnknownMacro", " APPLCTN PSB=P1\n TRANSAKT CODE=T1\n TRANSACT CODE=T2\n", false,
                 ":2: error: unknown macro TRANSAKT", "T2"},
        RuleCase{"NestingBeyondTheLimit",
                 " APPLCTN PSB=P1\n" +
                     Continued(" TRANSACT ", "CODE=T1,X=" + std::string(65, '(') + std::string(65, ')')) +
                     " TRANSACT CODE=T2\n",
                 false, ":2: error: parentheses are nested more than 64 deep", "T2"},
        RuleCase{"BinaryBytes", " APPLCTN PSB=P1\n TRANSACT CODE=T1\x01\n TRANSACT CODE=T2\n", false,
                 ":2: error: binary byte 0x01 in column 18", "T2"}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// A deck that yields nothing (empty, blank, binary, not a stage 1 deck) is an error and
// leaves the transaction file as it was; the file written by a good extract has no
// temporary file left beside it.
TEST(ExtractFile, AFailedExtractKeepsTheOldTransactionFile) {
  TempDir dir;
  const std::string tx = dir.File("tx.dat");
  const std::string old = "MPP OLD1    P1      P1      00000000000000\n";
  for (const std::string& deck : {std::string(), std::string("  \n\n"),
                                  std::string("\x7f\x45\x4c\x46\x02\x01\x01\x00\x00\x00", 10),
                                  std::string(" DBD NAME=X,ACCESS=HDAM\n SEGM NAME=A\n")}) {
    WriteFile(tx, old);
    WriteFile(dir.File("deck.asm"), deck);
    MemoryLog log;
    const Result result = imsrt::stage1::ExtractTransactions(dir.File("deck.asm"), tx, log);
    EXPECT_FALSE(result.ok) << Joined(log);
    EXPECT_EQ(ReadFile(tx), old) << Joined(log);
    EXPECT_NE(Joined(log).find("no transactions were extracted; the transaction file is left as it was"),
              std::string::npos)
        << Joined(log);
  }
  WriteFile(dir.File("deck.asm"), " APPLCTN PSB=P1\n TRANSACT CODE=NEW1\n");
  MemoryLog log;
  EXPECT_TRUE(imsrt::stage1::ExtractTransactions(dir.File("deck.asm"), tx, log).ok);
  EXPECT_EQ(Names(tx), "NEW1");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u) << "no temporary file is left";
}

// The temporary file has a name of its own: a link planted at a name another user could
// guess is not written through, and the file keeps its permissions.
TEST(ExtractFile, APlantedLinkIsNotWrittenThrough) {
  TempDir dir;
  const std::string tx = dir.File("tx.dat");
  const std::string victim = dir.File("victim");
  WriteFile(victim, "precious\n");
  WriteFile(tx, "");
  ::chmod(tx.c_str(), 0640);
  for (const std::string& planted :
       {tx + ".tmp" + std::to_string(getpid()), tx + ".tmp", tx + "~", tx + ".new"}) {
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
  }
  WriteFile(dir.File("deck.asm"), " APPLCTN PSB=P1\n TRANSACT CODE=T1\n");
  MemoryLog log;
  ASSERT_TRUE(imsrt::stage1::ExtractTransactions(dir.File("deck.asm"), tx, log).ok) << Joined(log);
  EXPECT_EQ(ReadFile(victim), "precious\n");
  EXPECT_EQ(Names(tx), "T1");
  struct stat info {};
  ASSERT_EQ(::stat(tx.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_FALSE(std::filesystem::is_symlink(tx));
}

// Card images: ASCII records of 80 bytes without line ends (what iconv makes of a
// mainframe file), and IBM-1047 records, are recognised by themselves.
TEST(ExtractFile, CardImagesWithoutLineEnds) {
  std::string cards;
  for (const std::string& text :
       {std::string("* a deck from the mainframe"), Card(" APPLCTN PSB=P1,", 'X').substr(0, 80),
        std::string("               PGMTYPE=TP"), std::string(" TRANSACT CODE=(T1,T2)")}) {
    std::string card = text.substr(0, 80);
    card.resize(80, ' ');
    cards += card;
  }
  ASSERT_EQ(cards.find('\n'), std::string::npos);
  std::vector<imsrt::stage1::Problem> problems;
  auto ascii = imsrt::stage1::ExtractFromSource(cards, &problems);
  ASSERT_EQ(ascii.size(), 2u);
  EXPECT_EQ(ascii[1].name, "T2");
  EXPECT_EQ(ascii[1].psb, "P1");
  EXPECT_TRUE(problems.empty());
  // The same cards in EBCDIC.
  const std::string ebcdic = imsrt::macro::Latin1ToIbm1047(cards);
  auto fromEbcdic = imsrt::stage1::ExtractFromSource(ebcdic, &problems);
  ASSERT_EQ(fromEbcdic.size(), 2u);
  EXPECT_EQ(fromEbcdic[0].name, "T1");
  EXPECT_TRUE(problems.empty());
}

// Parentheses nested 280,000 deep are one error of the statement, not a crash, in the
// extract and through IMSDEV's job.
TEST(ExtractFile, AnyDepthOfParenthesesIsAnError) {
  TempDir dir;
  const std::string deep = std::string(280000, '(') + std::string(280000, ')');
  WriteFile(dir.File("deep.asm"), " APPLCTN PSB=P1\n" + Continued(" TRANSACT ", "CODE=T1,X=" + deep) +
                                      " TRANSACT CODE=T2\n");
  MemoryLog log;
  const Result result = imsrt::stage1::ExtractTransactions(dir.File("deep.asm"), dir.File("tx.dat"), log);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(Joined(log).find(":2: error: the statement is longer than"), std::string::npos) << Joined(log);
  EXPECT_EQ(Names(dir.File("tx.dat")), "T2");
  // Within a statement's length, the depth limit answers.
  std::vector<imsrt::stage1::Problem> problems;
  auto transactions = imsrt::stage1::ExtractFromSource(
      " APPLCTN PSB=P1\n" +
          Continued(" TRANSACT ", "CODE=" + std::string(30000, '(') + "T1" + std::string(30000, ')')) +
          " TRANSACT CODE=T2\n",
      &problems);
  ASSERT_EQ(transactions.size(), 1u);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].message.find("nested more than 64 deep"), std::string::npos) << problems[0].message;
}

}  // namespace
