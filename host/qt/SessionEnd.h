// SessionEnd.h - the end of the desktop session under the window (logout, SIGTERM, SIGHUP, Ctrl+C):
// nobody is there to answer, so the unsaved text is kept for the next start, not saved.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

#include <QObject>

class HostApp;
class QSessionManager;
class QSocketNotifier;

class SessionEnd : public QObject {
 public:
  // `end` ends the window (the event loop) once the unsaved text is kept. One at a time.
  SessionEnd(HostApp& app, std::function<void()> end);
  ~SessionEnd() override;
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

 private:
  void Signalled();
  void CommitData(QSessionManager& manager);

  HostApp& m_app;
  std::function<void()> m_end;
  QSocketNotifier* m_notifier = nullptr;
};
