// SourceEditor.cpp - QScintilla in step with the model's source view.
// SPDX-License-Identifier: Apache-2.0
#include "SourceEditor.h"

#include <QTimer>

#include <algorithm>

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>

#include "CardColumns.h"
#include "CardLexer.h"
#include "FindBar.h"
#include "MfsPreview.h"
#include "QtText.h"
#include "HostApp.h"
#include "SourceView.h"
#include "afx_app.h"

namespace {
constexpr std::size_t kLargestLiveSource = 32u << 20;

// The model's virtual key and modifier flags for a key event: letters, F-keys and the keys
// the model's accelerators may name; 0 for others.
UINT ModelKey(const QKeyEvent& event, LPARAM* flags) {
  Qt::KeyboardModifiers m = event.modifiers();
  *flags = ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
  int key = event.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  return 0;
}

const AcceleratorEntry* FindAccelerator(CWnd* from, UINT vk, LPARAM flags) {
  for (CWnd* w = from; w; w = w->GetParent()) {
    auto* frame = dynamic_cast<CFrameWnd*>(w);
    const auto* table = frame ? frame->GetAccelerators() : nullptr;
    if (!table) continue;
    for (const AcceleratorEntry& a : *table)
      if (a.key == vk && a.shift == ((flags & 1) != 0) && a.control == ((flags & 2) != 0) && a.alt == ((flags & 4) != 0))
        return &a;
  }
  return nullptr;
}
}  // namespace

SourceEditor::SourceEditor(SourceView* view, QWidget* parent) : QsciScintilla(parent), m_view(view) {
  // Keys the main window would take for the model (Tab, Delete, Enter) are the editor's own.
  setProperty("imsideOwnKeys", true);
  setProperty("imsideOwnAccelerators", true);  // it sends the model's keys itself
  setUtf8(true);
  SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);  // undo is the model's: one history for menus, keys and scripts
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(fixed);
  SyncLook();
  QFontMetrics metrics(fixed);
  setMarginType(0, NumberMargin);
  setMarginLineNumbers(0, true);
  setMarginWidth(0, QStringLiteral("000000"));
  setMarginsFont(fixed);
  setMarginType(1, SymbolMargin);
  setMarginWidth(1, metrics.height());
  setMarginSensitivity(1, false);
  markerDefine(Circle, kErrorMarker);
  setMarkerBackgroundColor(QColor(0xd0, 0x20, 0x20), kErrorMarker);
  setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), kErrorMarker);
  markerDefine(RightTriangle, kWarningMarker);
  setMarkerBackgroundColor(QColor(0xf0, 0xb0, 0x20), kWarningMarker);
  setMarkerForegroundColor(QColor(0x80, 0x60, 0x00), kWarningMarker);
  // Annotations show only while a line has one (SyncMarks): while they show, Scintilla
  // measures every line's annotation height after each key, which a deck of a million lines
  // cannot afford.
  setAnnotationDisplay(AnnotationHidden);
  setCaretLineVisible(true);
  setCaretLineBackgroundColor(QColor(0xf4, 0xf7, 0xff));
  setWrapMode(WrapNone);
  // The whole card is in reach of the scroll bar, however short the lines.
  SendScintilla(SCI_SETSCROLLWIDTH, static_cast<unsigned long>(metrics.horizontalAdvance(QString(84, QLatin1Char('0')))));
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
  setTabWidth(8);
  setIndentationsUseTabs(false);

  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char* text, int length, int, int, int, int, int, int) {
            Modified(position, type, text, length);
          });
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { UiUpdated(); });

  m_findBar = new FindBar(view, this);
  m_findBar->installEventFilter(this);
  if (m_view)
    m_view->SetFindUi([this](bool replace) {
      m_findBar->Open(replace);
      return true;
    });

  m_watcher = new QFileSystemWatcher(this);
  connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { CheckDisk(); });
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { CheckDisk(); });

  SyncText();
  SyncReadOnly();
  SyncMarks();
  SyncSelection();
}

