// OutputView.cpp - an output pane that follows its newest line.
// SPDX-License-Identifier: Apache-2.0
#include "OutputView.h"

#include <QScrollBar>
#include <QTextCursor>

OutputView::OutputView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setMaximumBlockCount(20000);
  // The pane follows while its view is at the end. The range grows as text comes and as a
  // hidden pane is laid out when it shows; the view moves only when the person (or the pane
  // itself) moves it.
  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_follow = value >= bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (m_follow) bar->setValue(maximum);
  });
}

void OutputView::AppendLine(const QString& line) {
  bool follow = m_follow;
  appendPlainText(line);
  if (follow) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void OutputView::AppendText(const QString& text) {
  bool follow = m_follow;
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  if (follow) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
