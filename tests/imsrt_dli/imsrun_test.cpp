// imsrun_test.cpp - programs run by imsrun as a user runs them: the COBOL test program that
// checks every call against its table, an MPP with two input messages, and programs that end
// badly (a signal, a return code, an address that is no PCB, going on after AI), each leaving
// its databases as at its last commit point; the call trace printed by TRACELST.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/store/record_layout.h"
#include "db_fixture.h"
#include "file_text.h"
#include "spawn_program.h"

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

class ImsrunTest : public dbtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    for (const char* source : {"SHOPDB.dbd", "SHOPPSB.psb"}) StoreFile(std::string(FIXTURES) + "/" + source);
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, true, &error);
    ASSERT_TRUE(loc) << error.message;
    // The IMS system record names the trace file, in the location.
    imsrt::store::Record system = imsrt::store::BlankRecord();
    imsrt::store::layout::SetText(system, imsrt::store::layout::system_record::kTraceFile, "SHOP.TRACE");
    ASSERT_TRUE(loc->CreateFile(imsrt::store::File::System, &error)) << error.message;
    ASSERT_TRUE(loc->Insert(imsrt::store::File::System, system, &error)) << error.message;
    std::string message;
    dbd = *imsrt::db::DatabaseDescription::FromCatalog(*loc, "SHOPDB", &message);
  }

  void ZeroLoad(bool withData) {
    if (withData) {
      LoadFile(dbd, std::string(FIXTURES) + "/shop.unl");
    } else {
      ZeroLoaded(dbd);
    }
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

  // Starts `program` with its output in out.txt; its pid. `env` changes the location
  // variables it is given (a null value unsets one).
  using Variables = std::vector<std::pair<const char*, const char*>>;
  pid_t Start(const std::string& program, std::vector<std::string> args, const Variables& env = {}) {
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
    for (const auto& [name, value] : env) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    // A test program that crashes must end by its signal in the sanitizer build too, where
    // the sanitizer would otherwise catch the signal and exit with a status of its own.
    setenv("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_abort=0", 1);
    return SpawnProgram(program, std::move(args), temp.path() + "/out.txt", environ);
  }

  Outcome Wait(pid_t pid) {
    Outcome outcome;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
      outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = Slurp(temp.path() + "/out.txt");
    return outcome;
  }

  Outcome Run(const std::string& program, std::vector<std::string> args, const Variables& env = {}) {
    return Wait(Start(program, args, env));
  }

  imsrt::db::DatabaseDescription dbd;
};

// A control statement: each text at its column (1-based), blanks between.
std::string Card(std::initializer_list<std::pair<int, const char*>> fields) {
  std::string card(80, ' ');
  for (const auto& [column, text] : fields) card.replace(static_cast<std::size_t>(column - 1), std::strlen(text), text);
  while (!card.empty() && card.back() == ' ') card.pop_back();
  return card + "\n";
}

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
    const char* kept = "C00001 C00002";
  };
  const std::vector<Case> cases = {
      {"BMPCRASH", "BMP", "ABEND: the program was ended by signal 11 (Segmentation fault) after call 3 (ISRT DB1(SHOPPCB)); "
                          "changes after commit point 1 (call 2) are rolled back", "C00001 C00002 C00009"},
      {"RETURN4", "DLI", "ABEND: the program ended with return code 4 after call 1"},
      {"BADPCB", "DLI", "ABEND: U0476 call 2 (GU  ) names an address that is no PCB of PSB SHOPPSB"},
      // The call interface is given addresses, not lengths (as on IMS): an I/O area too short
      // for the segment, an SSA that runs off its storage end the program in that call.
      {"OVERRUN", "BMP", "ABEND: the program was ended by signal 11 (Segmentation fault) in call 4 (GU  ), which reached "
                         "past the storage the program has", "C00001 C00002 C00030"},
      {"LONGSSA", "BMP", "in call 4 (GU  ), which reached past the storage the program has: an I/O area shorter than "
                         "the segment, an SSA without its end", "C00001 C00002 C00030"},
  };
  for (const Case& c : cases) {
    ZeroLoad(true);
    Outcome r = Run(IMSRUN, {"--mode", c.mode, "--psb", "SHOPPSB", "--language", "C", "--entry", c.entry, C_PROGRAMS});
    EXPECT_EQ(r.status, 8) << c.entry << ": " << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.entry << ": " << r.out;
    EXPECT_EQ(Customers(), c.kept) << c.entry;
  }
  // A database that was never zero-loaded answers AI; going on after it ends the run.
  std::remove(imsrt::db::Database::PathFor(location, "SHOPDB").c_str());
  Outcome r = Run(IMSRUN, {"--psb", "SHOPPSB", "--language", "C", "--entry", "AFTERAI", C_PROGRAMS});
  EXPECT_EQ(r.status, 8) << r.out;
  EXPECT_NE(r.out.find("warning: PCB 1: database SHOPDB has not been zero-loaded"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("call 2 (GN  ) after status AI on PCB 1"), std::string::npos) << r.out;
}

