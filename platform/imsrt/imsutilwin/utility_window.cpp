// utility_window.cpp - the database utility window.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/imsutilwin/utility_window.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/imsutilwin/segment_bytes.h"
#include "platform/imsrt/imsutilwin/segment_tree_model.h"

namespace imsrt::imsutilwin {

namespace {
enum DatabaseColumn { kDbd, kLocation, kAccess, kState, kSegments };

QString Qt8(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

UtilityWindow::UtilityWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("IMS Database Utility"));
  setObjectName(QStringLiteral("imsutil"));

  m_databases = new QTreeWidget;
  m_databases->setObjectName(QStringLiteral("databases"));
  m_databases->setRootIsDecorated(false);
  m_databases->header()->setStretchLastSection(false);  // each column as wide as what it holds
  m_databases->setHeaderLabels({QStringLiteral("DBD"), QStringLiteral("Location"), QStringLiteral("Access"),
                                QStringLiteral("State"), QStringLiteral("Segments")});
  m_segments = new QTreeView;
  m_segments->setObjectName(QStringLiteral("segments"));
  m_segments->setUniformRowHeights(true);
  m_bytes = new QPlainTextEdit;
  m_bytes->setObjectName(QStringLiteral("bytes"));
  m_bytes->setReadOnly(true);
  m_bytes->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_bytes->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* right = new QSplitter(Qt::Vertical);
  right->addWidget(m_segments);
  right->addWidget(m_bytes);
  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(m_databases);
  split->addWidget(right);
  split->setStretchFactor(1, 2);
  setCentralWidget(split);
  m_status = new QLabel;
  statusBar()->addWidget(m_status, 1);

  QMenu* menu = menuBar()->addMenu(QStringLiteral("&Database"));
  auto add = [&](const QString& text, const QKeySequence& key, std::function<void()> run, bool needsDatabase) {
    QAction* a = menu->addAction(text);
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, std::move(run));
    if (needsDatabase) m_databaseActions.push_back(a);
  };
  // Not Ctrl+Z: that key undoes everywhere else, and here it would empty a database.
  add(QStringLiteral("&Zero Load"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] { ZeroLoadSelected(); }, true);
  add(QStringLiteral("&Load..."), QKeySequence(Qt::CTRL | Qt::Key_L), [this] { LoadSelected(); }, true);
  add(QStringLiteral("&Unload..."), QKeySequence(Qt::CTRL | Qt::Key_U), [this] { UnloadSelected(); }, true);
  add(QStringLiteral("&Check"), QKeySequence(Qt::CTRL | Qt::Key_K), [this] { CheckSelected(); }, true);
  menu->addSeparator();
  add(QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5), [this] { Refresh(); }, false);
  menu->addSeparator();
  QAction* exit = menu->addAction(QStringLiteral("E&xit"));
  exit->setShortcut(QKeySequence::Quit);
  connect(exit, &QAction::triggered, this, &QWidget::close);

  // Every question asks before data is replaced: Enter (or Escape) keeps it.
  Ask = [this](const QString& question) {
    return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  Tell = [this](const QString& text, bool problem) {
    if (problem) QMessageBox::warning(this, windowTitle(), text);
    else QMessageBox::information(this, windowTitle(), text);
  };
  ChooseFile = [this](bool save) {
    const QString filter = QStringLiteral("Unload Files (*.unl);;All Files (*)");
    return save ? QFileDialog::getSaveFileName(this, QStringLiteral("Unload to"), QString(), filter)
                : QFileDialog::getOpenFileName(this, QStringLiteral("Load from"), QString(), filter);
  };

  connect(m_databases, &QTreeWidget::currentItemChanged, this, [this] { OpenSelected(); });
  resize(1000, 600);
  Refresh();
  // The list of databases as wide as its columns; the segments and their bytes take the rest.
  const int listWidth = m_databases->header()->length() + 2 * m_databases->frameWidth() +
                        m_databases->verticalScrollBar()->sizeHint().width();
  split->setSizes({listWidth, std::max(width() - listWidth, listWidth)});
}

