// DesktopSession.cpp - the desktop window over the test host for one test.
// SPDX-License-Identifier: Apache-2.0
#include "DesktopSession.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "QtTestSupport.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"
#include "afx_propsheet.h"

DesktopSession::DesktopSession(HostApp& host, QSize size, bool live)
    : app(host), window(host, mirror, live), frontEnd(&mirror, &window),
      // Keys go to the model's modal window when one shows, as in the host's own window.
      keys(mirror, &window, [this]() -> CWnd* {
        return frontEnd.ModalWindows().empty() ? app.MainFrame() : frontEnd.ModalWindows().back();
      }) {
  AfxSetFrontEnd(&frontEnd);
  qApp->installEventFilter(&keys);
  window.move(0, 0);
  window.resize(size);
  window.show();
}

DesktopSession::~DesktopSession() {
  qApp->removeEventFilter(&keys);
  for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
  SpinEvents();
  AfxSetFrontEnd(nullptr);
}

CWnd* DesktopSession::Open(const std::string& imsl) {
  if (!app.OpenDocumentFile(imsl.c_str())) return nullptr;
  SpinEvents();
  return app.MainFrame()->MDIGetActive();
}

QTreeWidget* DesktopSession::Tree() {
  CWnd* frame = app.MainFrame()->MDIGetActive();
  return frame ? qobject_cast<QTreeWidget*>(mirror.WidgetFor(AfxFindChild<CTreeCtrl>(frame))) : nullptr;
}

QTreeView* DesktopSession::List() {
  CWnd* frame = app.MainFrame()->MDIGetActive();
  return frame ? qobject_cast<QTreeView*>(mirror.WidgetFor(AfxFindChild<CListCtrl>(frame))) : nullptr;
}

QTreeView* DesktopSession::Choose(const char* category, int rows) {
  QTreeWidget* tree = Tree();
  QTreeView* list = List();
  if (!tree || !list) return nullptr;
  QList<QTreeWidgetItem*> items = tree->findItems(QString::fromUtf8(category), Qt::MatchExactly | Qt::MatchRecursive);
  if (items.size() != 1) return nullptr;
  tree->scrollToItem(items[0]);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items[0]).center());
  if (!WaitFor([&] { return list->isVisible() && list->model()->rowCount() == rows; })) return nullptr;
  return list;
}

QTreeView* DesktopSession::OpenCategory(const std::string& imsl, const char* category, int rows) {
  return Open(imsl) ? Choose(category, rows) : nullptr;
}

CWnd* DesktopSession::ShownPage() {
  auto* sheet = frontEnd.ModalWindows().empty() ? nullptr : dynamic_cast<CPropertySheet*>(frontEnd.ModalWindows().back());
  return sheet ? sheet->GetActivePage() : nullptr;
}

QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0) == text) return *it;
  return nullptr;
}