// Ending imsrun ends its program: passed on for the signals a person or the terminal sends,
// by the kernel when imsrun is killed outright. No program process survives, the run is
// reported, and the database is as at the program's last commit point.
TEST_F(ImsrunTest, EndingImsrunEndsItsProgram) {
  // Orphaned programs come to this process, which can then tell when they end.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  struct Case {
    int signal;
    const char* reported;  // in imsrun's output, or (SIGKILL) in the trace
  };
  const Case cases[] = {
      {SIGTERM, "imsrun: ABEND: imsrun was ended by signal 15 (Terminated), and the program was ended by signal 15"},
      {SIGHUP, "imsrun: ABEND: imsrun was ended by signal 1 (Hangup), and the program was ended by signal 1"},
      {SIGINT, "imsrun: ABEND: imsrun was ended by signal 2 (Interrupt), and the program was ended by signal 2"},
      {SIGKILL, "ABEND imsrun, the program's runner, ended: the program is ended with it"},
  };
  const std::string pidFile = temp.path() + "/program.pid";
  setenv("DLITEST_PIDFILE", pidFile.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    ZeroLoad(true);
    std::filesystem::remove(pidFile);
    std::filesystem::remove(location + "/SHOP.TRACE");
    const pid_t imsrun = Start(IMSRUN, {"--mode", "BMP", "--psb", "SHOPPSB", "--entry", "FOREVER", C_PROGRAMS});
    ASSERT_GT(imsrun, 0);
    pid_t program = 0;
    for (int i = 0; i < 1000 && program == 0; ++i) {
      std::ifstream(pidFile) >> program;
      if (program == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(program, 0) << Slurp(temp.path() + "/out.txt");
    kill(imsrun, c.signal);
    Outcome r = Wait(imsrun);
    EXPECT_EQ(r.status, c.signal == SIGKILL ? 128 + SIGKILL : 8) << r.out;
    // The program's process: reaped by imsrun, or orphaned to this process and ending.
    bool gone = false;
    for (int i = 0; i < 1000 && !gone; ++i) {
      gone = waitpid(program, nullptr, WNOHANG) == program || (kill(program, 0) != 0 && errno == ESRCH);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the program's process " << program << " outlived imsrun";
    if (!gone) {
      kill(program, SIGKILL);
      waitpid(program, nullptr, 0);
    }
    const std::string reported = c.signal == SIGKILL ? Slurp(location + "/SHOP.TRACE") : r.out;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
    EXPECT_NE(Slurp(location + "/SHOP.TRACE").find("COMMIT 1 AT CALL 2"), std::string::npos)
        << "the trace lines the program had buffered are written out";
    EXPECT_EQ(Customers(), "C00001 C00002 C00020");
  }
  unsetenv("DLITEST_PIDFILE");
}

// A PSB on two databases commits them together: killed between their commits (by the test's
// hook, after 0, 1 and 2 of them committed) or at random, the program leaves both at the
// same commit point, completed from the commit record by whoever opens them next.
TEST_F(ImsrunTest, TheDatabasesOfAPsbCommitTogether) {
  {
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, false, &error);
    ASSERT_TRUE(loc) << error.message;
    std::string source = Slurp(std::string(FIXTURES) + "/SHOPDB.dbd");
    source.replace(source.find("NAME=SHOPDB"), 11, "NAME=SHOP2DB");
    std::ofstream(temp.path() + "/SHOP2DB.dbd") << source;
    ASSERT_TRUE(imsrt::gen::StoreObjects(*loc, imsrt::gen::GenerateFile(temp.path() + "/SHOP2DB.dbd", {}), &error))
        << error.message;
  }
  Store("ONE      PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=A,KEYLEN=6\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "TWO      PCB   TYPE=DB,DBDNAME=SHOP2DB,PROCOPT=A,KEYLEN=6\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "         PSBGEN PSBNAME=SHOPTWO,LANG=C\n"
        "         END\n");
  std::string message;
  imsrt::store::Error storeError;
  auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Read, false, &storeError);
  auto dbd2 = *imsrt::db::DatabaseDescription::FromCatalog(*loc, "SHOP2DB", &message);
  auto zeroLoad = [&] {
    std::string error;
    ASSERT_TRUE(imsrt::db::Database::ZeroLoad(location, dbd, true, &error)) << error;
    ASSERT_TRUE(imsrt::db::Database::ZeroLoad(location, dbd2, true, &error)) << error;
  };
  // Both databases' customers, and the name of SHOP2DB's first: "UNIT N" after N commits.
  auto state = [&](std::string* one, std::string* two, std::string* unit) {
    std::string error;
    for (const imsrt::db::DatabaseDescription* d : {&dbd, &dbd2}) {
      auto db = imsrt::db::Database::Open(location, *d, imsrt::db::Database::Mode::Read, &error);
      ASSERT_TRUE(db) << error;
      auto cursor = db->Scan("", false, &error);
      imsrt::db::StoredSegment s;
      std::string& numbers = d == &dbd ? *one : *two;
      numbers.clear();
      while (cursor->Next(&s, &error)) {
        numbers += (numbers.empty() ? "" : " ") + s.data.substr(0, 6);
        if (d == &dbd2 && s.data.compare(0, 6, "C00001") == 0) *unit = s.data.substr(6, 8);
      }
    }
  };
  auto records = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(location)) n += e.path().extension() == ".imscommit";
    return n;
  };
  const std::vector<std::string> run = {"--mode", "BMP", "--psb", "SHOPTWO", "--entry", "TWODBS", C_PROGRAMS};

  setenv("DLITEST_UNITS", "2", 1);
  for (const char* at : {"0", "1", "2"}) {
    SCOPED_TRACE(std::string("killed after ") + at + " of 2 databases committed");
    zeroLoad();
    setenv("IMSDLI_TEST_KILL_AT_COMMIT", at, 1);
    Outcome r = Run(IMSRUN, run);
    unsetenv("IMSDLI_TEST_KILL_AT_COMMIT");
    EXPECT_NE(r.out.find("signal 9"), std::string::npos) << r.out;
    EXPECT_EQ(records(), 1) << "the commit record stays until the databases are opened again";
    std::string one, two, unit;
    state(&one, &two, &unit);
    EXPECT_EQ(one, "C00001");
    EXPECT_EQ(two, "C00001");
    EXPECT_EQ(unit, "UNIT 1  ");
    EXPECT_EQ(records(), 0);
    // The databases go on from there: the next run's second unit is in both.
    r = Run(IMSRUN, run);
    EXPECT_EQ(r.status, 0) << r.out;
    state(&one, &two, &unit);
    EXPECT_EQ(one, "C00001 C00002");
    EXPECT_EQ(two, "C00001 C00002");
    EXPECT_EQ(unit, "UNIT 2  ");
  }

  // SIGKILL to imsrun at random moments of a long run: never one database ahead of the other.
  setenv("DLITEST_UNITS", "100000", 1);
  unsigned seed = static_cast<unsigned>(getpid());
  for (int round = 0; round < 8; ++round) {
    zeroLoad();
    const pid_t imsrun = Start(IMSRUN, run);
    ASSERT_GT(imsrun, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + rand_r(&seed) % 400));
    kill(imsrun, SIGKILL);
    Wait(imsrun);
    // The program ends with its runner; its last commit point is what opening finds.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string one, two, unit;
    state(&one, &two, &unit);
    EXPECT_EQ(one, two) << "round " << round;
    const std::size_t units = one.empty() ? 0 : static_cast<std::size_t>(std::count(one.begin(), one.end(), ' ') + 1);
    if (units > 0) {
      EXPECT_EQ(unit, ("UNIT " + std::to_string(units) + "        ").substr(0, 8)) << "round " << round;
    }
  }
  unsetenv("DLITEST_UNITS");
}

