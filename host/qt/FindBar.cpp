// FindBar.cpp - the find and replace bar of the source editor.
// SPDX-License-Identifier: Apache-2.0
#include "FindBar.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "QtText.h"
#include "SourceView.h"

FindBar::FindBar(SourceView* view, QWidget* parent) : QWidget(parent), m_view(view) {
  setObjectName(QStringLiteral("findbar"));
  setAutoFillBackground(true);
  setFont(QApplication::font());  // the window's font, not the editor's card font
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(2);
  m_find = new QLineEdit(this);
  m_find->setObjectName(QStringLiteral("findtext"));
  m_find->setPlaceholderText(QStringLiteral("Find"));
  m_find->setClearButtonEnabled(true);
  auto* previous = new QPushButton(QStringLiteral("&Previous"), this);
  auto* next = new QPushButton(QStringLiteral("&Next"), this);
  m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
  m_wholeWord = new QCheckBox(QStringLiteral("&Whole word"), this);
  m_message = new QLabel(this);
  auto* close = new QToolButton(this);
  close->setText(QStringLiteral("\u00d7"));
  close->setToolTip(QStringLiteral("Close (Escape)"));
  close->setAutoRaise(true);
  grid->addWidget(new QLabel(QStringLiteral("Find:"), this), 0, 0);
  grid->addWidget(m_find, 0, 1);
  grid->addWidget(previous, 0, 2);
  grid->addWidget(next, 0, 3);
  grid->addWidget(m_matchCase, 0, 4);
  grid->addWidget(m_wholeWord, 0, 5);
  grid->addWidget(m_message, 0, 6);
  grid->addWidget(close, 0, 7);
  grid->setColumnStretch(1, 1);

  m_replaceRow = new QWidget(this);
  auto* row = new QHBoxLayout(m_replaceRow);
  row->setContentsMargins(0, 0, 0, 0);
  m_replace = new QLineEdit(m_replaceRow);
  m_replace->setObjectName(QStringLiteral("replacetext"));
  m_replace->setPlaceholderText(QStringLiteral("Replace with"));
  m_replaceOne = new QPushButton(QStringLiteral("&Replace"), m_replaceRow);
  m_replaceAll = new QPushButton(QStringLiteral("Replace &All"), m_replaceRow);
  row->addWidget(m_replace, 1);
  row->addWidget(m_replaceOne);
  row->addWidget(m_replaceAll);
  m_replaceLabel = new QLabel(QStringLiteral("Replace:"), this);
  grid->addWidget(m_replaceLabel, 1, 0);
  grid->addWidget(m_replaceRow, 1, 1, 1, 3);

  // The bar's keys are its own, not the model's (Enter, Escape, Tab between its fields).
  for (QWidget* w : {static_cast<QWidget*>(m_find), static_cast<QWidget*>(m_replace)}) {
    w->setProperty("imsideOwnKeys", true);
    w->installEventFilter(this);
  }
  connect(m_find, &QLineEdit::textEdited, this, [this] { Incremental(); });
  connect(next, &QPushButton::clicked, this, [this] { Step(false); });
  connect(previous, &QPushButton::clicked, this, [this] { Step(true); });
  connect(m_matchCase, &QCheckBox::toggled, this, [this] { Incremental(); });
  connect(m_wholeWord, &QCheckBox::toggled, this, [this] { Incremental(); });
  connect(m_replaceOne, &QPushButton::clicked, this, [this] { ReplaceOne(); });
  connect(m_replaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
  connect(close, &QToolButton::clicked, this, [this] { Close(); });
  hide();
}

void FindBar::Open(bool replace) {
  if (!m_view) return;
  // What the model took as the find text (the selection, or the last search) fills the field.
  m_find->setText(ToQt(SourceView::s_findText));
  m_replace->setText(ToQt(SourceView::s_replaceText));
  m_matchCase->setChecked(SourceView::s_findOptions.matchCase);
  m_wholeWord->setChecked(SourceView::s_findOptions.wholeWord);
  SourceDocument* doc = m_view->GetSourceDocument();
  bool writable = doc && !doc->IsReadOnly();
  m_replaceRow->setEnabled(writable);  // a read-only source is found in, not changed
  m_replaceRow->setVisible(replace);
  m_replaceLabel->setVisible(replace);
  m_start = std::min(m_view->Anchor(), m_view->Caret());
  Show(true);
  show();
  raise();
  m_find->setFocus(Qt::ShortcutFocusReason);
  m_find->selectAll();
}

void FindBar::Close() {
  hide();
  if (QWidget* editor = parentWidget()) editor->setFocus(Qt::OtherFocusReason);
}

QString FindBar::Message() const { return m_message->text(); }

void FindBar::Remember() {
  SourceView::s_findText = FromQt(m_find->text());
  SourceView::s_replaceText = FromQt(m_replace->text());
  SourceView::s_findOptions.matchCase = m_matchCase->isChecked();
  SourceView::s_findOptions.wholeWord = m_wholeWord->isChecked();
  SourceView::s_findOptions.backwards = false;
  SourceView::s_findOptions.wrap = true;
}

void FindBar::Show(bool found) {
  bool nothing = m_find->text().isEmpty();
  m_message->setText(found || nothing ? QString() : QStringLiteral("Not found"));
  // A field that finds nothing says so in its colour too.
  m_find->setStyleSheet(found || nothing ? QString() : QStringLiteral("QLineEdit { background: #f8d0d0; }"));
}

void FindBar::Incremental() {
  if (!m_view) return;
  Remember();
  if (m_find->text().isEmpty()) {
    m_view->SetSelection(m_start, m_start);
    Show(true);
    return;
  }
  m_view->SetSelection(m_start, m_start, false);
  Show(m_view->FindNext(SourceView::s_findText, SourceView::s_findOptions));
}

void FindBar::Step(bool backwards) {
  if (!m_view || m_find->text().isEmpty()) return;
  Remember();
  FindOptions options = SourceView::s_findOptions;
  options.backwards = backwards;
  bool found = m_view->FindNext(SourceView::s_findText, options);
  if (found) m_start = std::min(m_view->Anchor(), m_view->Caret());
  Show(found);
}

void FindBar::ReplaceOne() {
  if (!m_view || m_find->text().isEmpty()) return;
  Remember();
  bool found = m_view->ReplaceNext(SourceView::s_findText, SourceView::s_replaceText, SourceView::s_findOptions);
  Show(found);
}

void FindBar::ReplaceAll() {
  if (!m_view || m_find->text().isEmpty()) return;
  Remember();
  int n = m_view->ReplaceAll(SourceView::s_findText, SourceView::s_replaceText, SourceView::s_findOptions);
  Show(n > 0);
  if (n > 0) m_message->setText(QStringLiteral("Replaced %1").arg(n));
}

bool FindBar::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(object, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    Close();
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    if (object == m_replace) ReplaceOne();
    else Step((key->modifiers() & Qt::ShiftModifier) != 0);
    return true;
  }
  return QWidget::eventFilter(object, event);
}
