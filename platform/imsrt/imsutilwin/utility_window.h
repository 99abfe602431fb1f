// utility_window.h - the database utility window (Tools > IMS > Database Utility...): the
// databases of the open IMS Location, a database's segments as a tree that expands as it is
// opened, a segment's bytes as text and hex, and the utility's commands (zero load, load,
// unload, check).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/imsrt/imsutil/database_utility.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QTreeView;
class QTreeWidget;

namespace imsrt::imsutilwin {

class SegmentTreeModel;

class UtilityWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit UtilityWindow(QWidget* parent = nullptr);
  ~UtilityWindow() override;

  // Reads the databases of the locations again (the selection stays where it can).
  void Refresh();

  // The commands on the selected database. Questions and results go through Ask and Tell,
  // which a test may answer.
  void ZeroLoadSelected();
  void LoadSelected(const QString& file = QString());
  void UnloadSelected(const QString& file = QString());
  void CheckSelected();

  // Parts a test looks at.
  QTreeWidget* Databases() const { return m_databases; }
  QTreeView* Segments() const { return m_segments; }
  QPlainTextEdit* Bytes() const { return m_bytes; }
  SegmentTreeModel* Model() const { return m_model.get(); }

  // How the window asks and tells; the defaults are message boxes and file dialogs.
  std::function<bool(const QString& question)> Ask;
  std::function<void(const QString& text, bool problem)> Tell;
  std::function<QString(bool save)> ChooseFile;

 private:
  const imsutil::DatabaseInfo* Selected() const;
  void OpenSelected();
  void ShowSegment();
  int Run(const std::function<int(imsutil::DatabaseUtility&)>& command, QString* text);

  std::vector<imsutil::DatabaseInfo> m_list;
  QTreeWidget* m_databases = nullptr;
  QTreeView* m_segments = nullptr;
  QPlainTextEdit* m_bytes = nullptr;
  QLabel* m_status = nullptr;
  std::unique_ptr<db::Database> m_database;
  std::unique_ptr<SegmentTreeModel> m_model;
  std::vector<QAction*> m_databaseActions;
};

}  // namespace imsrt::imsutilwin