void SourceEditor::StartLanguageClient() {
  SourceDocument* doc = m_view ? m_view->GetSourceDocument() : nullptr;
  if (m_language || !doc || doc->IsUntitled() || doc->Kind() == SourceKind::Listing) return;
  // imsls is sent the whole text at each pause in typing: a deck above 32 MB (the largest
  // source the editor took before it opened large decks) is checked by Build instead.
  if (doc->Text().Size() > kLargestLiveSource) return;
  m_language = new LanguageClient(this);
  if (!m_language->Running()) return;
  m_language->OnDiagnostics([this](const std::vector<LanguageClient::Diagnostic>& findings) {
    m_serverFindings = findings;
    SyncMarks();
    // The outline follows the text the findings are of.
    m_language->Symbols([this](const std::vector<LanguageClient::Symbol>& symbols) { m_outline = symbols; });
  });
  m_changeTimer = new QTimer(this);
  m_changeTimer->setSingleShot(true);
  connect(m_changeTimer, &QTimer::timeout, this, [this] { m_language->Change(text()); });
  m_language->Open(ToQt(doc->GetPathName().str()), ToQt(doc->Text().Text()));
  indicatorDefine(SquiggleIndicator, kServerIndicator);
  setIndicatorForegroundColor(QColor(0xd0, 0x20, 0x20), kServerIndicator);
  SendScintilla(SCI_SETMOUSEDWELLTIME, 500UL);
  connect(this, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int, int) {
    if (position < 0) return;
    int line = 0, index = 0;
    lineIndexFromPosition(position, &line, &index);
    m_language->Hover(line, index, [this, position](const QString& tip) {
      if (!tip.isEmpty()) SendScintilla(SCI_CALLTIPSHOW, static_cast<unsigned long>(position), tip.toUtf8().constData());
    });
  });
  connect(this, &QsciScintillaBase::SCN_DWELLEND, this, [this](int, int, int) { SendScintilla(SCI_CALLTIPCANCEL); });
}

void SourceEditor::TextChanged() {
  if (m_changeTimer) m_changeTimer->start(250);
  if (m_previewTimer) m_previewTimer->start(300);
}

void SourceEditor::StartPreview() {
  SourceDocument* doc = m_view ? m_view->GetSourceDocument() : nullptr;
  if (m_preview || !doc || doc->Kind() != SourceKind::Mfs) return;
  m_preview = new MfsPreview(this);
  m_preview->show();
  m_previewTimer = new QTimer(this);
  m_previewTimer->setSingleShot(true);
  connect(m_previewTimer, &QTimer::timeout, this, [this] { UpdatePreview(); });
  UpdatePreview();
  PlaceBesideText();
}

void SourceEditor::UpdatePreview() {
  SourceDocument* doc = m_view ? m_view->GetSourceDocument() : nullptr;
  if (!m_preview || !doc) return;
  const std::string path = doc->IsUntitled() ? std::string() : doc->GetPathName().str();
  const std::size_t slash = path.rfind('/');
  // The 3270-An sizes of the settings (Tools > Options), where the decks beside it give none;
  // a setting that does not read gives none.
  imsrt::mfs::DeviceSizes sizes;
  std::string ignored;
  if (CWinApp* app = AfxGetApp())
    if (!imsrt::gen::ParseMfsDeviceSizes(app->GetProfileString("MFS", "DeviceSizes", "").str(), &sizes, &ignored)) sizes.clear();
  // The stage 1 decks beside the source, then those of the open location's first directory.
  std::vector<std::string> decks;
  if (slash != std::string::npos) decks.push_back(path.substr(0, slash));
  if (auto* host = dynamic_cast<HostApp*>(AfxGetApp()))
    if (const auto dirs = host->LocationDirectories(); !dirs.empty() && std::find(decks.begin(), decks.end(), dirs.front()) == decks.end())
      decks.push_back(dirs.front());
  m_preview->Show(doc->Text().Text(), decks, sizes);
  FollowCaret();
}

void SourceEditor::FollowCaret() {
  if (!m_preview) return;
  const int line = static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)))) + 1;
  m_preview->FollowLine(line);
}

