// ListStatusLabel.cpp - the list count in the status bar, updated as lists and windows change.
// SPDX-License-Identifier: Apache-2.0
#include "ListStatusLabel.h"

#include "HostApp.h"
#include "QtText.h"
#include "afx_ctrl_list.h"

ListStatusLabel::ListStatusLabel(HostApp& app, QWidget* parent) : QLabel(parent), m_app(app) {
  setObjectName(QStringLiteral("liststatus"));
  AfxAddWindowObserver(this);
  Update();
}

ListStatusLabel::~ListStatusLabel() { AfxRemoveWindowObserver(this); }

void ListStatusLabel::Update() {
  m_pending = false;
  setText(ToQt(m_app.ListStatusText()));
}

void ListStatusLabel::OnWindowChanged(CWnd* window, WindowChange what) {
  bool list = dynamic_cast<CListCtrl*>(window) != nullptr;
  bool relevant = (list && (what == WindowChange::Content || what == WindowChange::Visible)) ||
                  what == WindowChange::Active || (what == WindowChange::Selection && !list);
  if (!relevant || m_pending) return;
  // Once the model has finished what it is doing (filling a list changes it row by row).
  m_pending = true;
  QMetaObject::invokeMethod(this, [this] { Update(); }, Qt::QueuedConnection);
}

void ListStatusLabel::OnWindowDestroyed(CWnd*) {
  if (m_pending) return;
  m_pending = true;
  QMetaObject::invokeMethod(this, [this] { Update(); }, Qt::QueuedConnection);
}
