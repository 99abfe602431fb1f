// QtTestMain.cpp - runs the desktop tests with a QApplication on the offscreen platform.
// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "QtTestSupport.h"
#include "afx_module.h"

extern char** environ;

namespace {
char s_anchor;
std::unique_ptr<Transcript> s_transcript;
std::unique_ptr<HostApp> s_host;
std::string s_dir;

// Every test starts with a host of its own, as it does when ctest runs it alone: a location an
// earlier test closed (which switches the Tools commands off), a column it moved or a
// profile value it wrote is not carried into the next test.
class FreshHostPerTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (s_host) s_host->Shutdown();
    s_host.reset();
  }
};
}  // namespace

HostApp& TestHost() {
  if (!s_host) {
    s_transcript = std::make_unique<Transcript>();
    s_transcript->SetEcho(false);
    HostSettings settings;
    settings.pluginDir = IMSIDE_TEST_PLUGIN_DIR;
    settings.startPrograms = false;
    settings.logDir = TestDir() + "/logs";
    s_host = std::make_unique<HostApp>(settings, s_transcript.get());
    std::string error;
    if (!s_host->Initialize(&error)) std::abort();
    s_host->StartPlugins();
  }
  return *s_host;
}

const std::string& TestDir() {
  if (s_dir.empty()) {
    char tmpl[] = "/tmp/imside-qt-test-XXXXXX";
    s_dir = mkdtemp(tmpl);
  }
  return s_dir;
}

void SpinEvents(int ms) {
  QElapsedTimer timer;
  timer.start();
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (timer.elapsed() < ms);
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

void WhenReady(std::function<bool()> ready, std::function<void()> act, int timeoutMs) {
  // Owned by the application, so that a watcher whose test ended first goes with it.
  auto* poll = new QTimer(qApp);
  QElapsedTimer waited;
  waited.start();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, ready = std::move(ready), act = std::move(act), timeoutMs] {
    bool now = ready();
    if (!now && waited.elapsed() < timeoutMs) return;
    poll->stop();
    poll->deleteLater();
    if (now) act();
  });
  poll->start(10);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string RunImscat(const std::vector<std::string>& args) {
  std::string out = TestDir() + "/imscat.out";
  std::vector<std::string> words{IMSIDE_TEST_IMSCAT};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&files);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return status == 0 ? text.str() : std::string();
}

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  AfxRegisterModule("imside", &s_anchor, "");
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHostPerTest);
  int status = 0;
  {
    QApplication app(argc, argv);
    status = RUN_ALL_TESTS();
    if (s_host) s_host->Shutdown();
    s_host.reset();
  }
  // IMSIDE_QT_TEST_KEEP=1 keeps the screenshots to look at.
  const char* keep = std::getenv("IMSIDE_QT_TEST_KEEP");
  if (!s_dir.empty() && !(keep && *keep == '1')) std::filesystem::remove_all(s_dir);
  else if (!s_dir.empty()) std::fprintf(stderr, "kept %s\n", s_dir.c_str());
  return status;
}
