// TerminalWindow.cpp - the terminal window's keys, buttons and status line.
// SPDX-License-Identifier: Apache-2.0
#include "TerminalWindow.h"

#include <cctype>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtText.h"
#include "ScreenView.h"
#include "afx_app.h"
#include "platform/imsrt/gen/generators.h"

TerminalWindow::TerminalWindow(const std::string& directory, const std::vector<std::string>& environment,
                               const std::string& imsrun, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("imsTerminal"));
  setAttribute(Qt::WA_DeleteOnClose);
  imsrt::term::TerminalSettings settings;
  settings.locationDir = directory;
  settings.imsrun = imsrun;
  // 3270-An sizes no stage 1 deck gives: the profile's, as Build gives imscat gen.
  std::string ignored;
  if (CWinApp* app = AfxGetApp())
    if (!imsrt::gen::ParseMfsDeviceSizes(app->GetProfileString("MFS", "DeviceSizes", "").str(), &settings.deviceSizes,
                                         &ignored))
      settings.deviceSizes.clear();
  for (const std::string& variable : environment)
    if (const auto equals = variable.find('='); equals != std::string::npos)
      settings.environment.emplace_back(variable.substr(0, equals), variable.substr(equals + 1));
  m_session = std::make_unique<imsrt::term::TerminalSession>(settings);
  std::string error;
  m_started = m_session->Start(&error);
  if (!m_started) m_problem = ToQt("The terminal cannot start: " + error);
  setWindowTitle(QStringLiteral("IMS Terminal - %1 - %2").arg(ToQt(settings.lterm), ToQt(settings.locationDir)));

  auto* column = new QVBoxLayout(this);
  m_view = new ScreenView(this);
  m_view->setFocusPolicy(Qt::StrongFocus);
  m_view->installEventFilter(this);
  column->addWidget(m_view, 1);
  m_status = new QLabel(this);
  m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(m_status);
  // The keys as buttons too, for a keyboard without them.
  auto* keys = new QGridLayout;
  auto button = [this, keys](const QString& text, const std::string& key, int row, int col) {
    auto* b = new QPushButton(text, this);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, key] { Send(key); });
    keys->addWidget(b, row, col);
  };
  for (int n = 1; n <= 12; ++n) button(QStringLiteral("PF%1").arg(n), "PF" + std::to_string(n), 0, n - 1);
  button(QStringLiteral("Enter"), "ENTER", 1, 0);
  for (int n = 1; n <= 3; ++n) button(QStringLiteral("PA%1").arg(n), "PA" + std::to_string(n), 1, n);
  button(QStringLiteral("Clear"), "CLEAR", 1, 4);
  column->addLayout(keys);
  Refresh();
  m_view->setFocus();
}

TerminalWindow::~TerminalWindow() {
  // The program's run ends first: the session is the window's.
  if (m_worker.joinable()) m_worker.join();
}

QString TerminalWindow::Status() const { return m_status->text(); }

void TerminalWindow::Refresh(const QString& refused) {
  m_view->SetScreen(m_session->Screen());
  const imsrt::mfs::Screen& screen = m_session->Screen();
  QString status = QStringLiteral("%1  cursor %2,%3").arg(ToQt(m_session->ScreenName())).arg(screen.cursorLine).arg(screen.cursorColumn);
  if (!m_problem.isEmpty()) status = m_problem;
  else if (!refused.isEmpty()) status += QStringLiteral("  X ") + refused;
  else if (!m_session->ProgramError().empty()) status += QStringLiteral("  ") + ToQt(m_session->ProgramError());
  m_status->setText(status);
}

void TerminalWindow::Send(const std::string& key) {
  if (!m_started || m_worker.joinable()) return;
  // The keyboard is locked while the program runs, as the 3270's is until the reply comes
  // (X SYSTEM); the window still paints and moves.
  m_status->setText(QStringLiteral("X SYSTEM  %1 sent").arg(ToQt(key)));
  m_worker = std::thread([this, key] {
    std::string failure, shown;
    m_session->Command("press " + key, &failure, &shown);
    QMetaObject::invokeMethod(this, [this] { Answered(); }, Qt::QueuedConnection);
  });
}

void TerminalWindow::Answered() {
  if (m_worker.joinable()) m_worker.join();
  Refresh();
  m_view->setFocus();
}

bool TerminalWindow::Key(const QKeyEvent& event) {
  imsrt::mfs::Screen& screen = m_session->Screen();
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  const int key = event.key();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
    Send("PF" + std::to_string(key - Qt::Key_F1 + 1 + (mods == Qt::ShiftModifier ? 12 : 0)));
    return true;
  }
  if (mods == Qt::AltModifier && key >= Qt::Key_1 && key <= Qt::Key_3) {
    Send("PA" + std::to_string(key - Qt::Key_1 + 1));
    return true;
  }
  std::string refused;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Send("ENTER"); return true;
    case Qt::Key_Escape: Send("CLEAR"); return true;
    case Qt::Key_Tab: screen.TabToField(false); break;
    case Qt::Key_Backtab: screen.TabToField(true); break;
    case Qt::Key_Left: screen.MoveCursor(0, -1); break;
    case Qt::Key_Right: screen.MoveCursor(0, 1); break;
    case Qt::Key_Up: screen.MoveCursor(-1, 0); break;
    case Qt::Key_Down: screen.MoveCursor(1, 0); break;
    case Qt::Key_Home:
      // The first unprotected field: from the last position Tab goes round to it.
      screen.cursorLine = screen.lines();
      screen.cursorColumn = screen.columns();
      screen.TabToField(false);
      break;
    case Qt::Key_Backspace: screen.EraseBeforeCursor(&refused); break;
    default: {
      const QString text = event.text();
      if (text.size() != 1 || text[0].unicode() < 0x20 || text[0].unicode() > 0x7e || (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
      // IBM, IMS system definition, TERMINAL EDIT=: input from a 3270 is translated to upper
      // case unless the terminal is defined with ULC; this terminal keeps the default.
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0].toLatin1())));
      if (screen.TypeAtCursor(c, &refused)) screen.message.clear();
    }
  }
  Refresh(ToQt(refused));
  return true;
}

bool TerminalWindow::eventFilter(QObject* object, QEvent* event) {
  if (object != m_view) return QWidget::eventFilter(object, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // F-keys, Tab and Escape are the terminal's, not the main window's shortcuts'.
      event->accept();
      return true;
    case QEvent::KeyPress:
      if (!m_started || Busy() || Key(*static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::MouseButtonPress: {
      if (Busy()) return true;
      // A click puts the cursor there, as on an emulator's screen.
      int line = 0, column = 0;
      if (m_view->PositionAt(static_cast<QMouseEvent*>(event)->position().toPoint(), &line, &column)) {
        m_session->Screen().cursorLine = line;
        m_session->Screen().cursorColumn = column;
        Refresh();
      }
      m_view->setFocus();
      return true;
    }
    default: break;
  }
  return QWidget::eventFilter(object, event);
}