void SourceEditor::SyncWatch() {
  SourceDocument* doc = m_view ? m_view->GetSourceDocument() : nullptr;
  QString path = doc && !doc->IsUntitled() && doc->Kind() != SourceKind::Listing ? ToQt(doc->GetPathName().str()) : QString();
  // A replace (rename over the file) ends the file's watch: it is taken up again each time.
  if (path == m_watched && (path.isEmpty() || m_watcher->files().contains(path))) return;
  if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
  if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
  m_watched = path;
  if (path.isEmpty()) return;
  m_watcher->addPath(QFileInfo(path).absolutePath());
  if (QFileInfo::exists(path)) m_watcher->addPath(path);
}

void SourceEditor::CheckDisk() {
  SourceDocument* doc = m_view ? m_view->GetSourceDocument() : nullptr;
  if (doc) doc->CheckDisk();
  SyncWatch();
}

void SourceEditor::focusInEvent(QFocusEvent* event) {
  QsciScintilla::focusInEvent(event);
  CheckDisk();
}

SourceEditor::~SourceEditor() {
  if (m_view) m_view->SetFindUi(nullptr);
}

void SourceEditor::Detach() {
  if (m_view) m_view->SetFindUi(nullptr);
  m_view = nullptr;
  m_findBar->Detach();
}

void SourceEditor::PlaceBesideText() {
  int height = m_findBar->isVisible() ? m_findBar->sizeHint().height() : 0;
  // The preview takes a good part of the width, the text keeps enough for a card.
  int side = m_preview ? std::clamp(width() * 2 / 5, 240, 760) : 0;
  setViewportMargins(0, 0, side, height);
  QRect text = viewport()->geometry();
  if (m_preview) m_preview->setGeometry(text.right() + 1, text.top(), side, text.height() + height);
  if (!height) return;
  m_findBar->setGeometry(text.left(), text.bottom() + 1, text.width(), height);
}

void SourceEditor::resizeEvent(QResizeEvent* event) {
  QsciScintilla::resizeEvent(event);
  PlaceBesideText();
}

bool SourceEditor::eventFilter(QObject* object, QEvent* event) {
  if (object == m_findBar && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) PlaceBesideText();
  return QsciScintilla::eventFilter(object, event);
}

void SourceEditor::SyncLook() {
  // A source shows its card fields in colour and rulers at its columns; a utility's report
  // (a listing) is plain text. The document may be attached after the widget is made.
  SourceDocument* doc = m_view ? m_view->GetSourceDocument() : nullptr;
  bool cards = !doc || doc->Kind() != SourceKind::Listing;
  if (cards == (m_lexer != nullptr)) return;
  if (cards) {
    m_lexer = new CardLexer(this);
    setLexer(m_lexer);
    setEdgeMode(EdgeMultipleLines);
    // Continuation lines start in 16; 72 holds the continuation mark; a card ends after 80.
    addEdgeColumn(15, QColor(0x60, 0x80, 0xc8));
    addEdgeColumn(71, QColor(0xe0, 0xa0, 0x40));
    addEdgeColumn(72, QColor(0xe0, 0xa0, 0x40));
    addEdgeColumn(80, QColor(0xc0, 0x40, 0x40));
  } else {
    setLexer(nullptr);
    delete m_lexer;
    m_lexer = nullptr;
    clearEdgeColumns();
    setEdgeMode(EdgeNone);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  }
}

void SourceEditor::SyncText() {
  SourceDocument* doc = m_view ? m_view->GetSourceDocument() : nullptr;
  if (doc) SyncLook();
  if (doc) StartPreview();
  if (!doc || m_syncing) return;
  SyncWatch();
  StartLanguageClient();  // the view has its document from the first text on
  if (m_revision == doc->Text().Revision() && m_revision != 0) return;
  const std::string& model = doc->Text().Text();
  // The widget's own buffer, read in place: a large deck is not copied to be compared.
  const std::size_t a = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH)), b = model.size();
  const char* shown = a ? static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER)) : "";
  // Only the part that differs is replaced, so that the caret and the scroll stay.
  std::size_t prefix = 0;
  while (prefix < a && prefix < b && shown[prefix] == model[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a - prefix && suffix < b - prefix && shown[a - 1 - suffix] == model[b - 1 - suffix]) ++suffix;
  ++m_syncing;
  bool wasReadOnly = isReadOnly();
  if (wasReadOnly) setReadOnly(false);
  if (prefix != a || prefix != b) {
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(prefix), static_cast<long>(a - suffix));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(b - suffix - prefix), model.data() + prefix);
    TextChanged();
  }
  if (wasReadOnly) setReadOnly(true);
  --m_syncing;
  m_revision = doc->Text().Revision();
  SyncMarks();
}

