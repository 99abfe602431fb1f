// FindBar.h - Find and Replace as a bar below the source editor: it finds as the person types,
// Enter and Shift+Enter go to the next and previous match, Escape closes it; the replace row
// replaces one match or all.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SourceView;

class FindBar : public QWidget {
 public:
  FindBar(SourceView* view, QWidget* parent);
  void Detach() { m_view = nullptr; }

  // Shows the bar (with the replace row when `replace`), the find text selected and focused.
  void Open(bool replace);
  // Hides it; the keys go back to the text.
  void Close();

  QLineEdit* FindField() const { return m_find; }
  QLineEdit* ReplaceField() const { return m_replace; }
  QString Message() const;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // Finds from where the typing started, so that each key refines the same search.
  void Incremental();
  void Step(bool backwards);
  void ReplaceOne();
  void ReplaceAll();
  // The model's shared find state (F3 looks again) from the fields.
  void Remember();
  void Show(bool found);

  SourceView* m_view;
  QLineEdit* m_find = nullptr;
  QLineEdit* m_replace = nullptr;
  QCheckBox* m_matchCase = nullptr;
  QCheckBox* m_wholeWord = nullptr;
  QPushButton* m_replaceOne = nullptr;
  QPushButton* m_replaceAll = nullptr;
  QWidget* m_replaceRow = nullptr;
  QLabel* m_replaceLabel = nullptr;
  QLabel* m_message = nullptr;
  std::size_t m_start = 0;  // where the incremental search starts
};
