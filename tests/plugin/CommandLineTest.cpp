// CommandLineTest.cpp - the host's command line: DoCmdLine's exact command lines and
// DoCmdLineHelp's exact bytes on standard output.
// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "PluginFixture.h"

namespace plugintest {
namespace {

// Runs `f` with file descriptor 1 on a pipe; returns what was written there.
template <class F>
std::string CaptureStdout(F&& f) {
  std::fflush(stdout);
  int saved = dup(1);
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  dup2(fds[1], 1);
  close(fds[1]);
  f();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  return out;
}

// Runs `f` with file descriptor 1 closed.
template <class F>
void WithoutStdout(F&& f) {
  std::fflush(stdout);
  int saved = dup(1);
  close(1);
  f();
  dup2(saved, 1);
  close(saved);
}

struct CmdLineCase {
  const char* name;
  std::vector<std::string> words;
  int result;
  const char* commandLine;  // null: nothing started
};

class CmdLine : public PluginTest, public ::testing::WithParamInterface<CmdLineCase> {};

TEST_P(CmdLine, StartsTheCommandLineUtilityForImsutilOnly) {
  const CmdLineCase& c = GetParam();
  std::vector<std::string> words = c.words;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  EXPECT_EQ(DoCmdLine(static_cast<int>(words.size()), argv.data()), c.result);
  if (c.commandLine) {
    EXPECT_EQ(app.StartedLines(), std::vector<std::string>{c.commandLine});
  } else {
    EXPECT_TRUE(app.started.empty());
  }
  EXPECT_TRUE(app.failed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CmdLine,
    ::testing::Values(CmdLineCase{"FiveWords", {"imsutil", "x", "y", "A", "B"}, 1, "IMSUTILCMD  A B "},
                      CmdLineCase{"ThreeWords", {"imsutil", "x", "y"}, 1, "IMSUTILCMD  "},
                      CmdLineCase{"OneWord", {"IMSUTIL"}, 1, "IMSUTILCMD  "},
                      CmdLineCase{"AnyCase", {"ImsUtil", "p", "q", "only"}, 1, "IMSUTILCMD  only "},
                      CmdLineCase{"WordWithBlanks", {"imsutil", "x", "y", "UNLOAD", "CUSTDB", "/tmp/my unload.txt"}, 1,
                                  "IMSUTILCMD  UNLOAD CUSTDB \"/tmp/my unload.txt\" "},
                      CmdLineCase{"EmptyWord", {"imsutil", "x", "y", "", "A"}, 1, "IMSUTILCMD   A "},
                      CmdLineCase{"Slash", {"/IMSUTIL", "x", "y", "A"}, 0, nullptr},
                      CmdLineCase{"Dash", {"-imsutil"}, 0, nullptr},
                      CmdLineCase{"Longer", {"imsutilx", "x", "y"}, 0, nullptr},
                      CmdLineCase{"Other", {"build", "x", "y", "A"}, 0, nullptr},
                      CmdLineCase{"NoWords", {}, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginTest, CmdLineWithoutStandardOutputIsNotHandled) {
  std::string w0 = "imsutil";
  char* argv[] = {w0.data(), nullptr};
  int result = -1;
  WithoutStdout([&] { result = DoCmdLine(1, argv); });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(app.started.empty());
}

TEST_F(PluginTest, CmdLineHelpWritesExactlySixteenBytes) {
  int result = -1;
  std::string out = CaptureStdout([&] { result = DoCmdLineHelp(); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, std::string("       /IMSUTIL\n"));
  EXPECT_EQ(out.size(), 16u);
}

TEST_F(PluginTest, CmdLineHelpWithoutStandardOutputStillAnswersOne) {
  int result = -1;
  WithoutStdout([&] { result = DoCmdLineHelp(); });
  EXPECT_EQ(result, 1);
}

TEST_F(PluginTest, CmdLineHelpFindsItsTextWhateverModuleIsCurrent) {
  char anchor = 0;
  AfxModule* host = AfxRegisterModule("host-with-603", &anchor, "STRING 603 \"host text\\n\"\n");
  std::string out;
  {
    CModuleSwitch sw(host);
    out = CaptureStdout([] { DoCmdLineHelp(); });
    EXPECT_EQ(AfxGetCurrentModule(), host);
  }
  AfxUnregisterModule(host);
  EXPECT_EQ(out, "       /IMSUTIL\n");
}

}  // namespace
}  // namespace plugintest
