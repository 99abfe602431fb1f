// ListStatusLabel.h - the status bar's count of the active window's list: "12 of 100,000
// transactions" while the filter hides rows, "100,000 transactions" else.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>

#include "afx_frontend.h"

class HostApp;

class ListStatusLabel : public QLabel, private IWindowObserver {
 public:
  ListStatusLabel(HostApp& app, QWidget* parent);
  ~ListStatusLabel() override;
  void Update();

 private:
  void OnWindowChanged(CWnd* window, WindowChange what) override;
  void OnWindowDestroyed(CWnd* window) override;
  HostApp& m_app;
  bool m_pending = false;
};