void SourceEditor::SyncSelection() {
  if (!m_view || m_syncing) return;
  ++m_syncing;
  long caret = SendScintilla(SCI_GETCURRENTPOS);
  long anchor = SendScintilla(SCI_GETANCHOR);
  if (static_cast<std::size_t>(caret) != m_view->Caret() || static_cast<std::size_t>(anchor) != m_view->Anchor())
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(m_view->Anchor()), static_cast<long>(m_view->Caret()));
  if (SendScintilla(SCI_GETFIRSTVISIBLELINE) != m_view->FirstLine())
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(m_view->FirstLine()));
  --m_syncing;
}

void SourceEditor::SyncMarks() {
  if (!m_view) return;
  // Clearing walks every line of the text (markers, annotations, indicators): with nothing
  // shown and nothing to show, a large deck is not walked again.
  const bool notes = !m_view->Marks().empty() || !m_serverFindings.empty();
  if (!notes && !m_marksShown) return;
  m_marksShown = notes;
  markerDeleteAll(kErrorMarker);
  markerDeleteAll(kWarningMarker);
  clearAnnotations();
  clearIndicatorRange(0, 0, lines(), 0, kServerIndicator);
  auto mark = [this](int line, bool error, const QString& message) {
    QString note = (error ? QStringLiteral("error: ") : QStringLiteral("warning: ")) + message;
    QString before = annotation(line);
    if (before.split(QLatin1Char('\n')).contains(note)) return;  // a build's finding imsls gives too
    markerAdd(line, error ? kErrorMarker : kWarningMarker);
    annotate(line, before.isEmpty() ? note : before + QLatin1Char('\n') + note, 0);
  };
  for (const LineMark& m : m_view->Marks()) mark(m.line, m.error, ToQt(m.message));
  for (const auto& f : m_serverFindings) {
    mark(f.line, f.error, f.message);
    fillIndicatorRange(f.line, f.column, f.endLine, f.endColumn, kServerIndicator);
  }
  if (notes != (annotationDisplay() != AnnotationHidden)) setAnnotationDisplay(notes ? AnnotationBoxed : AnnotationHidden);
}

void SourceEditor::SyncReadOnly() {
  SourceDocument* doc = m_view ? m_view->GetSourceDocument() : nullptr;
  setReadOnly(!doc || doc->IsReadOnly());
}

void SourceEditor::Modified(int position, int type, const char* text, int length) {
  if (m_syncing || !m_view || !(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))) return;
  SourceDocument* doc = m_view->GetSourceDocument();
  if (!doc) return;
  ++m_syncing;
  if (type & SC_MOD_INSERTTEXT)
    doc->Edit(static_cast<std::size_t>(position), 0, std::string_view(text ? text : "", text ? static_cast<std::size_t>(length) : 0));
  else
    doc->Edit(static_cast<std::size_t>(position), static_cast<std::size_t>(length), {});
  m_revision = doc->Text().Revision();
  --m_syncing;
  TextChanged();
}

void SourceEditor::UiUpdated() {
  FollowCaret();
  if (m_syncing || !m_view) return;
  ++m_syncing;
  long caret = SendScintilla(SCI_GETCURRENTPOS);
  long anchor = SendScintilla(SCI_GETANCHOR);
  if (static_cast<std::size_t>(caret) != m_view->Caret() || static_cast<std::size_t>(anchor) != m_view->Anchor())
    m_view->SetSelection(static_cast<std::size_t>(anchor), static_cast<std::size_t>(caret), false);
  int first = static_cast<int>(SendScintilla(SCI_GETFIRSTVISIBLELINE));
  if (first != m_view->FirstLine()) m_view->SetFirstLine(first);
  --m_syncing;
}

