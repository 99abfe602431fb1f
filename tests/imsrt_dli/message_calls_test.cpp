// message_calls_test.cpp - the calls an MPP makes on its I/O and alternate PCBs, checked in the
// output file it leaves: the MOD name an ISRT or PURG names, express messages that leave
// before the commit point, and what a conversation may answer and pass on.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "db_fixture.h"
#include "file_text.h"
#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dli/pcb_layout.h"
#include "platform/imsrt/stage1/stage1.h"

namespace dbtest {
namespace {

using imsrt::dli::DliSession;
namespace pcb = imsrt::dli::pcb;

// In program order: the I/O PCB (0), EXPPCB (1, express), ALTPCB (2).
const char kPsb[] =
    "EXPPCB   PCB   TYPE=TP,MODIFY=YES,EXPRESS=YES\n"
    "ALTPCB   PCB   TYPE=TP,MODIFY=YES\n"
    "         PSBGEN PSBNAME=MSGPSB,LANG=C\n"
    "         END\n";

std::string LlZz(const std::string& text) {
  const std::size_t ll = text.size() + 4;
  return std::string{static_cast<char>(ll >> 8), static_cast<char>(ll & 0xFF), 0, 0} + text;
}

// The SPA of transaction `code` as the program gets it, after LL ZZ: 2 more reserved bytes,
// the code, the data.
std::string Spa(const std::string& code) {
  std::string padded = code;
  padded.resize(8, ' ');
  return std::string(2, '\0') + padded + std::string(66, '\0');
}

struct Call {
  const char* function;
  int pcb;
  std::string io;        // the segment text (LL ZZ added), or the destination of a CHNG
  const char* mod;       // the MOD name parameter, or null
  std::string status;
};

class MessageCallsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Store(kPsb);
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, false, &error);
    ASSERT_TRUE(loc) << error.message;
    ASSERT_TRUE(loc->CreateFile(imsrt::store::File::Transactions, &error)) << error.message;
    for (auto [code, spa] : {std::pair{"CONVA", 80}, {"CONVB", 80}, {"PLAIN", 0}}) {
      imsrt::stage1::Transaction t;
      t.programType = "MPP";
      t.name = code;
      t.psb = t.program = "MSGPSB";
      t.spaSize = spa;
      ASSERT_TRUE(loc->Insert(imsrt::store::File::Transactions, imsrt::stage1::ToRecord(t), &error)) << error.message;
    }
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
  }

  // A session of an MPP whose input is one message of `segments`.
  void Begin(const std::vector<std::string>& segments, bool modNames = true) {
    std::string input;
    for (const std::string& s : segments) input += LlZz(s);
    std::ofstream(temp.path() + "/in") << input;
    session = std::make_unique<DliSession>();
    imsrt::dli::RunOptions options;
    options.psb = "MSGPSB";
    options.mode = imsrt::dli::RunMode::Mpp;
    options.inputFile = temp.path() + "/in";
    options.inputFormat = imsrt::dli::MessageFormat::Llzz;
    options.outputFile = temp.path() + "/out";
    options.outputModNames = modNames;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(session->Start(options, &error, &warnings)) << error;
    ASSERT_EQ(session->ProgramPcbs().size(), 3u);
    char area[200];
    ASSERT_EQ(session->Call(reinterpret_cast<const unsigned char*>("GU  "), session->ProgramPcbs()[0], area, {}), "  ");
  }

  std::string Make(const Call& c) {
    unsigned char* p = session->ProgramPcbs()[static_cast<std::size_t>(c.pcb)];
    std::string area = std::string(c.function) == "CHNG" ? c.io + std::string(8, ' ') : LlZz(c.io);
    if (std::string(c.function) == "PURG" && c.io.empty()) area = std::string(4, '\0');
    std::vector<const unsigned char*> more;
    if (c.mod) more.push_back(reinterpret_cast<const unsigned char*>(c.mod));
    return session->Call(reinterpret_cast<const unsigned char*>(c.function), p, area.data(), more);
  }

  void Make(const std::vector<Call>& calls, const std::string& what) {
    int n = 0;
    for (const Call& c : calls) {
      ++n;
      EXPECT_EQ(Make(c), c.status) << what << ", call " << n << ": " << c.function << " on PCB " << c.pcb;
    }
  }

  std::string Output() {
    session->FlushTrace();
    return Slurp(temp.path() + "/out");
  }

  std::unique_ptr<DliSession> session;
};

