// imsrun_test.cpp - programs run by imsrun as a user runs them: the COBOL test program that
// checks every call against its table, an MPP with two input messages, and programs that end
// badly (a signal, a return code, an address that is no PCB, going on after AI), each leaving
// its databases as at its last commit point; the call trace printed by TRACELST.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/store/record_layout.h"
#include "temp_dir.h"

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ImsrunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    location = temp.Sub("loc1");
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, true, &error);
    ASSERT_TRUE(loc) << error.message;
    for (const char* source : {"SHOPDB.dbd", "SHOPPSB.psb"}) {
      auto result = imsrt::gen::GenerateFile(std::string(FIXTURES) + "/" + source, {});
      ASSERT_TRUE(imsrt::gen::StoreObjects(*loc, result, &error)) << error.message;
    }
    // The IMS system record names the trace file, in the location.
    imsrt::store::Record system = imsrt::store::BlankRecord();
    imsrt::store::layout::SetText(system, imsrt::store::layout::system_record::kTraceFile, "SHOP.TRACE");
    ASSERT_TRUE(loc->CreateFile(imsrt::store::File::System, &error)) << error.message;
    ASSERT_TRUE(loc->Insert(imsrt::store::File::System, system, &error)) << error.message;
    std::string message;
    dbd = *imsrt::db::DatabaseDescription::FromCatalog(*loc, "SHOPDB", &message);
  }

  void ZeroLoad(bool withData) {
    std::string error;
    ASSERT_TRUE(imsrt::db::Database::ZeroLoad(location, dbd, true, &error)) << error;
    if (!withData) return;
    auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Write, &error);
    std::ifstream in(std::string(FIXTURES) + "/shop.unl");
    imsrt::db::LoadResult result;
    ASSERT_TRUE(imsrt::db::Load(*db, in, false, &result, &error)) << error;
  }

  // The customer numbers stored now, in key order.
  std::string Customers() {
    std::string error, numbers;
    auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Read, &error);
    EXPECT_TRUE(db) << error;
    if (!db) return {};
    auto cursor = db->Scan("", false, &error);
    imsrt::db::StoredSegment s;
    while (cursor->Next(&s, &error))
      if (s.segment == 0) numbers += (numbers.empty() ? "" : " ") + s.data.substr(0, 6);
    return numbers;
  }

  Outcome Run(const std::string& program, std::vector<std::string> args) {
    const std::string out = temp.path() + "/out.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
    // A test program that crashes must end by its signal in the sanitizer build too, where
    // the sanitizer would otherwise catch the signal and exit with a status of its own.
    setenv("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_abort=0", 1);
    Outcome outcome;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&files);
    outcome.out = Slurp(out);
    return outcome;
  }

  TempDir temp;
  std::string location;
  imsrt::db::DatabaseDescription dbd;
};

TEST_F(ImsrunTest, TheCobolTestProgramLoadsReadsWalksReplacesAndDeletes) {
  if (std::string(COBOL_DLITEST).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) is not installed: the COBOL program is not built";
  ZeroLoad(false);
  Outcome r = Run(IMSRUN, {"--psb", "SHOPPSB", COBOL_DLITEST});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("DLITEST: ALL 26 CALLS AS EXPECTED"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ended normally: PSB SHOPPSB, 26 call(s), 1 commit point(s)"), std::string::npos) << r.out;
  EXPECT_EQ(Customers(), "C00001 C00002") << "the program's changes are committed";
}

TEST_F(ImsrunTest, AnMppAnswersTwoInputMessages) {
  ZeroLoad(true);
  std::ofstream(temp.path() + "/in.txt") << "SHOW C00001\n+FIRST ASKED\n\nSHOW C00077\n";
  const std::string output = temp.path() + "/replies.txt";
  Outcome r = Run(IMSRUN, {"--mode", "MPP", "--psb", "SHOPPSB", "--language", "C", "--entry", "MPPREPLY", "--input",
                           temp.path() + "/in.txt", "--output", output, "--lterm", "SHOP01", C_PROGRAMS});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("2 input and 2 output message(s)"), std::string::npos) << r.out;
  EXPECT_EQ(Slurp(output),
            "SHOP01   CUSTOMER C00001 IS Alice Smith\n"
            "SHOP01  +AND FIRST ASKED\n"
            "SHOP01   NO CUSTOMER C00077 (GE)\n");
}

