// editor_open_bench.cpp - the source editor of the desktop window (Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise) on a real-shaped stage 1 deck of LINES lines: File
// Open of it until the editor's first painted screen (goal: within 1 s), the peak memory the
// open takes above the window's size before it, against the file's size (goal: at most 3
// times), and the repaint after a typed key, from the key press to the next painted frame
// (goal: within 16 ms).
//
//   bench_editor_open [ROUNDS [LINES]]     (default 5 rounds of 1000000 lines)
// SPDX-License-Identifier: Apache-2.0
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

#include "HostApp.h"
#include "MainWindow.h"
#include "QtFrontEnd.h"
#include "SourceDocument.h"
#include "SourceEditor.h"
#include "WindowMirror.h"
#include "bench_support.h"
#include "desktop_bench_support.h"
#include "stage1_deck.h"

namespace {

using bench::Clock;
using bench::Median;

// Notes the first paint of a widget once it is asked to.
class PaintWatch : public QObject {
 public:
  void Arm() { m_painted = false; m_armed = true; }
  bool Painted() const { return m_painted; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (m_armed && event->type() == QEvent::Paint) {
      m_painted = true;
      m_armed = false;
    }
    return false;
  }

 private:
  bool m_armed = false;
  bool m_painted = false;
};

// Runs the event loop until `done`, for at most a minute; false when it never came.
template <class F>
bool Until(F done) {
  const auto start = Clock::now();
  while (!done()) {
    QApplication::processEvents(QEventLoop::AllEvents);
    if (Clock::now() - start > std::chrono::seconds(60)) return false;
  }
  return true;
}

// The deck: real-shaped statements, cut at `lines` lines.
long WriteDeck(const std::string& path, long lines) {
  const std::string whole = path + ".whole";
  bench::WriteStage1(whole, static_cast<int>(lines / 2 + 100));
  std::ifstream in(whole);
  std::ofstream out(path);
  std::string line;
  long n = 0;
  while (n < lines && std::getline(in, line)) {
    out << line << '\n';
    ++n;
  }
  std::filesystem::remove(whole);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const long wanted = argc > 2 ? std::max(100L, std::atol(argv[2])) : 1000000;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string pattern = (std::filesystem::temp_directory_path() / "editor-open-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string base = pattern, deck = base + "/BIGDECK.asm";
  const long lines = WriteDeck(deck, wanted);
  const double fileMiB = static_cast<double>(std::filesystem::file_size(deck)) / (1024.0 * 1024.0);

  int qtArgc = 1;
  char name[] = "bench_editor_open";
  char* qtArgv[] = {name, nullptr};
  QApplication qapp(qtArgc, qtArgv);
  Transcript transcript;
  std::unique_ptr<HostApp> host = bench::StartDesktopHost(base, &transcript);
  if (!host) return 1;
  HostApp& app = *host;
  int status = 0;
  std::vector<double> opens, peaks, keys;
  {
    WindowMirror mirror;
    MainWindow window(app, mirror, false);
    QtFrontEnd frontEnd(&mirror, &window);
    AfxSetFrontEnd(&frontEnd);
    window.resize(1100, 750);
    window.show();
    Until([] { return true; });
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    PaintWatch watch;
    for (int r = 0; r < rounds && status == 0; ++r) {
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      const long before = bench::StatusKiB("VmRSS:");
      bench::ResetPeak();
      const auto start = Clock::now();
      if (!app.OpenDocumentFile(deck.c_str())) {
        std::fprintf(stderr, "cannot open %s\n", deck.c_str());
        status = 1;
        break;
      }
      SourceEditor* editor = window.findChild<SourceEditor*>();
      if (!editor) {
        std::fprintf(stderr, "the window shows no editor for %s\n", deck.c_str());
        status = 1;
        break;
      }
      // The editor may have painted while the document was read: the screen counts once
      // the text is in it.
      watch.Arm();
      editor->viewport()->installEventFilter(&watch);
      if (editor->lines() < lines || !Until([&] { return watch.Painted(); })) {
        if (editor->lines() >= lines) editor->viewport()->update();
        if (!Until([&] { return watch.Painted() && editor->lines() >= lines; })) {
          std::fprintf(stderr, "the editor was not painted with %ld lines (it has %d)\n", lines, editor->lines());
          status = 1;
          break;
        }
      }
      opens.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      peaks.push_back(static_cast<double>(bench::StatusKiB("VmHWM:") - before) / 1024.0);

      // Keys typed in the middle of the deck, each to the next painted frame.
      editor->setFocus(Qt::OtherFocusReason);
      editor->setCursorPosition(static_cast<int>(lines / 2), 20);
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      for (int k = 0; k < 20 && status == 0; ++k) {
        const int key = Qt::Key_A + k % 26;
        const QString text(QChar(static_cast<char16_t>(u'A' + k % 26)));
        watch.Arm();
        const auto pressed = Clock::now();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        if (!Until([&] { return watch.Painted(); })) {
          std::fprintf(stderr, "no frame was painted after a key\n");
          status = 1;
        }
        keys.push_back(std::chrono::duration<double>(Clock::now() - pressed).count());
      }
      editor->viewport()->removeEventFilter(&watch);
      // Saved, so that closing asks nothing: the next round opens the deck with these keys.
      CMDIChildWnd* active = app.MainFrame()->MDIGetActive();
      if (auto* doc = active ? dynamic_cast<SourceDocument*>(active->GetActiveDocument()) : nullptr) doc->OnFileSave();
      for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    AfxSetFrontEnd(nullptr);
  }
  app.Shutdown();
  std::filesystem::remove_all(base);
  if (status != 0) return status;
  std::vector<double> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  const double open = Median(opens), peak = Median(peaks);
  std::printf("deck                                 %ld lines, %.1f MiB\n", lines, fileMiB);
  std::printf("open to first painted (median)       %.0f ms  (goal: within 1000)\n", open * 1e3);
  std::printf("peak memory of the open (median)     %.1f MiB  %.2f times the file  (goal: at most 3)\n", peak,
              peak / fileMiB);
  std::printf("key to repainted (median, slowest)   %.1f ms, %.1f ms  (goal: within 16)\n", Median(keys) * 1e3,
              sorted.back() * 1e3);
  return 0;
}
