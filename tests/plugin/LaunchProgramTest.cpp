// LaunchProgramTest.cpp - starting tool programs for real: the words of the command line, the
// look-up on PATH, a session of its own, standard input from /dev/null, output in the log.
// SPDX-License-Identifier: Apache-2.0
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

#include "PluginFixture.h"

namespace plugintest {
namespace {

const std::string kProbe = std::string(IMSPROBE_DIR) + "/imsprobe";

class LaunchTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    app.startPrograms = true;
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    PluginTest::TearDown();
  }

  // Waits for the one started program and reads what it wrote: "key=value" lines.
  std::map<std::string, std::string> WaitForProbe() {
    std::map<std::string, std::string> out;
    EXPECT_EQ(app.started.size(), 1u);
    if (app.started.size() != 1) return out;
    const TestApp::Start& s = app.started[0];
    EXPECT_GT(s.pid, 0);
    int status = 0;
    EXPECT_EQ(waitpid(s.pid, &status, 0), s.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream log(s.logPath);
    EXPECT_TRUE(log.good()) << s.logPath;
    for (std::string line; std::getline(log, line);) {
      auto eq = line.find('=');
      out[eq == std::string::npos ? line : line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 1);
    }
    return out;
  }

  std::string savedPath;
};

TEST_F(LaunchTest, StartsTheProgramInASessionOfItsOwn) {
  Frg().LaunchProgram(kProbe.c_str(), "one  two   three");
  ASSERT_TRUE(app.failed.empty()) << app.failed[0].reason;
  EXPECT_EQ(app.started[0].commandLine, kProbe + " one  two   three");
  auto probe = WaitForProbe();
  EXPECT_EQ(probe["argc"], "4") << "the command line splits at runs of blanks";
  EXPECT_EQ(probe["argv[0]"], "<" + kProbe + ">");
  EXPECT_EQ(probe["argv[1]"], "<one>");
  EXPECT_EQ(probe["argv[2]"], "<two>");
  EXPECT_EQ(probe["argv[3]"], "<three>");
  EXPECT_EQ(probe["pid"], std::to_string(app.started[0].pid));
  EXPECT_EQ(probe["sid"], probe["pid"]) << "the program leads a new session";
  EXPECT_NE(probe["sid"], std::to_string(getsid(0)));
  EXPECT_EQ(probe["stdin"], "/dev/null");
  EXPECT_EQ(probe["IMSLIB"], "<unset>");
  EXPECT_EQ(probe.count("stderr line"), 1u) << "standard error goes to the same log";
}

TEST_F(LaunchTest, AQuotedWordReachesTheProgramWhole) {
  Frg().LaunchProgram(kProbe.c_str(), "\"/tmp/My Traces/run 1.lst\" WIDTH(50)");
  auto probe = WaitForProbe();
  EXPECT_EQ(probe["argc"], "3");
  EXPECT_EQ(probe["argv[1]"], "</tmp/My Traces/run 1.lst>");
  EXPECT_EQ(probe["argv[2]"], "<WIDTH(50)>");
}

TEST_F(LaunchTest, ProgramsInheritTheLocationEnvironment) {
  StartPlugin();
  app.startPrograms = true;
  ASSERT_NE(Open(WriteFile("one.imsl", "/data/ims one\n/data/two\n")), nullptr);
  Frg().LaunchProgram(kProbe.c_str(), nullptr);
  auto probe = WaitForProbe();
  EXPECT_EQ(probe["argc"], "1");
  EXPECT_EQ(probe["IMSLIB"], "/data/ims one");
}

// What an earlier, longer location left in the host's environment does not reach a program
// started for the open one.
TEST_F(LaunchTest, ProgramsGetOnlyTheOpenLocationsVariables) {
  StartPlugin();
  app.startPrograms = true;
  setenv("IMSLIB3", "/left/from/a/longer/location", 1);
  ASSERT_NE(Open(WriteFile("two.imsl", "/data/one\n/data/two\n")), nullptr);
  Frg().LaunchProgram(kProbe.c_str(), nullptr);
  auto probe = WaitForProbe();
  unsetenv("IMSLIB3");
  EXPECT_EQ(probe["IMSLIB"], "/data/one");
  EXPECT_EQ(probe["IMSLIB2"], "/data/two");
  EXPECT_EQ(probe["IMSLIB3"], "<unset>");
  EXPECT_EQ(probe["IMSDAT"], "/data/one;/data/two");
}

struct LookupCase {
  const char* name;
  const char* program;
  bool found;
  const char* shown;  // the program as the host's messages and output pane name it
};
class Lookup : public LaunchTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, FirstWordIsLookedUpOnPathWithoutItsExe) {
  const std::string path = std::string("/nonexistent-dir::") + IMSPROBE_DIR;
  setenv("PATH", path.c_str(), 1);
  std::string program = std::string(GetParam().program) + " arg";
  Frg().LaunchProgram(program.c_str(), nullptr);
  if (!GetParam().found) {
    ASSERT_EQ(app.failed.size(), 1u);
    EXPECT_TRUE(app.started.empty());
    std::string first = GetParam().shown;
    EXPECT_EQ(app.failed[0].commandLine, first + " arg");
    // A name is looked for on the search path, and the message says where; a path is not.
    std::string where = first.find('/') == std::string::npos ? " (looked for in " + path + ")" : "";
    EXPECT_EQ(app.failed[0].reason, "program '" + first + "' not found" + where);
    return;
  }
  ASSERT_TRUE(app.failed.empty()) << app.failed[0].reason;
  ASSERT_EQ(app.started.size(), 1u);
  EXPECT_EQ(app.started[0].commandLine, std::string(GetParam().shown) + " arg") << "named as it is called here";
  auto probe = WaitForProbe();
  EXPECT_EQ(probe["argv[0]"], std::string("<") + GetParam().program + ">") << "the word stays as written";
  EXPECT_EQ(probe["argv[1]"], "<arg>");
}