bool SourceEditor::ModelTakesKey(const QKeyEvent& event, bool send) {
  if (!m_view) return false;
  LPARAM flags = 0;
  UINT vk = ModelKey(event, &flags);
  if (!vk) return false;
  const AcceleratorEntry* a = FindAccelerator(m_view, vk, flags);
  if (!a) return false;
  if (send) Command(a->command);
  return true;
}

void SourceEditor::Command(unsigned id) {
  if (!m_view) return;
  CFrameWnd* frame = m_view->GetParentFrame();
  CWnd* target = frame ? static_cast<CWnd*>(frame) : m_view;
  target->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 1), 0);
}

bool SourceEditor::MoveToCardField(const QKeyEvent& event) {
  if (!m_lexer || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
  const bool back = event.key() == Qt::Key_Backtab || (event.key() == Qt::Key_Tab && (event.modifiers() & Qt::ShiftModifier));
  if (!back && event.key() != Qt::Key_Tab) return false;
  int line = 0, column = 0;
  getCursorPosition(&line, &column);
  const int stop = back ? PreviousCardStop(column) : NextCardStop(column);
  // Past column 72 there is no field to go to: the key does nothing rather than push text on.
  if (stop < 0) return true;
  QString text = this->text(line);
  while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
  const int length = static_cast<int>(text.size());
  if (stop > length && !isReadOnly()) {
    // A short line is filled with blanks up to the field, as a card would be.
    insertAt(QString(stop - length, QLatin1Char(' ')), line, length);
  }
  setCursorPosition(line, std::min(stop, isReadOnly() ? length : stop));
  return true;
}

bool SourceEditor::event(QEvent* event) {
  // Tab is the card's, not the focus chain's.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && MoveToCardField(*key)) {
      event->accept();
      return true;
    }
  }
  // A menu's shortcut for a key the source window has a command for goes to the window.
  if (event->type() == QEvent::ShortcutOverride && ModelTakesKey(*static_cast<QKeyEvent*>(event), false)) {
    event->accept();
    return true;
  }
  return QsciScintilla::event(event);
}

void SourceEditor::keyPressEvent(QKeyEvent* event) {
  if (ModelTakesKey(*event, true)) {
    event->accept();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void SourceEditor::contextMenuEvent(QContextMenuEvent* event) {
  if (!m_view) return;
  struct Item {
    const char* text;
    UINT id;
  };
  static const Item items[] = {{"&Undo", ID_EDIT_UNDO}, {"&Redo", ID_EDIT_REDO},       {nullptr, 0},
                               {"Cu&t", ID_EDIT_CUT},   {"&Copy", ID_EDIT_COPY},       {"&Paste", ID_EDIT_PASTE},
                               {"Select &All", ID_EDIT_SELECT_ALL}, {nullptr, 0},      {"&Find...", ID_EDIT_FIND},
                               {"R&eplace...", ID_EDIT_REPLACE},    {"&Go to Line...", ID_HOST_EDIT_GOTO}};
  QMenu menu(this);
  for (const Item& item : items) {
    if (!item.text) {
      menu.addSeparator();
      continue;
    }
    // Enabled as the view's update rule says.
    CCmdUI ui;
    ui.m_nID = item.id;
    ui.DoUpdate(m_view, true);
    bool enabled = ui.m_bEnabled;
    QAction* action = menu.addAction(QString::fromLatin1(item.text));
    action->setEnabled(enabled);
    UINT id = item.id;
    connect(action, &QAction::triggered, this, [this, id] { Command(id); });
  }
  if (!m_outline.empty()) {
    menu.addSeparator();
    QMenu* outline = menu.addMenu(QStringLiteral("&Outline"));
    for (const auto& symbol : m_outline) {
      QAction* action = outline->addAction(QString(symbol.depth * 3, QLatin1Char(' ')) + symbol.name);
      action->setToolTip(symbol.detail);
      int line = symbol.line;
      connect(action, &QAction::triggered, this, [this, line] {
        setCursorPosition(line, 0);
        ensureLineVisible(line);
      });
    }
  }
  menu.exec(event->globalPos());
}