UtilityWindow::~UtilityWindow() {
  m_segments->setModel(nullptr);
  m_model.reset();
}

void UtilityWindow::Refresh() {
  const QString current = m_databases->currentItem() ? m_databases->currentItem()->text(kDbd) + "/" +
                                                           m_databases->currentItem()->text(kLocation)
                                                     : QString();
  std::string error;
  m_list = imsutil::ListDatabases(&error);
  const QSignalBlocker block(m_databases);
  m_databases->clear();
  QTreeWidgetItem* select = nullptr;
  for (std::size_t i = 0; i < m_list.size(); ++i) {
    const imsutil::DatabaseInfo& info = m_list[i];
    long long total = 0;
    for (const auto& c : info.counts) total += c.second;
    QString state = !info.stored ? QStringLiteral("no data here")
                    : !info.zeroLoaded ? QStringLiteral("not zero-loaded")
                    : !info.problem.empty() ? QStringLiteral("unreadable")
                    : total ? QStringLiteral("loaded") : QStringLiteral("empty");
    auto* item = new QTreeWidgetItem(m_databases);
    item->setText(kDbd, Qt8(info.dbd));
    item->setText(kLocation, QString::number(info.location));
    item->setText(kAccess, Qt8(info.access));
    item->setText(kState, state);
    item->setText(kSegments, info.zeroLoaded && info.problem.empty() ? QString::number(total) : QString());
    item->setToolTip(kState, Qt8(info.problem.empty() ? info.directory : info.problem));
    item->setData(kDbd, Qt::UserRole, static_cast<int>(i));
    if (item->text(kDbd) + "/" + item->text(kLocation) == current) select = item;
  }
  for (int c = 0; c < m_databases->columnCount(); ++c) m_databases->resizeColumnToContents(c);
  m_status->setText(error.empty() ? QStringLiteral("%1 DBD(s) in %2 location(s)")
                                        .arg(m_list.size())
                                        .arg(imsutil::LocationTexts().size())
                                  : Qt8(error));
  m_databases->setCurrentItem(select);
  OpenSelected();
}

const imsutil::DatabaseInfo* UtilityWindow::Selected() const {
  QTreeWidgetItem* item = m_databases->currentItem();
  if (!item) return nullptr;
  int i = item->data(kDbd, Qt::UserRole).toInt();
  return i >= 0 && i < static_cast<int>(m_list.size()) ? &m_list[static_cast<std::size_t>(i)] : nullptr;
}

void UtilityWindow::OpenSelected() {
  m_segments->setModel(nullptr);
  m_model.reset();
  m_database.reset();
  m_bytes->clear();
  const imsutil::DatabaseInfo* info = Selected();
  for (QAction* a : m_databaseActions) a->setEnabled(info && info->stored);
  if (!info || !info->stored || !info->zeroLoaded) {
    if (info) m_bytes->setPlainText(info->stored ? QStringLiteral("Database %1 has not been zero-loaded.").arg(Qt8(info->dbd))
                                                 : QStringLiteral("A %1 DBD has no data of its own.").arg(Qt8(info->access)));
    return;
  }
  std::string error;
  auto found = imsutil::FindDbd(info->dbd, info->location, &error);
  if (found) m_database = db::Database::Open(found->directory, found->dbd, db::Database::Mode::Read, &error);
  if (!m_database) {
    m_bytes->setPlainText(Qt8(error));
    return;
  }
  m_model = std::make_unique<SegmentTreeModel>(m_database.get());
  // The first roots are there at once; the rest come as the tree is scrolled and opened.
  if (m_model->canFetchMore({})) m_model->fetchMore({});
  m_segments->setModel(m_model.get());
  m_segments->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(m_segments->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowSegment(); });
}

