// OutputView.h - a read-only pane of output that grows (the programs, the IMS log, a build):
// it keeps the newest line in sight while the person has left it at the end, also when it
// grew in a tab they open later, and stays where they scrolled to while they read older lines.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPlainTextEdit>

class OutputView : public QPlainTextEdit {
 public:
  explicit OutputView(QWidget* parent);

  // Adds `line` as a line of its own.
  void AppendLine(const QString& line);
  // Adds `text` at the end as it came (a log read piece by piece), leaving the person's
  // selection alone.
  void AppendText(const QString& text);

 private:
  bool m_follow = true;
};
