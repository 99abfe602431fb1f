// window_list_bench.cpp - the location window in the desktop for a transaction file of
// ENTRIES entries: the time from choosing "Transactions" in the tree to the first painted
// frame of the list that shows them, against LoadCategory alone in the same run (goal: at
// most 1.3 times). Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   bench_window_list [ROUNDS [ENTRIES]]     (default 9 rounds of 100000 entries)
// SPDX-License-Identifier: Apache-2.0
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QTreeView>
#include <QTreeWidget>

#include "HostApp.h"
#include "ImsDetailView.h"
#include "ImsView.h"
#include "MainWindow.h"
#include "QtFrontEnd.h"
#include "WindowMirror.h"
#include "afx_ctrl_list.h"
#include "catalog_store.h"
#include "bench_support.h"
#include "desktop_bench_support.h"
#include "transaction_location.h"

namespace store = imsrt::store;

namespace {

using bench::Clock;
using bench::Median;

// Notes the first paint of the list's rows once it is asked to.
class PaintWatch : public QObject {
 public:
  PaintWatch(QTreeView* list, int rows) : m_list(list), m_rows(rows) {}
  void Arm() { m_painted = false; m_armed = true; }
  bool Painted() const { return m_painted; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (m_armed && event->type() == QEvent::Paint && m_list->model()->rowCount() == m_rows) {
      m_painted = true;
      m_armed = false;
    }
    return false;
  }

 private:
  QTreeView* m_list;
  int m_rows;
  bool m_armed = false;
  bool m_painted = false;
};

QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const char* text) {
  QList<QTreeWidgetItem*> items = tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
  return items.isEmpty() ? nullptr : items.front();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const long entries = argc > 2 ? std::max(1L, std::atol(argv[2])) : 100000;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string base = bench_location::MakeLocation("window-list", entries, bench_location::Shape::RealShaped);
  if (base.empty()) return 1;
  const std::string imsl = base + "/bench.imsl";

  int qtArgc = 1;
  char name[] = "bench_window_list";
  char* qtArgv[] = {name, nullptr};
  QApplication qapp(qtArgc, qtArgv);
  Transcript transcript;
  std::unique_ptr<HostApp> host = bench::StartDesktopHost(base, &transcript);
  if (!host) return 1;
  HostApp& app = *host;
  int status = 0;
  {
    WindowMirror mirror;
    MainWindow window(app, mirror, false);
    QtFrontEnd frontEnd(&mirror, &window);
    AfxSetFrontEnd(&frontEnd);
    window.resize(1100, 750);
    window.show();
    if (!app.OpenDocumentFile(imsl.c_str()) || !ImsDetailView()) {
      std::fprintf(stderr, "cannot open %s\n", imsl.c_str());
      return 1;
    }
    QApplication::processEvents();
    CWnd* frame = app.MainFrame()->MDIGetActive();
    auto* tree = frame ? qobject_cast<QTreeWidget*>(mirror.WidgetFor(AfxFindChild<CTreeCtrl>(frame))) : nullptr;
    auto* list = frame ? qobject_cast<QTreeView*>(mirror.WidgetFor(AfxFindChild<CListCtrl>(frame))) : nullptr;
    QTreeWidgetItem* transactions = tree ? ItemNamed(tree, "Transactions") : nullptr;
    QTreeWidgetItem* root = tree ? ItemNamed(tree, "IMS System") : nullptr;
    if (!list || !transactions || !root) {
      std::fprintf(stderr, "the window shows no tree with Transactions, or no list\n");
      return 1;
    }
    PaintWatch watch(list, static_cast<int>(entries));
    list->viewport()->installEventFilter(&watch);
    // Warm up: the catalog routine loaded, the list widget laid out once.
    tree->setCurrentItem(transactions);
    tree->setCurrentItem(root);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();

    std::vector<double> shows, loads, handled;
    for (int r = 0; r < rounds && status == 0; ++r) {
      watch.Arm();
      auto start = Clock::now();
      tree->setCurrentItem(transactions);
      handled.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      while (!watch.Painted()) {
        QApplication::processEvents(QEventLoop::AllEvents);
        if (Clock::now() - start > std::chrono::seconds(60)) {
          std::fprintf(stderr, "the list was not painted with %ld rows\n", entries);
          status = 1;
          break;
        }
      }
      shows.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      auto loadStart = Clock::now();
      ImsDetailView()->LoadCategory();
      loads.push_back(std::chrono::duration<double>(Clock::now() - loadStart).count());
      // Leave the category: the next choice shows it afresh.
      tree->setCurrentItem(root);
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    if (status == 0) {
      const double show = Median(shows), load = Median(loads);
      std::printf("entries                          %ld transactions in one location\n", entries);
      std::printf("LoadCategory alone (median)      %.1f ms\n", load * 1e3);
      std::printf("choose to first painted (median) %.1f ms  ratio %.2f  (goal: at most 1.3)\n", show * 1e3, show / load);
      std::printf("  of which the model's update    %.1f ms  (load, fill, sort; the rest is the window)\n",
                  Median(handled) * 1e3);
    }
    for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    AfxSetFrontEnd(nullptr);
  }
  app.Shutdown();
  std::filesystem::remove_all(base);
  return status;
}