TEST_F(MessageCallsTest, TheModAnIsrtOrPurgNamesGoesWithItsMessage) {
  Begin({"TRAN DATA"});
  Make({{"ISRT", 0, "REPLY", "MODA    ", "  "},
        // A MOD name goes with a message's first segment only.
        {"ISRT", 0, "MORE", "MODB    ", "A5"},
        {"ISRT", 0, "MORE", nullptr, "  "},
        {"CHNG", 2, "LTERM2", nullptr, "  "},
        {"ISRT", 2, "NOTE", nullptr, "  "},
        {"PURG", 2, "SECOND", "        ", "  "},
        {"PURG", 2, "", "MODC    ", "A5"},
        {"PURG", 2, "", nullptr, "  "},
        // A message that names none takes the one its PCB was given last.
        {"ISRT", 2, "THIRD", nullptr, "  "}},
       "MOD names");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(session->ProgramPcbs()[0]) + pcb::io::kModName, 8), "MODA    ")
      << "the I/O PCB's MOD name field";
  std::string error;
  ASSERT_TRUE(session->Finish(&error)) << error;
  const std::string written = Output();
  EXPECT_EQ(written,
            "LTERM2   NOTE\n"
            "LTERM2  =        \n"
            "LTERM2   SECOND\n"
            "LTERM1  =MODA    \n"
            "LTERM1   REPLY\n"
            "LTERM1  +MORE\n"
            "LTERM2  =        \n"
            "LTERM2   THIRD\n");
  std::vector<imsrt::dli::OutputMessage> read;
  ASSERT_TRUE(imsrt::dli::ParseOutputMessages(written, &read, &error)) << error;
  ASSERT_EQ(read.size(), 4u);
  EXPECT_FALSE(read[0].hasMod);
  EXPECT_TRUE(read[1].hasMod);
  EXPECT_EQ(read[1].mod, "") << "eight blanks: IMS's default format";
  EXPECT_TRUE(read[2].hasMod);
  EXPECT_EQ(read[2].mod, "MODA");
  EXPECT_EQ(read[2].segments, (std::vector<std::string>{"REPLY", "MORE"}));
}

TEST_F(MessageCallsTest, WithoutModNamesTheOutputFileIsAsBefore) {
  Begin({"TRAN DATA"}, false);
  Make({{"ISRT", 0, "REPLY", "MODA    ", "  "}, {"ISRT", 0, "MORE\\x", nullptr, "  "}}, "plain");
  std::string error;
  ASSERT_TRUE(session->Finish(&error)) << error;
  const std::string written = Output();
  EXPECT_EQ(written, "LTERM1   REPLY\nLTERM1  +MORE\\\\x\n");
  std::vector<imsrt::dli::OutputMessage> read;
  ASSERT_TRUE(imsrt::dli::ParseOutputMessages(written, &read, &error)) << error;
  ASSERT_EQ(read.size(), 1u);
  EXPECT_FALSE(read[0].hasMod);
  EXPECT_EQ(read[0].segments.back(), "MORE\\x");
}

TEST_F(MessageCallsTest, AnExpressMessageLeavesAtItsPurgAndStaysSentThroughARollBack) {
  Begin({"TRAN DATA"});
  Make({{"CHNG", 1, "LTERM1", nullptr, "  "},
        {"ISRT", 1, "AT ONCE", nullptr, "  "},
        {"PURG", 1, "", nullptr, "  "},
        {"CHNG", 2, "LTERM1", nullptr, "  "},
        {"ISRT", 2, "AT THE COMMIT POINT", nullptr, "  "},
        {"ISRT", 1, "NOT COMPLETE", nullptr, "  "}},
       "express");
  EXPECT_EQ(Output(), "LTERM1   AT ONCE\n") << "before any commit point";
  Make({{"ROLB", 0, "", nullptr, "  "}}, "roll back");
  std::string error;
  ASSERT_TRUE(session->Finish(&error)) << error;
  EXPECT_EQ(Output(), "LTERM1   AT ONCE\n") << "the roll back drops the rest";
  EXPECT_EQ(session->MessagesWritten(), 1);
}

TEST_F(MessageCallsTest, AConversationAnswersTheTerminalOrPassesItsSpaNeverBoth) {
  struct Case {
    const char* what;
    bool conversation;
    std::vector<Call> calls;
  } cases[] = {
      {"passing the SPA after answering", true,
       {{"ISRT", 0, Spa("CONVA"), nullptr, "  "},
        {"ISRT", 0, "ANSWER", nullptr, "  "},
        {"CHNG", 2, "CONVB", nullptr, "  "},
        {"ISRT", 2, Spa("CONVB"), nullptr, "XA"}}},
      {"answering after passing the SPA", true,
       {{"CHNG", 2, "CONVB", nullptr, "  "},
        {"ISRT", 2, Spa("CONVB"), nullptr, "  "},
        {"ISRT", 2, "FOR CONVB", nullptr, "  "},
        {"ISRT", 0, Spa("CONVA"), nullptr, "XB"}}},
      {"a second message to the terminal", true,
       {{"ISRT", 0, Spa("CONVA"), nullptr, "  "}, {"ISRT", 0, "ANSWER", nullptr, "  "}, {"PURG", 0, "MORE", nullptr, "AZ"}}},
      {"the SPA to an express PCB", true, {{"CHNG", 1, "CONVB", nullptr, "  "}, {"ISRT", 1, Spa("CONVB"), nullptr, "XE"}}},
      {"a message switch to a transaction without SPA beside the answer", true,
       {{"CHNG", 2, "PLAIN", nullptr, "  "},
        {"ISRT", 2, "PLAIN WORK", nullptr, "  "},
        {"ISRT", 0, Spa("CONVA"), nullptr, "  "}}},
      {"no conversation: a switch to a conversational transaction and an answer", false,
       {{"CHNG", 2, "CONVB", nullptr, "  "}, {"ISRT", 2, "WORK", nullptr, "  "}, {"ISRT", 0, "ANSWER", nullptr, "  "}}},
  };
  for (const Case& c : cases) {
    Begin(c.conversation ? std::vector<std::string>{Spa("CONVA"), "INPUT"} : std::vector<std::string>{"PLAIN INPUT"});
    Make(c.calls, c.what);
  }
}

}  // namespace
}  // namespace dbtest