// Input messages: a segment longer than IMS allows and a file that cannot be read are errors,
// and the LLZZ format carries any byte to the program.
TEST_F(ImsrunTest, InputMessagesAreReadWholeOrTheRunDoesNotStart) {
  ZeroLoad(true);
  const std::string in = temp.path() + "/in.txt", llzz = temp.path() + "/in.llzz", output = temp.path() + "/o.txt";
  std::ofstream(in) << "SHOW C00001\n" << std::string(100000, 'X') << "\n";
  auto run = [&](const std::string& input, const char* format) {
    return Run(IMSRUN, {"--mode", "MPP", "--psb", "SHOPPSB", "--entry", "MPPREPLY", "--input", input, "--input-format",
                        format, "--output", output, "--lterm", "SHOP01", C_PROGRAMS});
  };
  Outcome r = run(in, "LINES");
  EXPECT_EQ(r.status, 8) << r.out;
  EXPECT_NE(r.out.find(in + ":2: a segment of 100000 bytes; a message segment holds at most 32763"), std::string::npos)
      << r.out;
  r = run(temp.path(), "LINES");
  EXPECT_EQ(r.status, 8) << r.out;
  EXPECT_NE(r.out.find("the input message file " + temp.path() + " cannot be read: Is a directory"), std::string::npos)
      << r.out;

  // Two messages; the second segment of the first holds a line end and a control byte.
  const std::string second = "A\nB\x01";
  std::string data = std::string("\0\x0f\0\0SHOW C00001", 15);
  data += std::string("\0", 1) + static_cast<char>(4 + second.size()) + std::string(2, '\0') + second;
  data += std::string("\0\0\0\x0f\0\0SHOW C00077", 17);
  std::ofstream(llzz, std::ios::binary) << data;
  r = run(llzz, "LLZZ");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Slurp(output),
            "SHOP01   CUSTOMER C00001 IS Alice Smith\n"
            "SHOP01  +AND A\\x0AB\\x01\n"
            "SHOP01   NO CUSTOMER C00077 (GE)\n");
}

// How a program is called is its module's business, not the PSB's LANG=; a module's own
// entry comes before DLITCBL.
TEST_F(ImsrunTest, TheModuleDecidesHowItIsCalled) {
  ZeroLoad(false);
  {
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, false, &error);
    ASSERT_TRUE(loc) << error.message;
    std::string psb = Slurp(std::string(FIXTURES) + "/SHOPPSB.psb");
    psb.replace(psb.find("PSBNAME=SHOPPSB,LANG=COBOL"), 26, "PSBNAME=SHOPPLI,LANG=PL/I ");
    std::ofstream(temp.path() + "/SHOPPLI.psb") << psb;
    auto result = imsrt::gen::GenerateFile(temp.path() + "/SHOPPLI.psb", {});
    ASSERT_TRUE(imsrt::gen::StoreObjects(*loc, result, &error)) << error.message;
  }
  if (!std::string(COBOL_DLITEST).empty()) {
    Outcome r = Run(IMSRUN, {"--psb", "SHOPPLI", COBOL_DLITEST});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("DLITEST: ALL 26 CALLS AS EXPECTED"), std::string::npos) << r.out;
  } else {
    std::cout << "skipped: the COBOL module under LANG=PL/I (cobc is not installed)\n";
  }
  // A C module named after one of its entries, under a PSB that says COBOL: that entry
  // (RETURN4, not DLITCBL), called as C.
  const std::string module = temp.path() + "/RETURN4.so";
  std::filesystem::copy_file(C_PROGRAMS, module);
  ZeroLoad(true);
  Outcome r = Run(IMSRUN, {"--psb", "SHOPPSB", module});
  EXPECT_EQ(r.status, 8) << r.out;
  EXPECT_NE(r.out.find("ABEND: the program ended with return code 4"), std::string::npos) << r.out;
}

// The trace file as a second user would plant it in a shared directory: a link, a file of
// theirs, a FIFO. Each is refused with a warning, nothing is written to it, and the run goes on.
TEST_F(ImsrunTest, TheTraceIsNeverWrittenThroughWhatAnotherUserPlanted) {
  ZeroLoad(true);
  const std::string shared = temp.path() + "/shared";
  std::filesystem::create_directories(shared);
  std::ofstream(temp.path() + "/victim") << "precious\n";
  std::filesystem::create_symlink(temp.path() + "/victim", shared + "/link.trace");
  std::ofstream(shared + "/theirs.trace") << "theirs\n";
  ASSERT_EQ(mkfifo((shared + "/fifo.trace").c_str(), 0600), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((shared + "/theirs.trace").c_str(), 65534, 65534), 0);
  }
  struct Case {
    const char* file;
    const char* refusal;
  };
  for (const Case& c : {Case{"link.trace", "it is a symbolic link"}, Case{"theirs.trace", "it belongs to another user"},
                        Case{"fifo.trace", "it is not a regular file"}}) {
    if (!root && std::string(c.file) == "theirs.trace") {
      std::cout << "skipped: " << c.file << " (a file of another user needs root to make)\n";
      continue;
    }
    Outcome r = Run(IMSRUN, {"--psb", "SHOPPSB", "--entry", "RETURN4", "--trace", shared + "/" + c.file, C_PROGRAMS});
    EXPECT_NE(r.out.find("warning: the trace file " + shared + "/" + c.file + " cannot be written: " + c.refusal),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("ABEND: the program ended with return code 4"), std::string::npos) << r.out;
  }
  EXPECT_EQ(Slurp(temp.path() + "/victim"), "precious\n");
  EXPECT_EQ(Slurp(shared + "/theirs.trace"), "theirs\n");
  // Nor is the output message file written through a link.
  std::filesystem::create_symlink(temp.path() + "/victim", shared + "/out.txt");
  Outcome out = Run(IMSRUN, {"--mode", "MPP", "--psb", "SHOPPSB", "--entry", "MPPREPLY", "--output", shared + "/out.txt",
                             C_PROGRAMS});
  EXPECT_EQ(out.status, 8) << out.out;
  EXPECT_NE(out.out.find("the output message file " + shared + "/out.txt cannot be written: it is a symbolic link"),
            std::string::npos)
      << out.out;
  EXPECT_EQ(Slurp(temp.path() + "/victim"), "precious\n");
  // A new trace is private.
  Outcome r = Run(IMSRUN, {"--psb", "SHOPPSB", "--entry", "RETURN4", "--trace", shared + "/new.trace", C_PROGRAMS});
  EXPECT_EQ(std::filesystem::status(shared + "/new.trace").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_NE(Slurp(shared + "/new.trace").find("ABEND the program ended with return code 4"), std::string::npos);
}

