// SourceView.h - the view of a source document: caret and selection, the first line shown,
// the lines the Problems list marks, the keys and the edit commands (undo, redo, clipboard,
// find and replace, go to line).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SourceDocument.h"
#include "afx_frame.h"

enum : UINT {
  ID_HOST_EDIT_GOTO = 0x8010,
};

// A line the Problems list names, 0-based.
struct LineMark {
  int line = 0;
  bool error = true;  // else a warning
  std::string message;
};

class SourceView : public CView {
 public:
  SourceView();
  ~SourceView() override;

  SourceDocument* GetSourceDocument() const { return dynamic_cast<SourceDocument*>(GetDocument()); }

  // Caret and selection as byte offsets into the text; the selection runs from the anchor to
  // the caret. `scroll`: the first line shown moves so that the caret is in sight.
  std::size_t Caret() const { return m_caret; }
  std::size_t Anchor() const { return m_anchor; }
  void SetSelection(std::size_t anchor, std::size_t caret, bool scroll = true);
  bool HasSelection() const { return m_caret != m_anchor; }
  std::string SelectedText() const;
  int CaretLine() const;
  int CaretColumn() const;
  // Puts the caret at the start of `line` (1-based, as people count) and shows it.
  void GoToLine(int line);

  // The lines in sight: the first one and how many fit (from the window's height).
  int FirstLine() const { return m_firstLine; }
  void SetFirstLine(int line);
  int PageLines() const;

  // Typing: the selection is replaced by `text`.
  void TypeText(const std::string& text);
  // The next match of the find text after the selection (or before it); selects it.
  bool FindNext(const std::string& what, const FindOptions& options);
  // Replaces the selection when it is a match, then finds the next one.
  bool ReplaceNext(const std::string& what, const std::string& with, const FindOptions& options);
  int ReplaceAll(const std::string& what, const std::string& with, const FindOptions& options);
  // A front end that finds in a bar of its own beside the text (the desktop) takes Find and
  // Replace; `show(replace)` returns false to leave them to the dialog. Null: the dialog.
  void SetFindUi(std::function<bool(bool replace)> show) { m_findUi = std::move(show); }

  // The Problems list's lines of this source.
  const std::vector<LineMark>& Marks() const { return m_marks; }
  void SetMarks(std::vector<LineMark> marks);
  // Where every view gets its marks from (the host's Problems list), by file path.
  static void SetMarkSource(std::function<std::vector<LineMark>(const std::string& path)> source);
  static void RefreshAllMarks();

  // The text the last find looked for (F3 looks again), shared by every source window.
  static std::string s_findText;
  static std::string s_replaceText;
  static FindOptions s_findOptions;

  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  CString DescribeState() const override;

  LRESULT OnKeyDownMessage(WPARAM key, LPARAM flags);
  void OnEditUndo();
  void OnEditRedo();
  void OnEditCut();
  void OnEditCopy();
  void OnEditPaste();
  void OnEditSelectAll();
  void OnEditFind();
  void OnEditReplace();
  void OnEditRepeat();
  void OnEditGoTo();
  void OnUpdateEditUndo(CCmdUI* ui);
  void OnUpdateEditRedo(CCmdUI* ui);
  void OnUpdateNeedsSelection(CCmdUI* ui);
  void OnUpdateEditCut(CCmdUI* ui);
  void OnUpdateEditPaste(CCmdUI* ui);
  void OnUpdateAlways(CCmdUI* ui);
  void OnUpdateEditReplace(CCmdUI* ui);
  void OnUpdateEditRepeat(CCmdUI* ui);

  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classSourceView;
  const CRuntimeClass* GetRuntimeClass() const override;

 private:
  void MoveCaret(std::size_t to, bool extend);
  void ScrollToCaret();
  void ClampToText();
  void SelectionChanged();

  std::size_t m_caret = 0;
  std::size_t m_anchor = 0;
  int m_firstLine = 0;
  int m_wantedColumn = -1;  // the column up and down keep, past shorter lines
  std::vector<LineMark> m_marks;
  std::function<bool(bool replace)> m_findUi;
};
