// SessionEnd.cpp - SIGTERM, SIGHUP and the session manager's logout, seen from Qt's event loop.
// SPDX-License-Identifier: Apache-2.0
#include "SessionEnd.h"

#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "HostApp.h"

namespace {
// The handler may do nothing but write a byte; the event loop reads it and does the work.
int s_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction s_before[3];  // what the signals did before, for when the window has ended

void OnSignal(int) {
  char byte = 1;
  ssize_t ignored = write(s_pipe[1], &byte, 1);
  (void)ignored;
}
}  // namespace

SessionEnd::SessionEnd(HostApp& app, std::function<void()> end) : m_app(app), m_end(std::move(end)) {
  if (pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Signalled(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &s_before[i]);
  }
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) { CommitData(manager); });
  }
}

SessionEnd::~SessionEnd() {
  if (m_notifier)
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &s_before[i], nullptr);
  delete m_notifier;
  m_notifier = nullptr;
  for (int& fd : s_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void SessionEnd::Signalled() {
  char bytes[16];
  while (read(s_pipe[0], bytes, sizeof bytes) > 0) {
  }
  m_app.KeepUnsavedSources();
  if (m_end) m_end();
}

void SessionEnd::CommitData(QSessionManager& manager) {
  // The session manager lets the person answer: ask as File > Exit does, and a Cancel stops
  // the logout. Otherwise keep the text; the manager ends the program next.
  if (manager.allowsInteraction()) {
    bool answered = m_app.QueryCloseAll();
    manager.release();
    if (!answered) manager.cancel();
    return;
  }
  m_app.KeepUnsavedSources();
}