INSTANTIATE_TEST_SUITE_P(Cases, Lookup,
                         ::testing::Values(LookupCase{"Plain", "imsprobe", true, "imsprobe"},
                                           LookupCase{"WithExe", "imsprobe.exe", true, "imsprobe"},
                                           LookupCase{"WithUpperExe", "imsprobe.EXE", true, "imsprobe"},
                                           LookupCase{"OtherCase", "IMSPROBE.EXE", false, "IMSPROBE"},
                                           LookupCase{"NotThere", "zqims.exe", false, "zqims"},
                                           LookupCase{"NoSuchPath", "/no/such/imsprobe", false, "/no/such/imsprobe"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchTest, FilesThatCannotRunAreNotStarted) {
  std::string plain = WriteFile("plain", "not a program\n");
  for (const std::string& program : {plain, dir.string()}) {
    app.failed.clear();
    Frg().LaunchProgram(program.c_str(), "x");
    ASSERT_EQ(app.failed.size(), 1u) << program;
    EXPECT_EQ(app.failed[0].reason, "program '" + program + "' not found");
  }
  EXPECT_TRUE(app.started.empty());
}

TEST_F(LaunchTest, EmptyCommandLineIsReported) {
  Frg().LaunchProgram("", nullptr);
  Frg().LaunchProgram("   ", "  ");
  ASSERT_EQ(app.failed.size(), 2u);
  EXPECT_EQ(app.failed[0].reason, "the command line is empty");
  EXPECT_EQ(app.failed[1].commandLine, "      ");
  EXPECT_TRUE(app.started.empty());
}

TEST_F(LaunchTest, LogThatCannotBeWrittenIsReported) {
  app.logPathOverride = (dir / "no" / "such" / "run.log").string();
  Frg().LaunchProgram(kProbe.c_str(), nullptr);
  EXPECT_TRUE(app.started.empty());
  ASSERT_EQ(app.failed.size(), 1u);
  EXPECT_EQ(app.failed[0].reason, "the log file " + app.logPathOverride + " cannot be created: " +
                                       std::strerror(ENOENT));
}

// Another user may plant a link (or a file) at the name of a log; the host starts nothing
// rather than write through it, and the file the link names is left as it was.
TEST_F(LaunchTest, ALinkOrFilePlantedAtTheLogNameIsNotWrittenThrough) {
  const std::string victim = WriteFile("victim", "the user's own file\n");
  const std::string link = (dir / "planted.log").string();
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  const std::string existing = WriteFile("existing.log", "an earlier log\n");
  for (const std::string& path : {link, existing}) {
    app.failed.clear();
    app.logPathOverride = path;
    Frg().LaunchProgram(kProbe.c_str(), nullptr);
    ASSERT_EQ(app.failed.size(), 1u) << path;
    EXPECT_NE(app.failed[0].reason.find("cannot be created"), std::string::npos) << app.failed[0].reason;
  }
  EXPECT_TRUE(app.started.empty());
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own file\n");
  std::ifstream earlier(existing);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier log\n");
}

TEST_F(LaunchTest, RecordedStartsRunNothing) {
  app.startPrograms = false;
  Frg().LaunchProgram(kProbe.c_str(), "a");
  ASSERT_EQ(app.started.size(), 1u);
  EXPECT_EQ(app.started[0].pid, 0);
  EXPECT_EQ(app.started[0].commandLine, kProbe + " a");
  EXPECT_EQ(app.logs, 0);
}

}  // namespace
}  // namespace plugintest
