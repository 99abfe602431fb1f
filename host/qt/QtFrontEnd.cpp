// QtFrontEnd.cpp - modal runs, message boxes, file dialogs, popup menus and the wait cursor
// in Qt.
// SPDX-License-Identifier: Apache-2.0
#include "QtFrontEnd.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "HostApp.h"
#include "PopupAnchor.h"
#include "QtText.h"
#include "WindowLayout.h"
#include "WindowMirror.h"
#include "afx_dialog.h"
#include "afx_frame.h"
#include "afx_menu.h"
#include "afx_wnd.h"

namespace {
// File dialog flags the model passes.
enum : DWORD {
  kOverwritePrompt = 0x0002,
  kAllowMultiSelect = 0x0200,
};
}  // namespace

QStringList FileFilterToQt(const CString& filter) {
  QStringList out;
  QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i].trimmed();
    QString patterns = parts[i + 1].trimmed();
    if (name.isEmpty() && patterns.isEmpty()) break;
    if (patterns.isEmpty()) patterns = QStringLiteral("*");
    QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // "*.*" names every file, also those without a dot.
    for (QString& p : list) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    // Qt reads the patterns from the last parentheses: keep the name's own text before them.
    int open = name.lastIndexOf(QLatin1Char('('));
    if (open > 0 && name.endsWith(QLatin1Char(')'))) name = name.left(open).trimmed();
    out << name + QStringLiteral(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

std::unique_ptr<QMessageBox> CreateMessageBox(const QString& text, const QString& caption, UINT style, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(caption.isEmpty() ? QStringLiteral("imside") : caption);
  box->setText(text);
  switch (style & 0xF0) {
    case MB_ICONSTOP: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
  }
  switch (style & 0xF) {
    case MB_OKCANCEL:
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box->setDefaultButton(QMessageBox::Ok);
      box->setEscapeButton(QMessageBox::Cancel);
      break;
    case MB_YESNOCANCEL:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box->setDefaultButton(QMessageBox::Yes);
      box->setEscapeButton(QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box->setDefaultButton(QMessageBox::Yes);
      box->setEscapeButton(QMessageBox::No);
      break;
    default:
      box->setStandardButtons(QMessageBox::Ok);
      box->setDefaultButton(QMessageBox::Ok);
      box->setEscapeButton(QMessageBox::Ok);
      break;
  }
  return box;
}

int MessageBoxAnswer(const QMessageBox& box) {
  QAbstractButton* clicked = box.clickedButton();
  switch (clicked ? box.standardButton(clicked) : QMessageBox::NoButton) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: break;
  }
  // Closed without a button: the box's escape answer.
  QAbstractButton* escape = box.escapeButton();
  if (escape && box.standardButton(escape) == QMessageBox::No) return IDNO;
  if (escape && box.standardButton(escape) == QMessageBox::Ok) return IDOK;
  return IDCANCEL;
}

std::unique_ptr<QFileDialog> CreateFileDialog(const FileDialogRequest& request, QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  dialog->setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (request.open)
    dialog->setFileMode((request.flags & kAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  else
    dialog->setFileMode(QFileDialog::AnyFile);
  if (!request.open && !(request.flags & kOverwritePrompt)) dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  QStringList filters = FileFilterToQt(request.filter);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  if (!request.defaultExt.IsEmpty()) dialog->setDefaultSuffix(ToQt(request.defaultExt));
  if (!request.fileName.IsEmpty()) dialog->selectFile(ToQt(request.fileName));
  return dialog;
}

QKeySequence ShortcutOf(const AcceleratorEntry& accelerator) {
  int key = 0;
  UINT vk = accelerator.key;
  if (vk >= 'A' && vk <= 'Z') key = Qt::Key_A + static_cast<int>(vk - 'A');
  else if (vk >= '0' && vk <= '9') key = Qt::Key_0 + static_cast<int>(vk - '0');
  else if (vk >= VK_F1 && vk <= VK_F1 + 11) key = Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  else if (vk == VK_DELETE) key = Qt::Key_Delete;
  else if (vk == VK_TAB) key = Qt::Key_Tab;
  else if (vk == VK_RETURN) key = Qt::Key_Return;
  else if (vk == VK_ESCAPE) key = Qt::Key_Escape;
  else return {};
  if (accelerator.shift) key |= Qt::SHIFT;
  if (accelerator.control) key |= Qt::CTRL;
  if (accelerator.alt) key |= Qt::ALT;
  return QKeySequence(key);
}

void FillQtMenu(QMenu* qmenu, const CMenu& menu, const CWnd* keysFrom) {
  for (const CMenu::Item& item : menu.Items()) {
    if (item.flags & MF_SEPARATOR) {
      qmenu->addSeparator();
      continue;
    }
    QString text = ToQt(item.text);
    if (item.popup) {
      QMenu* sub = qmenu->addMenu(text);
      FillQtMenu(sub, *item.popup, keysFrom);
      continue;
    }
    QAction* action = qmenu->addAction(text);
    action->setData(item.id);
    if (const AcceleratorEntry* keys = keysFrom ? AfxFindCommandAccelerator(keysFrom, item.id) : nullptr) {
      // Shown beside the item; the key itself goes through the model's accelerators, which
      // ask the command's enable rule at the moment it is pressed.
      action->setShortcut(ShortcutOf(*keys));
      action->setShortcutContext(Qt::WidgetShortcut);
    }
    action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    if (item.flags & MF_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
}

QtFrontEnd::QtFrontEnd(WindowMirror* mirror, QWidget* parent) : m_mirror(mirror), m_parent(parent) {}

QtFrontEnd::~QtFrontEnd() {
  while (m_waitCursor > 0) SetWaitCursor(false);
}

QWidget* QtFrontEnd::DialogParent() const {
  if (!m_modalWidgets.empty()) return m_modalWidgets.back();
  return m_parent;
}

int QtFrontEnd::RunModal(CWnd* window) {
  QWidget* over = DialogParent();
  QWidget* top = m_mirror->MirrorTopLevel(window, over, [window] {
    if (window->IsModalLoopRunning()) window->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  top->setWindowModality(Qt::ApplicationModal);
  m_modal.push_back(window);
  m_modalWidgets.push_back(top);
  // A plain widget gets no placing of its own, as a dialog of the toolkit would.
  PlaceOverParent(top, over);
  top->show();
  // A sheet has its full size only once it shows.
  KeepOnScreen(top);
  QEventLoop loop;
  QTimer poll;
  // The model ends its loop from any handler; look after every round of events. Now and
  // then the idle pass lets the dialogs' update rules see what changed outside any input.
  int ticks = 0;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &ticks, window] {
    if (!window->IsModalLoopRunning()) {
      loop.quit();
      return;
    }
    if (++ticks % 10 == 0) AfxIdleUpdateDialogs();
  });
  poll.start(10);
  AfxIdleUpdateDialogs();
  if (window->IsModalLoopRunning()) loop.exec();
  poll.stop();
  m_modal.pop_back();
  m_modalWidgets.pop_back();
  m_mirror->Forget(window);
  return window->GetModalResult();
}

int QtFrontEnd::MessageBox(const char* text, const char* caption, UINT style) {
  auto box = CreateMessageBox(QString::fromUtf8(text ? text : ""), QString::fromUtf8(caption ? caption : ""), style,
                              DialogParent());
  box->exec();
  return MessageBoxAnswer(*box);
}

QString QtFrontEnd::FileDialogStart() const {
  if (!m_lastDirectory.isEmpty() && QFileInfo(m_lastDirectory).isDir()) return m_lastDirectory;
  // The first dialog: where the open location keeps its catalog and sources.
  if (auto* app = dynamic_cast<HostApp*>(AfxGetApp()))
    for (const std::string& dir : app->LocationDirectories())
      if (QFileInfo(ToQt(dir)).isDir()) return ToQt(dir);
  return {};
}

bool QtFrontEnd::RunFileDialog(FileDialogRequest& request) {
  auto dialog = CreateFileDialog(request, DialogParent());
  // A dialog starts where the person chose a file last (however they gave its name), else
  // in the open location, not in whatever directory the host was started from.
  QString start = FileDialogStart();
  if (!start.isEmpty() && !QFileInfo(ToQt(request.fileName)).isAbsolute()) {
    dialog->setDirectory(start);
    if (!request.fileName.IsEmpty()) dialog->selectFile(ToQt(request.fileName));
  }
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  request.result = FromQt(dialog->selectedFiles().front());
  m_lastDirectory = QFileInfo(dialog->selectedFiles().front()).absolutePath();
  return true;
}

UINT QtFrontEnd::TrackPopupMenu(CMenu* popup, UINT, CPoint point, CWnd* owner) {
  QMenu menu(DialogParent());
  FillQtMenu(&menu, *popup, owner);
  QWidget* anchor = m_mirror->WidgetFor(owner);
  if (!anchor) anchor = QApplication::focusWidget();
  QPoint global;
  if (const QPoint* asked = PopupAnchor::Current()) {
    // The person's own pointer (or focused row): the model's point is in its own units.
    global = *asked;
  } else if (point == CPoint(-1, -1)) {
    // From the keyboard: at the window that has the focus.
    QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : anchor;
    global = at ? at->mapToGlobal(at->rect().center()) : QPoint();
  } else if (anchor && owner) {
    CRect screen;
    owner->GetWindowRect(&screen);
    global = anchor->mapToGlobal(QPoint(point.x - screen.left, point.y - screen.top));
  } else {
    global = QPoint(point.x, point.y);
  }
  QAction* chosen = menu.exec(global);
  return chosen ? chosen->data().toUInt() : 0;
}

bool QtFrontEnd::OpenInViewer(const char* path) {
  if (!path || !*path) return false;
  // xdg-open is run here rather than through QDesktopServices, which calls it a success as
  // soon as it starts: without a viewer it ends at once with a failure, and the person must
  // hear of it. It is not a child the host waits for: a viewer still open when the host ends
  // is not killed with it, and a thread of its own reaps it whenever it ends.
  char opener[] = "xdg-open";
  std::string file(path);
  char* argv[] = {opener, file.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
  for (int waited = 0; waited < 1500; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One that is still running has found its viewer (some wait until the viewer ends).
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

void QtFrontEnd::SetWaitCursor(bool on) {
  if (on) {
    ++m_waitCursor;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (m_waitCursor > 0) {
    --m_waitCursor;
    QApplication::restoreOverrideCursor();
  }
}
