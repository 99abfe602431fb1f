// TerminalWindow.h - Tools > IMS > Terminal...: a 3270 terminal over the open location, the
// session imsterm drives: the person types a transaction code or /FORMAT into the screen, types
// into its fields (Tab and Back Tab between the unprotected ones, a protected one refuses the
// key), and presses Enter, PF1-PF24 (F1-F12, Shift+F1-F12), PA1-PA3 (Alt+1-3) or Clear
// (Escape); the MPP runs under imsrun (the keyboard locked meanwhile, the window still painting)
// and its reply shows through the MOD.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QWidget>

#include "platform/imsrt/imsterm/terminal_session.h"

class QKeyEvent;
class QLabel;
class ScreenView;

class TerminalWindow : public QWidget {
 public:
  // `environment` ("IMSLIB=...", ...) is what the MPPs are given, as every program the host
  // starts for the location is.
  TerminalWindow(const std::string& directory, const std::vector<std::string>& environment, const std::string& imsrun,
                 QWidget* parent);
  ~TerminalWindow() override;

  ScreenView* View() const { return m_view; }
  // The session, not to be touched while Busy().
  imsrt::term::TerminalSession& Session() { return *m_session; }
  // An attention key's message is with the program: the keyboard is locked until its reply.
  bool Busy() const { return m_worker.joinable(); }
  // The line under the screen (the terminal's own state: the MOD, the cursor, a refused key).
  QString Status() const;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // A key of the person's keyboard; false for one the terminal does not take.
  bool Key(const QKeyEvent& event);
  // An attention key: ENTER, PFn, PAn, CLEAR, sent from a thread of its own (the MPP runs
  // there); Answered shows the reply.
  void Send(const std::string& key);
  void Answered();
  void Refresh(const QString& refused = QString());

  std::unique_ptr<imsrt::term::TerminalSession> m_session;
  bool m_started = false;
  QString m_problem;
  ScreenView* m_view = nullptr;
  QLabel* m_status = nullptr;
  std::thread m_worker;
};
