// server_database_test.cpp - databases on a PostgreSQL location, used as a user uses them: the
// database utility (zero load, load, unload, check) and programs run by imsrun against the
// private server, one at a time and two at once (program isolation: a record another program
// holds is waited for, a deadlock ends one program with U0777 or answers BC after INIT STATUS
// GROUPB, PROCOPT GO reads through), and a connection the server ends in a unit of work.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "file_text.h"
#include "pg_test_server.h"
#include "spawn_program.h"
#include "temp_dir.h"

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

class ServerDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!schemas.Start(&why)) GTEST_SKIP() << why;
    uri = schemas.New();
    std::ofstream(temp.path() + "/SHOPGO.psb") << "SHOPGO   PCB   TYPE=DB,DBDNAME=SHOPDB,PROCOPT=GO,KEYLEN=18\n"
                                                  "         SENSEG NAME=CUSTOMER,PARENT=0\n"
                                                  "         PSBGEN PSBNAME=SHOPGO,LANG=COBOL\n"
                                                  "         END\n";
    ASSERT_EQ(Run(IMSCAT, {"init", "--location", uri}).status, 0);
    const std::string fixtures = FIXTURES;
    Outcome gen = Run(IMSCAT, {"gen", "--location", uri, fixtures + "/SHOPDB.dbd", fixtures + "/SHOPPSB.psb",
                               temp.path() + "/SHOPGO.psb"});
    ASSERT_EQ(gen.status, 0) << gen.out;
    for (std::vector<std::string> step : {std::vector<std::string>{"ZEROLOAD", "SHOPDB"},
                                          std::vector<std::string>{"LOAD", "SHOPDB", fixtures + "/shop.unl"}}) {
      Outcome r = Run(IMSUTILCMD, step);
      ASSERT_EQ(r.status, 0) << r.out;
    }
  }

  // Starts `program` with the location `location` (the test's URI unless given) and `env`; its
  // output in NAME.out.
  pid_t Start(const std::string& name, const std::string& program, std::vector<std::string> args,
              const std::map<std::string, std::string>& env = {}, const std::string& location = "") {
    std::vector<std::string> texts = {"IMSLIB=" + (location.empty() ? uri : location), "DLITEST_DIR=" + temp.path(),
                                      "DLITEST_NAME=" + name};
    for (const auto& [key, value] : env) texts.push_back(key + "=" + value);
    for (char** e = environ; *e; ++e) {
      const std::string text = *e;
      if (text.rfind("IMSLIB", 0) != 0 && text.rfind("IMSDAT=", 0) != 0 && text.rfind("DLITEST_", 0) != 0) texts.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& t : texts) envp.push_back(t.data());
    envp.push_back(nullptr);
    return SpawnProgram(program, std::move(args), temp.path() + "/" + name + ".out", envp.data());
  }
  Outcome Wait(const std::string& name, pid_t pid) {
    Outcome outcome;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = Slurp(temp.path() + "/" + name + ".out");
    return outcome;
  }
  Outcome Run(const std::string& program, std::vector<std::string> args) { return Wait("run", Start("run", program, args)); }

  // imsrun with the C program STEPS doing `steps` (dlitest_c.c) under PSB `psb`.
  pid_t Program(const std::string& name, const std::string& steps, const std::string& location = "",
                const std::string& psb = "SHOPPSB") {
    return Start(name, IMSRUN, {"--mode", "BMP", "--psb", psb, "--entry", "STEPS", C_PROGRAMS}, {{"DLITEST_STEPS", steps}},
                 location);
  }
  std::string Log(const std::string& name) { return Slurp(temp.path() + "/" + name + ".log"); }
  void Mark(const std::string& file) { std::ofstream(temp.path() + "/" + file) << ""; }
  // Waits for a program to reach a point (a file it makes); a program that never does fails
  // the test instead of hanging it.
  bool Reached(const std::string& file) {
    for (int i = 0; i < 30000 && !std::filesystem::exists(temp.path() + "/" + file); ++i) usleep(2000);
    return std::filesystem::exists(temp.path() + "/" + file);
  }
  // Waits until a connection of the Tagged location waits for a lock on the server.
  bool WaitsForALock(const std::string& tagged) {
    const std::string tag = tagged.substr(tagged.rfind("application_name=") + 17);
    pgtest::Admin admin(schemas.Server());
    for (int i = 0; i < 30000; ++i) {
      if (admin.Sql("SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid WHERE NOT l.granted"
                    " AND a.application_name = '" + tag + "'") != "0")
        return true;
      usleep(2000);
    }
    return false;
  }
  // The customers' numbers and names as the utility prints them.
  std::string Customers() {
    Outcome r = Run(IMSUTILCMD, {"UNLOAD", "SHOPDB", "-"});
    std::string names;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("CUSTOMER \"", 0) == 0) {
        std::string name = line.substr(10, 36);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        names += (names.empty() ? "" : "|") + name;
      }
    return names;
  }

  pgtest::Schemas schemas;
  TempDir temp;
  std::string uri;
};

