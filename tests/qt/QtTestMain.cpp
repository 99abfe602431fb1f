// QtTestMain.cpp - runs the desktop tests with a QApplication on the offscreen platform.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "QtTestSupport.h"
#include "afx_module.h"

namespace {
char s_anchor;
std::unique_ptr<Transcript> s_transcript;
std::unique_ptr<HostApp> s_host;
std::string s_dir;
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

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  AfxRegisterModule("imside", &s_anchor, "");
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