TEST_F(ImsrunTest, AProgramThatEndsBadlyLeavesTheDatabaseAsAtItsLastCommitPoint) {
  struct Case {
    const char* entry;
    const char* mode;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"BMPCRASH", "BMP", "ABEND: the program was ended by signal 11 (Segmentation fault) after call 3 (ISRT DB1(SHOPPCB)); "
                          "changes after commit point 1 (call 2) are rolled back"},
      {"RETURN4", "DLI", "ABEND: the program ended with return code 4 after call 1"},
      {"BADPCB", "DLI", "ABEND: U0476 call 2 (GU  ) names an address that is no PCB of PSB SHOPPSB"},
  };
  for (const Case& c : cases) {
    ZeroLoad(true);
    Outcome r = Run(IMSRUN, {"--mode", c.mode, "--psb", "SHOPPSB", "--language", "C", "--entry", c.entry, C_PROGRAMS});
    EXPECT_EQ(r.status, 8) << c.entry << ": " << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.entry << ": " << r.out;
    EXPECT_EQ(Customers(), std::string(c.entry) == "BMPCRASH" ? "C00001 C00002 C00009" : "C00001 C00002") << c.entry;
  }
  // A database that was never zero-loaded answers AI; going on after it ends the run.
  std::remove(imsrt::db::Database::PathFor(location, "SHOPDB").c_str());
  Outcome r = Run(IMSRUN, {"--psb", "SHOPPSB", "--language", "C", "--entry", "AFTERAI", C_PROGRAMS});
  EXPECT_EQ(r.status, 8) << r.out;
  EXPECT_NE(r.out.find("warning: PCB 1: database SHOPDB has not been zero-loaded"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("call 2 (GN  ) after status AI on PCB 1"), std::string::npos) << r.out;
}

TEST_F(ImsrunTest, EveryCallIsInTheTraceThatTracePrintPrints) {
  ZeroLoad(true);
  std::ofstream(temp.path() + "/in.txt") << "SHOW C00002\n";
  Outcome r = Run(IMSRUN, {"--mode", "MPP", "--psb", "SHOPPSB", "--language", "C", "--entry", "MPPREPLY", "--input",
                           temp.path() + "/in.txt", "--output", temp.path() + "/o.txt", C_PROGRAMS});
  ASSERT_EQ(r.status, 0) << r.out;
  Outcome listing = Run(TRACELST, {"SHOP.TRACE", "WIDTH(132)", "LENGTH(999)", "NOFF", "imsdev"});
  EXPECT_EQ(listing.status, 0) << listing.out;
  for (const char* line : {"RUN PSB=SHOPPSB PROGRAM=", "MODE=MPP PCBS=2",
                           "CALL 1 GU   PCB=IOPCB STATUS=\"  \"",
                           "CALL 2 GU   PCB=DB1(SHOPPCB) SSA=\"CUSTOMER(CUSTNO   =C00002)\" STATUS=\"  \" LEVEL=01 "
                           "SEGMENT=CUSTOMER KEYFB=\"C00002\"",
                           "CALL 3 ISRT PCB=IOPCB STATUS=\"  \"", "CALL 4 GN   PCB=IOPCB STATUS=\"QD\"",
                           "COMMIT 1 AT CALL 5", "CALL 5 GU   PCB=IOPCB STATUS=\"QC\"", "END CALLS=5 COMMITS=2"})
    EXPECT_NE(listing.out.find(line), std::string::npos) << line << "\n" << listing.out;
}

TEST_F(ImsrunTest, RemoteTestRunsTheProgramTestsOfLocationOneAndKeepsNoChange) {
  ZeroLoad(true);
  const std::string program = C_PROGRAMS;
  std::ofstream(location + "/ask.in") << "SHOW C00002\n";
  std::ofstream(location + "/ask.out") << "LTERM1   CUSTOMER C00002 IS Bob \"Quote\" Jones\n";
  std::ofstream(location + "/wrong.out") << "LTERM1   CUSTOMER C00002 IS Somebody Else\n";
  std::ofstream(location + "/ASK.imstest") << "PSB=SHOPPSB\nPROGRAM=" << program
                                           << "\nMODE=MPP\nLANGUAGE=C\nENTRY=MPPREPLY\nINPUT=ask.in\nEXPECT=ask.out\n";
  std::ofstream(location + "/BROKEN.imstest") << "PSB=SHOPPSB\nPROGRAM=" << program
                                              << "\nMODE=MPP\nLANGUAGE=C\nENTRY=MPPREPLY\nINPUT=ask.in\nEXPECT=wrong.out\n";
  std::ofstream(location + "/CRASHES.imstest") << "PSB=SHOPPSB\nPROGRAM=" << program
                                               << "\nMODE=BMP\nLANGUAGE=C\nENTRY=BMPCRASH\n";
  Outcome r = Run(RTPROBE, {"IMSDEV"});
  EXPECT_EQ(r.status, 8) << r.out;
  EXPECT_NE(r.out.find("  test ASK: passed (ended normally: PSB SHOPPSB, 5 call(s)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ERROR test BROKEN: failed: the output messages differ from wrong.out from line 1"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  ERROR test CRASHES: failed: imsrun: ABEND: the program was ended by signal 11"), std::string::npos)
      << r.out;
  EXPECT_EQ(Customers(), "C00001 C00002") << "a test run keeps nothing, not even at its commit points";
}

TEST_F(ImsrunTest, AWrongCommandLineGetsTheUsage) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--psb", "SHOPPSB"}, {"--mode", "XYZ", "--psb", "SHOPPSB", "p.so"}, {"--bogus"}, {"a.so", "b.so", "--psb", "X"}}) {
    Outcome r = Run(IMSRUN, args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("usage: imsrun"), std::string::npos) << r.out;
  }
  Outcome r = Run(IMSRUN, {"--psb", "NOSUCH", "--language", "C", C_PROGRAMS});
  EXPECT_EQ(r.status, 8);
  EXPECT_NE(r.out.find("PSB NOSUCH is not generated in location 1 (" + location + ")"), std::string::npos) << r.out;
}

}  // namespace