TEST_F(ServerDatabaseTest, TheUtilitiesAndProgramsWorkOnTheServerAsOnADirectory) {
  // An unload loads back exactly, and unloading that gives the same file.
  const std::string first = temp.path() + "/first.unl", second = temp.path() + "/second.unl";
  ASSERT_EQ(Run(IMSUTILCMD, {"UNLOAD", "SHOPDB", first}).status, 0);
  Outcome reload = Run(IMSUTILCMD, {"LOAD", "SHOPDB", first, "REPLACE"});
  ASSERT_EQ(reload.status, 0) << reload.out;
  ASSERT_EQ(Run(IMSUTILCMD, {"UNLOAD", "SHOPDB", second}).status, 0);
  EXPECT_EQ(Slurp(first), Slurp(second));
  EXPECT_NE(Slurp(first).find("END SEGMENTS=6"), std::string::npos);
  Outcome check = Run(IMSUTILCMD, {"CHECK", "SHOPDB"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(Run(IMSUTILCMD, {"LIST"}).out.find("6: CUSTOMER 2, ORDER 1, ITEM 2, NOTE 1"), std::string::npos);
  Outcome again = Run(IMSUTILCMD, {"ZEROLOAD", "SHOPDB"});
  EXPECT_EQ(again.status, 8);
  EXPECT_NE(again.out.find("it is replaced only when asked to"), std::string::npos) << again.out;

  // A program's commit point stands; what it did after it goes with its abend.
  Outcome crash = Run(IMSRUN, {"--mode", "BMP", "--psb", "SHOPPSB", "--entry", "BMPCRASH", C_PROGRAMS});
  EXPECT_EQ(crash.status, 8) << crash.out;
  EXPECT_EQ(Customers(), "C00001Alice Smith|C00002Bob \\\"Quote\\\" Jones|C00009KEPT AT THE COMMIT POINT");
}

TEST_F(ServerDatabaseTest, AProgramWaitsForTheRecordAnotherOneUpdated) {
  const std::string waiter = pgtest::Tagged(uri);
  const pid_t a = Program("a", "GHU:C00001 REPL:CHANGED-BY-A MARK:a WAIT:go CHKP");
  ASSERT_TRUE(Reached("a"));
  const pid_t b = Program("b", "GHU:C00001 MARK:b", waiter);
  // Reading through with GO does not wait, and sees committed data only.
  const pid_t go = Program("go", "GU:C00001", "", "SHOPGO");
  Outcome reader = Wait("go", go);
  EXPECT_EQ(reader.status, 0) << reader.out;
  EXPECT_EQ(Log("go"), "GU    Alice Smith                   \n");
  ASSERT_TRUE(WaitsForALock(waiter));
  EXPECT_FALSE(std::filesystem::exists(temp.path() + "/b"));
  Mark("go");
  EXPECT_EQ(Wait("a", a).status, 0);
  Outcome second = Wait("b", b);
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(Log("b"), "GHU    CHANGED-BY-A                  \n");
}

// Each program holds a record it updated and asks for the other's: the server chooses one to
// give way. It abends U0777 with its changes backed out, or, after INIT STATUS GROUPB, gets BC
// and goes on from its last commit point; the other finishes.
TEST_F(ServerDatabaseTest, ADeadlockEndsOneProgramAndTheOtherGoesOn) {
  for (const std::string init : {"", "INITB "}) {
    SCOPED_TRACE(init.empty() ? "abend U0777" : "INIT STATUS GROUPB");
    for (const char* f : {"a", "b"}) std::filesystem::remove(temp.path() + "/" + f);
    const pid_t a = Program("a", init + "GHU:C00001 REPL:ONE-BY-A MARK:a WAIT:b GHU:C00002 REPL:TWO-BY-A CHKP");
    const pid_t b = Program("b", init + "GHU:C00002 REPL:TWO-BY-B MARK:b WAIT:a GHU:C00001 REPL:ONE-BY-B CHKP");
    const Outcome ra = Wait("a", a), rb = Wait("b", b);
    const bool aGaveWay = init.empty() ? ra.status != 0 : Log("a").find(" BC ") != std::string::npos;
    const Outcome& loser = aGaveWay ? ra : rb;
    const Outcome& winner = aGaveWay ? rb : ra;
    const std::string survivor = aGaveWay ? "B" : "A";
    EXPECT_EQ(winner.status, 0) << winner.out;
    if (init.empty()) {
      EXPECT_EQ(loser.status, 8) << loser.out;
      EXPECT_NE(loser.out.find("U0777"), std::string::npos) << loser.out;
    } else {
      EXPECT_EQ(loser.status, 0) << loser.out;
      EXPECT_NE(Log(aGaveWay ? "a" : "b").find("GHU BC"), std::string::npos) << Log(aGaveWay ? "a" : "b");
      EXPECT_EQ(Log(aGaveWay ? "b" : "a").find(" BC "), std::string::npos);
    }
    EXPECT_EQ(Customers(), "C00001ONE-BY-" + survivor + "|C00002TWO-BY-" + survivor);
  }
}

// The server ends the program's connection in a unit of work (an administrator, a restart):
// the next call answers AO naming the server, the run ends, and nothing of the unit is there.
TEST_F(ServerDatabaseTest, AConnectionLostInAUnitOfWorkLosesThatUnitOnly) {
  const std::string tagged = pgtest::Tagged(uri);
  const pid_t p = Program("p", "ISRT:C00005 CHKP ISRT:C00006 MARK:in WAIT:cut GU:C00001 CHKP", tagged);
  ASSERT_TRUE(Reached("in"));
  EXPECT_EQ(pgtest::EndConnections(schemas.Server(), tagged), "1");
  Mark("cut");
  Outcome r = Wait("p", p);
  EXPECT_EQ(r.status, 8) << r.out;
  EXPECT_NE(Log("p").find("GU AO"), std::string::npos) << Log("p");
  EXPECT_NE(r.out.find("PostgreSQL server"), std::string::npos) << r.out;
  EXPECT_EQ(Customers(), "C00001Alice Smith|C00002Bob \\\"Quote\\\" Jones|C00005p");
}

// imscat copy takes the databases along, both ways: a directory's database on the server and
// back in a new directory is the same segment for segment.
TEST_F(ServerDatabaseTest, ImscatCopyTakesTheDatabasesBothWays) {
  const std::string first = temp.path() + "/first", back = temp.path() + "/back", server = schemas.New();
  std::filesystem::create_directory(first);
  std::filesystem::create_directory(back);
  ASSERT_EQ(Run(IMSCAT, {"copy", "--from", uri, "--to", first}).status, 0);
  Outcome there = Run(IMSCAT, {"copy", "--from", first, "--to", server});
  ASSERT_EQ(there.status, 0) << there.out;
  EXPECT_NE(there.out.find("copied 1 database(s), 6 segment(s)"), std::string::npos) << there.out;
  ASSERT_EQ(Run(IMSCAT, {"copy", "--from", server, "--to", back}).status, 0);
  std::string unloads[3];
  int i = 0;
  for (const std::string& location : {first, server, back}) {
    uri = location;
    Outcome r = Run(IMSUTILCMD, {"UNLOAD", "SHOPDB", "-"});
    EXPECT_EQ(r.status, 0) << r.out;
    unloads[i++] = r.out.substr(0, r.out.find("IMSUTIL:"));
  }
  EXPECT_NE(unloads[0].find("END SEGMENTS=6"), std::string::npos) << unloads[0];
  EXPECT_EQ(unloads[0], unloads[1]);
  EXPECT_EQ(unloads[0], unloads[2]);
}

}  // namespace