void UtilityWindow::ShowSegment() {
  const db::StoredSegment* s = m_model ? m_model->Segment(m_segments->currentIndex()) : nullptr;
  if (!s || !m_database) {
    m_bytes->clear();
    return;
  }
  const db::DatabaseDescription& dbd = m_database->Description();
  const std::string name = s->segment >= 0 && s->segment < static_cast<int>(dbd.Segments().size())
                               ? dbd.Segment(s->segment).name
                               : std::string("?");
  std::string text = name + "  " + std::to_string(s->data.size()) + " bytes\n";
  const std::string key = db::ConcatenatedKey(dbd, s->hkey);
  if (!key.empty()) text += "concatenated key: " + BytesAsText(key) + "\n";
  text += "\n" + BytesAsText(s->data) + "\n\n" + HexDump(s->data);
  m_bytes->setPlainText(Qt8(text));
}

int UtilityWindow::Run(const std::function<int(imsutil::DatabaseUtility&)>& command, QString* text) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  int rc = 8;
  {
    imsutil::DatabaseUtility utility(out, out);
    // The window's own copy of the database is let go while the command works on it.
    m_segments->setModel(nullptr);
    m_model.reset();
    m_database.reset();
    rc = command(utility);
  }
  std::fclose(out);
  *text = Qt8(std::string(buffer, size)).trimmed();
  std::free(buffer);
  Refresh();
  return rc;
}

void UtilityWindow::ZeroLoadSelected() {
  const imsutil::DatabaseInfo* info = Selected();
  if (!info) return;
  const std::string dbd = info->dbd;
  const int location = info->location;
  bool replace = false;
  if (info->zeroLoaded) {
    long long total = 0;
    for (const auto& c : info->counts) total += c.second;
    if (!Ask(QStringLiteral("Database %1 exists with %2 segment(s). Replace it with an empty one?")
                 .arg(Qt8(dbd))
                 .arg(total)))
      return;
    replace = true;
  }
  QString text;
  int rc = Run([&](imsutil::DatabaseUtility& u) { return u.ZeroLoad(dbd, location, replace); }, &text);
  Tell(text, rc != 0);
}

void UtilityWindow::LoadSelected(const QString& chosen) {
  const imsutil::DatabaseInfo* info = Selected();
  if (!info) return;
  const QString file = chosen.isEmpty() ? ChooseFile(false) : chosen;
  if (file.isEmpty()) return;
  const std::string dbd = info->dbd;
  const int location = info->location;
  long long total = 0;
  for (const auto& c : info->counts) total += c.second;
  if (total > 0 && !Ask(QStringLiteral("Database %1 holds %2 segment(s). Replace them with the segments of %3?")
                            .arg(Qt8(dbd))
                            .arg(total)
                            .arg(file)))
    return;
  QString text;
  const std::string path = file.toLocal8Bit().toStdString();
  int rc = Run([&](imsutil::DatabaseUtility& u) { return u.Load(dbd, path, location, total > 0); }, &text);
  Tell(text, rc != 0);
}

void UtilityWindow::UnloadSelected(const QString& chosen) {
  const imsutil::DatabaseInfo* info = Selected();
  if (!info) return;
  const QString file = chosen.isEmpty() ? ChooseFile(true) : chosen;
  if (file.isEmpty()) return;
  const std::string dbd = info->dbd, path = file.toLocal8Bit().toStdString();
  const int location = info->location;
  QString text;
  int rc = Run([&](imsutil::DatabaseUtility& u) { return u.Unload(dbd, path, location); }, &text);
  Tell(text, rc != 0);
}

void UtilityWindow::CheckSelected() {
  const imsutil::DatabaseInfo* info = Selected();
  if (!info) return;
  const std::string dbd = info->dbd;
  const int location = info->location;
  QString text;
  int rc = Run([&](imsutil::DatabaseUtility& u) { return u.Check(dbd, location); }, &text);
  Tell(text, rc != 0);
}

}  // namespace imsrt::imsutilwin
