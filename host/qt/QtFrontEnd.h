// QtFrontEnd.h - the framework's front end in Qt: modal runs of mirrored windows, message
// boxes, file dialogs, popup menus and the wait cursor.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <vector>

#include <QKeySequence>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "afx_frontend.h"
#include "afx_resource.h"

class QFileDialog;
class QMenu;
class QMessageBox;
class QWidget;
class WindowMirror;

// One entry of a "Name (*.ext)|*.ext|...||" filter in Qt's "Name (patterns)" form.
QStringList FileFilterToQt(const CString& filter);
// A message box with the icon and the buttons of `style`.
std::unique_ptr<QMessageBox> CreateMessageBox(const QString& text, const QString& caption, UINT style, QWidget* parent);
// The answer (IDOK, IDCANCEL, IDYES, IDNO) of the button a message box ended with.
int MessageBoxAnswer(const QMessageBox& box);
// A file dialog set up from the request: open or save, filters, default extension, flags.
std::unique_ptr<QFileDialog> CreateFileDialog(const FileDialogRequest& request, QWidget* parent);
// A Qt menu with the items of a popup (recursively); each action's data is the command.
// Items whose command has an accelerator in the frames from `keysFrom` up show its keys.
void FillQtMenu(QMenu* qmenu, const CMenu& menu, const CWnd* keysFrom = nullptr);
// The keys of an accelerator as Qt names them ("Ctrl+O", "Del", "F5").
QKeySequence ShortcutOf(const AcceleratorEntry& accelerator);

class QtFrontEnd : public IFrontEnd {
 public:
  // `mirror` shows the modal windows; `parent` (may be null) is the window dialogs belong to.
  QtFrontEnd(WindowMirror* mirror, QWidget* parent);
  ~QtFrontEnd() override;

  int RunModal(CWnd* window) override;
  int MessageBox(const char* text, const char* caption, UINT style) override;
  bool RunFileDialog(FileDialogRequest& request) override;
  UINT TrackPopupMenu(CMenu* popup, UINT flags, CPoint point, CWnd* owner) override;
  void SetWaitCursor(bool on) override;
  // The desktop's own viewer for the file's kind (QDesktopServices: no shell in between).
  bool OpenInViewer(const char* path) override;

  // The directory the next file dialog starts in (empty: the current directory).
  QString FileDialogStart() const;
  // The modal windows running now, innermost last.
  const std::vector<CWnd*>& ModalWindows() const { return m_modal; }

 private:
  QWidget* DialogParent() const;
  WindowMirror* m_mirror;
  QWidget* m_parent;
  int m_waitCursor = 0;
  QString m_lastDirectory;  // of the file chosen last in a file dialog
  std::vector<CWnd*> m_modal;
  std::vector<QWidget*> m_modalWidgets;
};