// A database damaged on disk, as a crash, a full disk or a bad sector leave one: Remote
// Test, LIST and CHECK each call it unreadable and end with 8, never "0 segment(s)".
TEST_F(ImsrunTest, ADamagedDatabaseIsReportedAsDamaged) {
  const std::string file = imsrt::db::Database::PathFor(location, "SHOPDB");
  struct Case {
    const char* damage;
    std::function<void(std::string&)> apply;
  };
  const std::vector<Case> cases = {
      {"cut to nothing", [](std::string& bytes) { bytes.clear(); }},
      {"cut in half", [](std::string& bytes) { bytes.resize(bytes.size() / 8192 * 4096); }},
      {"its last page's header overwritten",
       [](std::string& bytes) { std::fill(bytes.end() - 4096, bytes.end() - 4000, '\xff'); }},
      {"its file header overwritten", [](std::string& bytes) { std::fill(bytes.begin(), bytes.begin() + 100, 'x'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    ZeroLoad(true);
    std::string bytes = Slurp(file);
    ASSERT_GE(bytes.size(), 8192u);
    c.apply(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    Outcome probe = Run(RTPROBE, {"IMSDEV"});
    EXPECT_EQ(probe.status, 8) << probe.out;
    EXPECT_NE(probe.out.find("ERROR database SHOPDB: "), std::string::npos) << probe.out;
    EXPECT_EQ(probe.out.find("segment(s)"), std::string::npos) << probe.out;
    Outcome list = Run(IMSUTILCMD, {"LIST"});
    EXPECT_EQ(list.status, 8) << list.out;
    EXPECT_NE(list.out.find("unreadable"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("IMSUTIL: database SHOPDB of location 1 cannot be read: "), std::string::npos) << list.out;
    Outcome check = Run(IMSUTILCMD, {"CHECK", "SHOPDB"});
    EXPECT_EQ(check.status, 8) << check.out;
  }
}

// A full disk is said to be one, by the runner, the load and the zero load, and the
// database stays as it was. The disk is a small file system of its own (mounting it needs root).
TEST_F(ImsrunTest, AFullDiskIsSaidToBeAFullDisk) {
  const std::string disk = temp.path() + "/disk";
  std::filesystem::create_directories(disk);
  if (geteuid() != 0 || system(("mount -t tmpfs -o size=400k tmpfs '" + disk + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "a small file system to fill cannot be mounted here (needs root and mount)";
  const std::string loc = disk + "/loc";
  std::filesystem::create_directories(loc);
  std::filesystem::copy(location + "/imscat.db", loc + "/imscat.db");
  std::string error;
  ASSERT_TRUE(imsrt::db::Database::ZeroLoad(loc, dbd, true, &error)) << error;
  {
    auto db = imsrt::db::Database::Open(loc, dbd, imsrt::db::Database::Mode::Write, &error);
    std::ifstream in(std::string(FIXTURES) + "/shop.unl");
    imsrt::db::LoadResult result;
    ASSERT_TRUE(imsrt::db::Load(*db, in, false, &result, &error)) << error;
  }
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const std::string saved = location;
  location = loc;
  Outcome run = Run(IMSRUN, {"--psb", "SHOPPSB", "--mode", "BMP", "--entry", "BMPCRASH", C_PROGRAMS});
  Outcome load = Run(IMSUTILCMD, {"LOAD", "SHOPDB", std::string(FIXTURES) + "/shop.unl", "REPLACE"});
  Outcome zero = Run(IMSUTILCMD, {"ZEROLOAD", "SHOPDB", "REPLACE"});
  std::filesystem::remove(disk + "/filler");
  const std::string customers = Customers();
  location = saved;
  for (const Outcome* r : {&run, &load, &zero}) {
    EXPECT_EQ(r->status, 8) << r->out;
    EXPECT_TRUE(r->out.find("disk is full") != std::string::npos) << r->out;
    EXPECT_EQ(r->out.find("damaged"), std::string::npos) << r->out;
  }
  EXPECT_EQ(customers, "C00001 C00002");
  EXPECT_EQ(system(("umount '" + disk + "'").c_str()), 0);
}

// A team's location: a setgid directory of the team's group and a umask that shares with
// the group. The catalog, a zero-loaded database and an unload file made there get the
// group and the umask's mode; an unload written over a file keeps that file's mode; what a
// killed zero load left there goes with the next one. (Another group needs root to make.)
TEST_F(ImsrunTest, ATeamDirectorySharesWhatIsMadeInIt) {
  if (geteuid() != 0) GTEST_SKIP() << "a directory of another group needs root to make";
  const std::string team = temp.path() + "/team";
  std::filesystem::create_directories(team);
  ASSERT_EQ(chown(team.c_str(), static_cast<uid_t>(-1), 65534), 0);
  ASSERT_EQ(chmod(team.c_str(), 02775), 0);
  const mode_t mask = umask(002);
  {
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(team, imsrt::store::Location::Mode::Write, true, &error);
    ASSERT_TRUE(loc) << error.message;
    for (const char* source : {"SHOPDB.dbd", "SHOPPSB.psb"}) {
      auto result = imsrt::gen::GenerateFile(std::string(FIXTURES) + "/" + source, {});
      ASSERT_TRUE(imsrt::gen::StoreObjects(*loc, result, &error)) << error.message;
    }
  }
  const std::string saved = location;
  location = team;
  std::ofstream(team + "/.SHOPDB.imsdb.imside-tmp-AAAAAAAA") << "left by a killed zero load";
  std::ofstream(team + "/.SHOPDB.imsdb.imside-tmp-AAAAAAAA-journal") << "and its journal";
  Outcome zero = Run(IMSUTILCMD, {"ZEROLOAD", "SHOPDB"});
  std::ofstream(team + "/kept.unl") << "old";
  chmod((team + "/kept.unl").c_str(), 0640);
  Outcome unload = Run(IMSUTILCMD, {"UNLOAD", "SHOPDB", team + "/kept.unl"});
  Outcome fresh = Run(IMSUTILCMD, {"UNLOAD", "SHOPDB", team + "/new.unl"});
  location = saved;
  umask(mask);
  EXPECT_EQ(zero.status, 0) << zero.out;
  EXPECT_EQ(unload.status, 0) << unload.out;
  EXPECT_EQ(fresh.status, 0) << fresh.out;
  struct Case {
    const char* file;
    mode_t mode;
  };
  for (const Case& c : {Case{"imscat.db", 0664}, Case{"SHOPDB.imsdb", 0664}, Case{"kept.unl", 0640}, Case{"new.unl", 0664}}) {
    struct stat st {};
    ASSERT_EQ(stat((team + "/" + c.file).c_str(), &st), 0) << c.file;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.file;
    EXPECT_EQ(st.st_gid, 65534u) << c.file;
  }
  for (const auto& entry : std::filesystem::directory_iterator(team))
    EXPECT_EQ(entry.path().filename().string().find("imside-tmp"), std::string::npos) << entry.path();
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

// RTPROBE judges the location variables it was started with, whoever started it (the IDE
// gives consistent ones; a shell may not): IMSLIB that is not the first entry of IMSDAT is a
// warning, no location at all an error.
TEST_F(ImsrunTest, RemoteTestJudgesTheLocationVariablesItIsGiven) {
  struct Case {
    const char* name;
    Variables env;
    int status;
    const char* line;
  };
  const std::string elsewhere = temp.path() + "/elsewhere";
  const Case cases[] = {
      {"IMSLIB not first", {{"IMSLIB", elsewhere.c_str()}, {"IMSDAT", location.c_str()}}, 4,
       "  WARNING IMSLIB differs from the first directory of IMSDAT; IMSDAT is used\n"},
      {"no location", {{"IMSLIB", nullptr}, {"IMSDAT", nullptr}}, 8,
       "  ERROR no location is set (IMSLIB, IMSLIB2, ... or IMSDAT): open an IMS Location in the IDE\n"},
  };
  for (const Case& c : cases) {
    Outcome r = Run(RTPROBE, {"IMSDEV"}, c.env);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.name << "\n" << r.out;
  }
}

TEST_F(ImsrunTest, AWrongCommandLineGetsTheUsage) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--psb", "SHOPPSB"}, {"--mode", "XYZ", "--psb", "SHOPPSB", "p.so"}, {"--bogus"}, {"a.so", "b.so", "--psb", "X"},
           {"--output-format", "LLZZ", "--psb", "SHOPPSB", "p.so"}}) {
    Outcome r = Run(IMSRUN, args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("usage: imsrun"), std::string::npos) << r.out;
  }
  Outcome r = Run(IMSRUN, {"--psb", "NOSUCH", "--language", "C", C_PROGRAMS});
  EXPECT_EQ(r.status, 8);
  EXPECT_NE(r.out.find("PSB NOSUCH is not generated in location 1 (" + location + ")"), std::string::npos) << r.out;
}

// The DL/I test program: a PSB with two views of SHOPDB, the full one and a read-only one.
class TestProgramTest : public ImsrunTest {
 protected:
  void SetUp() override {
    ImsrunTest::SetUp();
    Store("SHOPPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=A,KEYLEN=18\n"
          "         SENSEG NAME=CUSTOMER,PARENT=0\n"
          "         SENSEG NAME=ORDER,PARENT=CUSTOMER\n"
          "         SENSEG NAME=ITEM,PARENT=ORDER\n"
          "         SENSEG NAME=NOTE,PARENT=CUSTOMER\n"
          "READPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=G,KEYLEN=6\n"
          "         SENSEG NAME=CUSTOMER,PARENT=0\n"
          "         PSBGEN PSBNAME=TSTPSB,LANG=ASSEM\n"
          "         END\n");
    ZeroLoad(true);
  }

  Outcome RunScript(const std::string& script, std::vector<std::string> more = {}) {
    std::ofstream(temp.path() + "/t.dli") << script;
    std::vector<std::string> args{"--psb", "TSTPSB", "--dd", "SYSIN=" + temp.path() + "/t.dli"};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("ZQDLTST0");
    return Run(IMSRUN, args);
  }
};

TEST_F(TestProgramTest, ItMakesTheScriptsCallsComparesAndPrintsTheListing) {
  const std::string script =
      Card({{1, "U THE SHOP, AS THE TEST PROGRAM SEES IT"}}) +
      Card({{1, "O ABORT=0,LINECNT=60,SNAP="}}) +
      Card({{1, "S 1 1 1 1 1"}}) +
      Card({{1, "T ALICE FIRST"}}) +
      Card({{1, "L"}, {10, "GU"}, {16, "CUSTOMER(CUSTNO   =C00001)"}, {73, "00000010"}}) +
      Card({{1, "E"}, {5, "01"}, {11, "CUSTOMER"}, {20, "0006"}, {24, "C00001"}}) +
      Card({{1, "E"}, {8, "6"}, {10, "DATA"}, {16, "C00001Alice"}}) +
      Card({{1, "N THIS CALL IS IGNORED"}, {10, "DLET"}}) +
      Card({{1, "L"}, {10, "GN"}}) +
      // Blank column 1: another CALL; no function: the one before; the repeat count.
      Card({{5, "0003"}}) +
      Card({{1, "E"}, {5, "02"}, {8, "OK"}, {11, "NOTE"}, {20, "0006"}, {24, "C00001"}}) +
      // Two SSAs (column 72), the first continued (CONT).
      Card({{1, "L"}, {10, "GU"}, {16, "CUSTOMER(CUSTNO  >=C00001&CUSTNO  <=C00009&CUSTNO   =C00"}, {72, "X"}}) +
      Card({{1, "L"}, {10, "CONT"}, {16, "001)"}, {72, "X"}}) +
      Card({{1, "L"}, {16, "ORDER   (ORDERNO  =00000001)"}}) +
      Card({{1, "E"}, {5, "02"}, {11, "ORDER"}, {20, "0014"}, {24, "C0000100000001"}}) +
      Card({{1, "L"}, {5, "   2"}, {10, "STAK"}}) +
      Card({{1, "L"}, {10, "GN"}}) +
      Card({{1, "L"}, {10, "END"}}) +
      Card({{1, "L"}, {10, "SKIP"}}) +
      Card({{1, "L"}, {10, "DLET"}}) +
      Card({{1, "L"}, {10, "START"}}) +
      Card({{1, "WTO THE SCRIPT IS HALF WAY"}}) +
      Card({{1, "S 1 1 1 1 1"}, {15, "1"}, {16, "READPCB"}}) +
      Card({{1, "L"}, {10, "GU"}, {16, "CUSTOMER(CUSTNO   =C00002)"}}) +
      Card({{1, "E"}, {5, "01"}, {8, "GE"}}) +
      Card({{1, "S 1 1 1 1 1"}, {15, "2"}, {16, "SHOPDB"}}) +
      Card({{1, "L"}, {10, "ISRT"}, {16, "CUSTOMER"}}) +
      Card({{1, "L"}, {5, "  40"}, {10, "DATA"}, {16, "C00003Carol"}, {72, "X"}}) +
      Card({{16, ""}}) +
      Card({{1, "E"}, {8, "  "}});
  Outcome r = RunScript(script);
  EXPECT_EQ(r.status, 4) << r.out;
  for (const std::string& line : std::vector<std::string>{
        "ZQDLTST0 DL/I TEST PROGRAM   PSB TSTPSB",
        "     1  U THE SHOP, AS THE TEST PROGRAM SEES IT",
        "     4  T ALICE FIRST\n     5  L        GU    CUSTOMER(CUSTNO   =C00001)" + std::string(31, ' ') + " 00000010",
        "        CALL 0001  GU    PCB 1 (SHOPPCB)\n"
        "        PCB   DBD SHOPDB    LEVEL 01  STATUS \"  \"  SEGMENT CUSTOMER  KEYLEN 0006  KEY \"C00001\"\n"
        "        DATA  LENGTH 00040  \"C00001Alice Smith                   \\x00\\x00\\x12<\"",
        "        COMPARE PCB   EQUAL\n        COMPARE DATA  EQUAL",
        "        CALL 0005  GN    PCB 1 (SHOPPCB)  REPEAT 3 OF 3\n"
        "        PCB   DBD SHOPDB    LEVEL 02  STATUS \"GA\"  SEGMENT NOTE      KEYLEN 0006  KEY \"C00001\"",
        "        CALL 0006  GU    PCB 1 (SHOPPCB)\n"
        "        PCB   DBD SHOPDB    LEVEL 02  STATUS \"  \"  SEGMENT ORDER     KEYLEN 0014  KEY \"C0000100000001\"",
        // The STAK twice: GN, GN; the DLET between SKIP and START never ran.
        "        CALL 0008  GN    PCB 1 (SHOPPCB)\n"
        "        PCB   DBD SHOPDB    LEVEL 03  STATUS \"  \"  SEGMENT ITEM      KEYLEN 0018  KEY \"C00001000000010001\"",
        "        CALL 0009  GU    PCB 2 (READPCB)",
        "        COMPARE PCB   UNEQUAL: STATUS \"  \" IS NOT \"GE\"",
        "        CALL 0010  ISRT  PCB 1 (SHOPPCB)",
        "ZQDLTST0 END: 10 CALL(S), 6 COMPARISON(S), 1 UNEQUAL",
        "ZQDLTST0 WTO: THE SCRIPT IS HALF WAY",
        "ended normally: PSB TSTPSB, 10 call(s), 1 commit point(s), 0 input and 0 output message(s); 1 unequal comparison(s)"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("DLET"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("IGNORED"), std::string::npos) << r.out;
  EXPECT_EQ(Customers(), "C00001 C00002 C00003") << "an unequal comparison is no abend: the insert is committed";
}

TEST_F(TestProgramTest, APcbNamedByItsPcbNameIsCalledThroughTheAibThatCompareAibChecks) {
  Outcome r = RunScript(Card({{1, "S 111 1 1 1"}, {15, "1"}, {16, "READPCB"}}) +
                        Card({{1, "L"}, {10, "GU"}, {16, "CUSTOMER(CUSTNO   =C00002)"}}) +
                        Card({{1, "E"}, {4, "AIB"}, {8, "0000"}, {13, "0000"}}) +
                        Card({{1, "E"}, {4, "AIB"}, {8, "0100"}, {13, "000C"}}) +
                        // INQY goes through the AIB whatever names the PCB; its subfunction in 16-23.
                        Card({{1, "S 111 1 1 1"}, {15, "2"}, {16, "SHOPDB"}}) +
                        Card({{1, "L"}, {10, "INQY"}, {16, "PROGRAM"}}) + Card({{1, "E"}, {8, "6"}, {10, "DATA"}, {16, "ZQDLTST"}}) +
                        Card({{1, "L"}, {10, "GN"}}) + Card({{1, "E"}, {4, "AIB"}, {8, "0000"}, {13, "0000"}}));
  EXPECT_EQ(r.status, 4) << r.out;
  for (const char* line : {"        CALL 0001  GU    PCB 2 (READPCB)",
                           "        AIB   RETURN 0000  REASON 0000  AIBOAUSE 0\n",
                           "     3  E  AIB 0000 0000\n     4  E  AIB 0100 000C\n        COMPARE AIB   EQUAL\n"
                           "        COMPARE AIB   UNEQUAL: RETURN 0000 REASON 0000 IS NOT 0100 000C",
                           "        CALL 0002  INQY  PCB 1 (SHOPPCB)",
                           "        AIB   RETURN 0000  REASON 0000  AIBOAUSE 8\n        DATA  LENGTH 00008  \"ZQDLTST0\"",
                           "        COMPARE AIB   UNEQUAL: the call was not made through an AIB",
                           "ZQDLTST0 END: 3 CALL(S), 4 COMPARISON(S), 2 UNEQUAL"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(TestProgramTest, ItWritesAndReadsGsamRecordsByDd) {
  std::ofstream(temp.path() + "/NOTES.dbd") << " DBD NAME=NOTES,ACCESS=(GSAM,BSAM)\n"
                                               " DATASET DD1=NOTEIN,DD2=NOTEOUT,RECFM=U,RECORD=12\n DBDGEN\n FINISH\n END\n";
  imsrt::store::Error error;
  auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, false, &error);
  ASSERT_TRUE(imsrt::gen::StoreObjects(*loc, imsrt::gen::GenerateFile(temp.path() + "/NOTES.dbd", {}), &error)) << error.message;
  loc.reset();
  Store("SHOPPCB  PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=G,KEYLEN=6\n"
        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
        "OUTPCB   PCB   TYPE=GSAM,DBDNAME=NOTES,PROCOPT=LS\n"
        "INPCB    PCB   TYPE=GSAM,DBDNAME=NOTES,PROCOPT=GS\n"
        "         PSBGEN PSBNAME=GSTPSB,LANG=ASSEM\n"
        "         END\n");
  const std::string notes = temp.path() + "/notes.dat";
  std::ofstream(temp.path() + "/g.dli") << Card({{1, "S 111 1 1 1"}, {15, "4"}, {16, "2"}})
                                        << Card({{1, "L"}, {10, "ISRT"}}) << Card({{1, "L"}, {4, "U"}, {5, "   5"}, {10, "DATA"}, {16, "HELLO"}})
                                        << Card({{1, "L"}, {10, "CLSE"}})
                                        << Card({{1, "S 111 1 1 1"}, {15, "4"}, {16, "3"}})
                                        << Card({{1, "L"}, {10, "GN"}}) << Card({{1, "E"}, {10, "DATA"}, {16, "HELLO"}})
                                        << Card({{1, "L"}, {10, "GN"}}) << Card({{1, "E"}, {8, "GB"}});
  Outcome r = Run(IMSRUN, {"--psb", "GSTPSB", "--dd", "SYSIN=" + temp.path() + "/g.dli", "--dd", "NOTEOUT=" + notes,
                           "--dd", "NOTEIN=" + notes, "ZQDLTST0"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("        CALL 0001  ISRT  PCB 2 (OUTPCB)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("        CALL 0003  GN    PCB 3 (INPCB)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("        DATA  LENGTH 00005  \"HELLO\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ZQDLTST0 END: 4 CALL(S), 2 COMPARISON(S), 0 UNEQUAL"), std::string::npos) << r.out;
  EXPECT_EQ(Slurp(notes), std::string("\0\0\0\5HELLO", 9));
  // An output data set is never written through a link planted at its name.
  std::ofstream(temp.path() + "/victim") << "precious\n";
  std::filesystem::create_symlink(temp.path() + "/victim", temp.path() + "/planted.dat");
  r = Run(IMSRUN, {"--psb", "GSTPSB", "--dd", "SYSIN=" + temp.path() + "/g.dli", "--dd", "NOTEOUT=" + temp.path() + "/planted.dat",
                   "--dd", "NOTEIN=" + notes, "ZQDLTST0"});
  EXPECT_NE(r.out.find("AI"), std::string::npos) << r.out;
  EXPECT_EQ(Slurp(temp.path() + "/victim"), "precious\n");
}

// The listing and the punched statements are never written through a link planted at the
// names their DDs give.
TEST_F(TestProgramTest, ItsListingAndPunchFollowNoPlantedLink) {
  std::ofstream(temp.path() + "/victim") << "precious\n";
  std::filesystem::create_symlink(temp.path() + "/victim", temp.path() + "/planted");
  for (const char* dd : {"PRINTDD", "PUNCHDD"}) {
    Outcome r = RunScript(Card({{1, "L"}, {10, "GU"}}), {"--dd", std::string(dd) + "=" + temp.path() + "/planted"});
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(std::string("DD ") + dd + " " + temp.path() + "/planted cannot be written: it is a symbolic link"),
              std::string::npos)
        << r.out;
  }
  EXPECT_EQ(Slurp(temp.path() + "/victim"), "precious\n");
}

TEST_F(TestProgramTest, BadStatementsAreErrorsAtTheirLinesAndNothingIsCalled) {
  struct Case {
    std::string card, message;
    int line = 4;
  };
  const std::vector<Case> cases = {
      {Card({{1, "X"}}), "unknown statement type 'X' in column 1"},
      {Card({{1, "L"}, {5, "12X4"}, {10, "GU"}}), "the repeat count in columns 5-8 is not a number from 1 to 9999"},
      {Card({{1, "L"}, {10, "gu"}}), "the function in columns 10-13 is not a DL/I call function: gu\n"},
      {Card({{1, "L"}, {10, "DATA"}, {16, "C00001"}}), "CALL DATA with no CALL FUNCTION before it"},
      {Card({{1, "E"}, {8, "GE"}}), "COMPARE with no CALL before it"},
      {Card({{1, "L"}, {10, "GU"}, {16, "CUSTOMER"}, {72, "X"}}), "column 72 asks for a continuation, but the file ends"},
      {Card({{1, "L"}, {10, "CONT"}, {16, "X"}}), "CONT, but column 72 of the statement before is blank"},
      {Card({{1, "L"}, {10, "END"}}), "END with no STAK before it"},
      {Card({{1, "L"}, {10, "STAK"}}), "STAK has no END"},
      {Card({{1, "S 1 3"}}), "STATUS column 5 takes blank, 1 or 2"},
      {Card({{1, "S"}, {15, "1"}, {16, "NOSUCH"}}), "PSB TSTPSB has no PCB with PCB name NOSUCH"},
      {Card({{1, "S"}, {15, "3"}, {16, "3"}}), "PSB TSTPSB has no PCB with relative database PCB 3"},
      {Card({{1, "O ABORT=5,BOGUS=1"}}), "OPTION keyword BOGUS=1 is not one of"},
      {Card({{1, "CTL"}, {10, "PUNC"}, {16, "OTHER"}}), "PUNCH CTL needs the PUNCHDD data set"},
      {Card({{1, "L"}, {10, "GU"}}) + Card({{1, "E"}, {4, "AIB"}, {8, "01X0"}, {13, "0000"}}),
       "COMPARE AIB columns 8-11 take 4 hexadecimal digits", 5},
      {"L        GU\tCUSTOMER\n", "a tab character"},
      {std::string(81, 'U') + "\n", "longer than 80 columns"},
  };
  for (const Case& c : cases) {
    // A good call before the bad statement is not made either.
    Outcome r = RunScript(Card({{1, "L"}, {10, "ISRT"}, {16, "CUSTOMER"}}) + Card({{1, "L"}, {10, "DATA"}, {16, "C00004Dan"}}) +
                          Card({{1, "U"}}) + c.card);
    EXPECT_EQ(r.status, 8) << c.card << r.out;
    EXPECT_NE(r.out.find("t.dli:" + std::to_string(c.line) + ": " + c.message), std::string::npos) << c.card << r.out;
    EXPECT_NE(r.out.find("imsrun: the control statements of " + temp.path() + "/t.dli have 1 error(s); no call was made"),
              std::string::npos) << c.card << r.out;
  }
  Outcome r = RunScript(Card({{10, "GU"}}));
  EXPECT_NE(r.out.find("t.dli:1: column 1 is blank and there is no statement before it"), std::string::npos) << r.out;
  EXPECT_EQ(Customers(), "C00001 C00002");
  r = Run(IMSRUN, {"--psb", "TSTPSB", "ZQDLTST0"});
  EXPECT_EQ(r.status, 8);
  EXPECT_NE(r.out.find("ZQDLTST0 reads its control statements from DD SYSIN"), std::string::npos) << r.out;
  for (const char* bad : {"SYSIN", "=x", "TOOLONGNAME=x", "SYS IN=x"}) {
    r = Run(IMSRUN, {"--psb", "TSTPSB", "--dd", bad, "ZQDLTST0"});
    EXPECT_EQ(r.status, 2) << bad << r.out;
  }
}

TEST_F(TestProgramTest, PunchedStatementsRunAgainWithEveryComparisonEqual) {
  const std::string punched = temp.path() + "/punched.dli";
  Outcome r = RunScript(Card({{1, "CTL"}, {10, "PUNC"}, {16, "OTHER,PCBL,DATAS"}}) +
                        Card({{1, "L"}, {10, "GU"}, {16, "CUSTOMER(CUSTNO   =C00001)"}}) +
                        Card({{1, "E"}, {8, "GE"}}) +  // not punched: the punched compares take its place
                        Card({{1, "L"}, {5, "   4"}, {10, "GN"}}) +
                        Card({{1, "CTL"}, {10, "NPUN"}}) + Card({{1, "L"}, {10, "GU"}}),
                        {"--dd", "PUNCHDD=" + punched});
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_EQ(Slurp(punched),
            Card({{1, "L"}, {10, "GU"}, {16, "CUSTOMER(CUSTNO   =C00001)"}}) +
            Card({{1, "E"}, {5, "01"}, {11, "CUSTOMER"}, {20, "0006"}, {24, "C00001"}}) +
            std::string("E     40 DATA  C00001Alice Smith                   \x00\x00\x12<\n", 56) +
            Card({{1, "L"}, {5, "   4"}, {10, "GN"}}) +
            Card({{1, "E"}, {5, "02"}, {8, "GA"}, {11, "NOTE"}, {20, "0006"}, {24, "C00001"}}) +
            Card({{1, "E"}, {5, "  50"}, {10, "DATA"}, {16, "a note"}}));
  r = Run(IMSRUN, {"--psb", "TSTPSB", "--dd", "SYSIN=" + punched, "ZQDLTST0"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ZQDLTST0 END: 5 CALL(S), 4 COMPARISON(S), 0 UNEQUAL"), std::string::npos) << r.out;
}

TEST_F(TestProgramTest, AnAbendLeavesTheDatabaseAsAtTheLastCommitPoint) {
  const std::string insert = Card({{1, "L"}, {10, "ISRT"}, {16, "CUSTOMER"}}) + Card({{1, "L"}, {10, "DATA"}, {16, "C00005Eve"}});
  struct Case {
    std::string statements, message;
  };
  const std::vector<Case> cases = {
      {Card({{1, "ABEND"}}), "ABEND: the ABEND statement at line 3"},
      {Card({{1, "O ABORT=2"}}) + Card({{1, "L"}, {10, "GU"}}) + Card({{1, "E"}, {8, "GE"}}) +
           Card({{1, "L"}, {10, "GU"}}) + Card({{1, "E"}, {8, "GE"}}),
       "ABEND: 2 unequal comparison(s), as many as OPTION ABORT= allows"},
      {Card({{1, "L"}, {10, "GU"}}) + Card({{1, "E 8"}, {8, "GE"}}), "ABEND: a COMPARE PCB that ends the run"},
  };
  for (const Case& c : cases) {
    Outcome r = RunScript(insert + c.statements);
    EXPECT_EQ(r.status, 8) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(Customers(), "C00001 C00002") << c.message;
  }
}

// A real MPP of the friendly bank that asks INQY ENVIRON through AIBTDLI before it reads its
// messages, compiled with cobc as its sources are (without the IBM CBL card).
TEST_F(ImsrunTest, TheFriendlyBankInquiryProgramGetsItsEnvironmentThroughTheAib) {
  const std::string bank = std::string(SHARED_FIXTURES) + "/ims-programs/friendly-bank/COBOL/IBGCUDAT.cbl";
  const std::string sources = std::string(SHARED_FIXTURES) + "/ims-sources/friendly-bank";
  if (access(bank.c_str(), R_OK) != 0) GTEST_SKIP() << "no fixtures folder (../shared/fixtures/ims-programs)";
  if (std::string(COBC).find("NOTFOUND") != std::string::npos || std::string(COBC).empty())
    GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
  std::string source = Slurp(bank);
  std::ofstream(temp.path() + "/IBGCUDAT.cbl") << source.substr(source.find('\n') + 1) << "\n";
  Outcome compiled = Run(COBC, {"-m", "-o", temp.path() + "/IBGCUDAT.so", temp.path() + "/IBGCUDAT.cbl"});
  ASSERT_EQ(compiled.status, 0) << compiled.out;
  imsrt::store::Error error;
  auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, false, &error);
  ASSERT_TRUE(loc) << error.message;
  for (const char* name : {"CUSTOMER.asm", "IBGCUDAT.asm"}) {
    auto result = imsrt::gen::GenerateFile(sources + "/" + name, {});
    ASSERT_TRUE(imsrt::gen::StoreObjects(*loc, result, &error)) << error.message;
  }
  std::string message;
  auto customers = imsrt::db::DatabaseDescription::FromCatalog(*loc, "CUSTOMER", &message);
  ASSERT_TRUE(customers) << message;
  ASSERT_TRUE(imsrt::db::Database::ZeroLoad(location, *customers, true, &message)) << message;
  std::ofstream(temp.path() + "/in.txt") << "IBGCUDAT000000001\n";
  const std::string output = temp.path() + "/replies.txt";
  Outcome r = Run(IMSRUN, {"--mode", "MPP", "--psb", "IBGCUDAT", "--input", temp.path() + "/in.txt", "--output", output,
                           temp.path() + "/IBGCUDAT.so"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR ON GET IMS PARM INQY"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string("INQY-ENV  =IMSLOCAL\x00\x00\x15\x10" "DB/DC   MPP     \x00\x00\x00\x01" "IBGCUDATIBGCUDAT", 59)),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("AIB  =DFSAIB  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 input and 1 output message(s)"), std::string::npos) << r.out;
  EXPECT_EQ(Slurp(output).substr(0, 32), "LTERM1   CUSTOMER DOES NOT EXIST") << "the empty database has no customer 1";
}

}  // namespace
