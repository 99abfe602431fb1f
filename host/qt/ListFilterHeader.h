// ListFilterHeader.h - the heading of the detail list with a filter box above the column
// titles: typing filters the list's rows (in slices, so a long list never stalls the window),
// Escape clears it, Down goes to the rows; the button beside it picks the column looked in. The box reads the rows' texts ahead while it has
// the focus, so that the first key filters at once.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QHeaderView>

class CListCtrl;
class QLineEdit;
class QTimer;
class QToolButton;

class ListFilterHeader : public QHeaderView {
 public:
  ListFilterHeader(CListCtrl* list, QWidget* parent);
  void Detach() { m_list = nullptr; }
  QLineEdit* Box() const { return m_box; }
  QToolButton* ColumnButton() const { return m_column; }
  // The model's filter text changed elsewhere (a script): the box shows it.
  void SyncText();

  // Rows filtered or read into the index per slice of the event loop.
  static constexpr int kFilterSlice = 200000;
  static constexpr int kIndexSlice = 20000;

  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  int BoxHeight() const;
  void PlaceBox();
  void Work();
  // The column choice's menu, made afresh from the list's columns when it opens.
  void FillColumnMenu();
  void ShowColumnChoice();

  CListCtrl* m_list;
  QLineEdit* m_box = nullptr;
  QToolButton* m_column = nullptr;
  QTimer* m_work = nullptr;
  bool m_indexing = false;
};
