// SourceEditor.h - the source window's editor: QScintilla over the model's source view, with
// a fixed font, line numbers, rulers at columns 16, 72 and 80, the card colours, the Problems
// list's marks in the margin, and the text, caret and first line kept in step with the model.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <Qsci/qsciscintilla.h>

#include <vector>

#include "LanguageClient.h"

class CardLexer;
class FindBar;
class MfsPreview;
class QKeyEvent;
class QFileSystemWatcher;
class QTimer;
class SourceView;

class SourceEditor : public QsciScintilla {
 public:
  SourceEditor(SourceView* view, QWidget* parent);
  ~SourceEditor() override;

  // The view is going away: the widget (deleted later) no longer talks to it.
  void Detach();
  SourceView* View() const { return m_view; }
  // The find bar below the text (Ctrl+F, Ctrl+H), shown or not.
  FindBar* Finder() const { return m_findBar; }
  // Beside an MFS source: its screen, following the text a moment after the last change.
  MfsPreview* Preview() const { return m_preview; }

  // The model changed: bring the widget's text, selection, marks or read-only state in step.
  void SyncText();
  void SyncSelection();
  void SyncMarks();
  void SyncReadOnly();
  // Card colours and rulers for a source, plain text for a report.
  void SyncLook();

  // Marker numbers in the symbol margin.
  static constexpr int kErrorMarker = 0;
  static constexpr int kWarningMarker = 1;
  // The indicator under an operand imsls finds fault with.
  static constexpr int kServerIndicator = 8;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* object, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Modified(int position, int type, const char* text, int length);
  void UiUpdated();
  // The model's keys (its source window's accelerators) for a key event; 0 for none.
  bool ModelTakesKey(const QKeyEvent& event, bool send);
  void Command(unsigned id);
  // Tab and Shift+Tab in a card source: to the next or previous card field; false for any
  // other key (and in a report).
  bool MoveToCardField(const QKeyEvent& event);
  // Watches the source's file (and its directory, which sees a replace) for changes made
  // outside; the document decides what they mean.
  void SyncWatch();
  void CheckDisk();
  // The find bar takes its height from the bottom of the text area while it shows, the MFS
  // preview its width from the right.
  void PlaceBesideText();
  void StartPreview();
  void UpdatePreview();
  // The preview shows the format of the statement the caret is in.
  void FollowCaret();
  // A source's text goes to imsls as it is typed (a moment after the last key); its findings
  // join the Problems list's marks, and its hover shows where the pointer rests.
  void StartLanguageClient();
  void TextChanged();

  SourceView* m_view;
  CardLexer* m_lexer = nullptr;
  int m_syncing = 0;  // changes the widget makes to follow the model are not sent back
  unsigned long m_revision = 0;
  QFileSystemWatcher* m_watcher = nullptr;
  FindBar* m_findBar = nullptr;
  QString m_watched;
  LanguageClient* m_language = nullptr;
  QTimer* m_changeTimer = nullptr;
  MfsPreview* m_preview = nullptr;
  QTimer* m_previewTimer = nullptr;
  std::vector<LanguageClient::Diagnostic> m_serverFindings;
  bool m_marksShown = true;  // the widget may hold marks from the last SyncMarks
  std::vector<LanguageClient::Symbol> m_outline;  // the context menu's Outline
};
