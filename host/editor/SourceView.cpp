// SourceView.cpp - caret, keys and edit commands of a source window.
// SPDX-License-Identifier: Apache-2.0
#include "SourceView.h"

#include <algorithm>

#include "Clipboard.h"
#include "FindReplaceDialog.h"
#include "GoToLineDialog.h"
#include "ide_app.h"

const CRuntimeClass SourceView::classSourceView = MakeRuntimeClass<SourceView>("SourceView", &CView::classCView, true);
const CRuntimeClass* SourceView::GetRuntimeClass() const { return &classSourceView; }

std::string SourceView::s_findText;
std::string SourceView::s_replaceText;
FindOptions SourceView::s_findOptions;

namespace {
std::vector<SourceView*>& Views() {
  static std::vector<SourceView*> views;
  return views;
}
std::function<std::vector<LineMark>(const std::string&)>& MarkSource() {
  static std::function<std::vector<LineMark>(const std::string&)> source;
  return source;
}
constexpr LPARAM kShift = 1;
constexpr LPARAM kControl = 2;
}  // namespace

const MessageMap* SourceView::GetMessageMap() const {
  static const MessageMap map(CView::ClassMessageMap(), {
      Message(WM_KEYDOWN, &SourceView::OnKeyDownMessage),
      Command(ID_EDIT_UNDO, &SourceView::OnEditUndo),
      UpdateCommand(ID_EDIT_UNDO, &SourceView::OnUpdateEditUndo),
      Command(ID_EDIT_REDO, &SourceView::OnEditRedo),
      UpdateCommand(ID_EDIT_REDO, &SourceView::OnUpdateEditRedo),
      Command(ID_EDIT_CUT, &SourceView::OnEditCut),
      UpdateCommand(ID_EDIT_CUT, &SourceView::OnUpdateEditCut),
      Command(ID_EDIT_COPY, &SourceView::OnEditCopy),
      UpdateCommand(ID_EDIT_COPY, &SourceView::OnUpdateNeedsSelection),
      Command(ID_EDIT_PASTE, &SourceView::OnEditPaste),
      UpdateCommand(ID_EDIT_PASTE, &SourceView::OnUpdateEditPaste),
      Command(ID_EDIT_SELECT_ALL, &SourceView::OnEditSelectAll),
      UpdateCommand(ID_EDIT_SELECT_ALL, &SourceView::OnUpdateAlways),
      Command(ID_EDIT_FIND, &SourceView::OnEditFind),
      UpdateCommand(ID_EDIT_FIND, &SourceView::OnUpdateAlways),
      Command(ID_EDIT_REPLACE, &SourceView::OnEditReplace),
      UpdateCommand(ID_EDIT_REPLACE, &SourceView::OnUpdateEditReplace),
      Command(ID_EDIT_REPEAT, &SourceView::OnEditRepeat),
      UpdateCommand(ID_EDIT_REPEAT, &SourceView::OnUpdateEditRepeat),
      Command(ID_HOST_EDIT_GOTO, &SourceView::OnEditGoTo),
      UpdateCommand(ID_HOST_EDIT_GOTO, &SourceView::OnUpdateAlways),
  });
  return &map;
}

SourceView::SourceView() { Views().push_back(this); }

SourceView::~SourceView() {
  auto& views = Views();
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

void SourceView::SetMarkSource(std::function<std::vector<LineMark>(const std::string& path)> source) {
  MarkSource() = std::move(source);
}

void SourceView::RefreshAllMarks() {
  for (SourceView* view : std::vector<SourceView*>(Views())) {
    SourceDocument* doc = view->GetSourceDocument();
    view->SetMarks(doc && MarkSource() && !doc->IsUntitled() ? MarkSource()(doc->GetPathName().str())
                                                            : std::vector<LineMark>{});
  }
}

void SourceView::SetMarks(std::vector<LineMark> marks) {
  m_marks = std::move(marks);
  AfxNotifyWindowChanged(this, WindowChange::Style);
}

void SourceView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  SourceDocument* doc = GetSourceDocument();
  if (doc && MarkSource() && !doc->IsUntitled()) SetMarks(MarkSource()(doc->GetPathName().str()));
}

void SourceView::OnUpdate(CView*, LPARAM, CObject*) {
  ClampToText();
  AfxNotifyWindowChanged(this, WindowChange::Content);
}

void SourceView::ClampToText() {
  SourceDocument* doc = GetSourceDocument();
  std::size_t size = doc ? doc->Text().Size() : 0;
  m_caret = std::min(m_caret, size);
  m_anchor = std::min(m_anchor, size);
  int lines = doc ? doc->Text().LineCount() : 1;
  m_firstLine = std::clamp(m_firstLine, 0, std::max(lines - 1, 0));
}

int SourceView::PageLines() const {
  CRect client;
  GetClientRect(&client);
  return std::max(1, client.Height() / std::max(CDC::s_lineHeight, 1));
}

void SourceView::SetFirstLine(int line) {
  SourceDocument* doc = GetSourceDocument();
  int lines = doc ? doc->Text().LineCount() : 1;
  int first = std::clamp(line, 0, std::max(lines - 1, 0));
  if (first == m_firstLine) return;
  m_firstLine = first;
  SelectionChanged();
}

void SourceView::ScrollToCaret() {
  int line = CaretLine();
  if (line < m_firstLine) m_firstLine = line;
  else if (line >= m_firstLine + PageLines()) m_firstLine = line - PageLines() + 1;
}

void SourceView::SelectionChanged() { AfxNotifyWindowChanged(this, WindowChange::Selection); }

void SourceView::SetSelection(std::size_t anchor, std::size_t caret, bool scroll) {
  m_anchor = anchor;
  m_caret = caret;
  ClampToText();
  if (scroll) ScrollToCaret();
  m_wantedColumn = -1;
  SelectionChanged();
}

std::string SourceView::SelectedText() const {
  SourceDocument* doc = GetSourceDocument();
  if (!doc || !HasSelection()) return {};
  std::size_t from = std::min(m_anchor, m_caret), to = std::max(m_anchor, m_caret);
  return doc->Text().Text().substr(from, to - from);
}

int SourceView::CaretLine() const {
  SourceDocument* doc = GetSourceDocument();
  return doc ? doc->Text().LineOf(m_caret) : 0;
}

int SourceView::CaretColumn() const {
  SourceDocument* doc = GetSourceDocument();
  return doc ? doc->Text().ColumnOf(m_caret) : 0;
}

void SourceView::GoToLine(int line) {
  SourceDocument* doc = GetSourceDocument();
  if (!doc) return;
  std::size_t at = doc->Text().LineStart(line - 1);
  SetSelection(at, at, false);
  // The line comes to the top third of the window, with the lines before it in sight.
  int target = std::clamp(line - 1, 0, doc->Text().LineCount() - 1);
  if (target < m_firstLine || target >= m_firstLine + PageLines()) m_firstLine = std::max(0, target - PageLines() / 3);
  SelectionChanged();
}

void SourceView::TypeText(const std::string& text) {
  SourceDocument* doc = GetSourceDocument();
  if (!doc || doc->IsReadOnly()) return;
  std::size_t from = std::min(m_anchor, m_caret), to = std::max(m_anchor, m_caret);
  if (!doc->Edit(from, to - from, text)) return;
  SetSelection(from + text.size(), from + text.size());
}

void SourceView::MoveCaret(std::size_t to, bool extend) {
  m_caret = to;
  if (!extend) m_anchor = to;
  ClampToText();
  ScrollToCaret();
  SelectionChanged();
}

LRESULT SourceView::OnKeyDownMessage(WPARAM key, LPARAM flags) {
  SourceDocument* doc = GetSourceDocument();
  if (!doc) return 0;
  const SourceText& text = doc->Text();
  bool shift = (flags & kShift) != 0;
  bool control = (flags & kControl) != 0;
  int line = CaretLine();
  int column = m_wantedColumn >= 0 ? m_wantedColumn : CaretColumn();
  auto toLine = [&](int target) {
    target = std::clamp(target, 0, text.LineCount() - 1);
    int keep = column;
    MoveCaret(text.OffsetOf(target, keep), shift);
    m_wantedColumn = keep;
  };
  switch (key) {
    case VK_PRIOR:
      m_firstLine = std::max(0, m_firstLine - PageLines());
      toLine(line - PageLines());
      return 0;
    case VK_NEXT:
      m_firstLine = std::clamp(m_firstLine + PageLines(), 0, std::max(text.LineCount() - PageLines(), 0));
      toLine(line + PageLines());
      return 0;
    case VK_UP: toLine(line - 1); return 0;
    case VK_DOWN: toLine(line + 1); return 0;
    case VK_HOME: MoveCaret(control ? 0 : text.LineStart(line), shift); return 0;
    case VK_END:
      MoveCaret(control ? text.Size() : text.LineStart(line) + text.Line(line).size(), shift);
      return 0;
    case VK_LEFT: MoveCaret(m_caret > 0 ? m_caret - 1 : 0, shift); return 0;
    case VK_RIGHT: MoveCaret(std::min(m_caret + 1, text.Size()), shift); return 0;
    case VK_RETURN: TypeText("\n"); return 0;
    case VK_BACK:
      if (HasSelection()) TypeText({});
      else if (m_caret > 0 && doc->Edit(m_caret - 1, 1, {})) SetSelection(m_caret - 1, m_caret - 1);
      return 0;
    case VK_DELETE:
      if (HasSelection()) TypeText({});
      else if (m_caret < text.Size()) doc->Edit(m_caret, 1, {});
      return 0;
    default: break;
  }
  if (control) {
    switch (key) {
      case 'A': OnEditSelectAll(); return 0;
      case 'C': OnEditCopy(); return 0;
      case 'X': OnEditCut(); return 0;
      case 'V': OnEditPaste(); return 0;
      default: break;
    }
  }
  return 0;
}

bool SourceView::FindNext(const std::string& what, const FindOptions& options) {
  SourceDocument* doc = GetSourceDocument();
  if (!doc || what.empty()) return false;
  std::size_t from = options.backwards ? std::min(m_anchor, m_caret) : std::max(m_anchor, m_caret);
  auto hit = doc->Text().Find(what, from, options);
  if (!hit) return false;
  SetSelection(*hit, *hit + what.size());
  return true;
}

bool SourceView::ReplaceNext(const std::string& what, const std::string& with, const FindOptions& options) {
  SourceDocument* doc = GetSourceDocument();
  if (!doc || doc->IsReadOnly() || what.empty()) return false;
  std::size_t from = std::min(m_anchor, m_caret), to = std::max(m_anchor, m_caret);
  if (doc->Text().MatchesAt(what, from, to - from, options)) {
    doc->Edit(from, to - from, with, true);
    doc->Text().CloseStep();
    SetSelection(from + with.size(), from + with.size());
  }
  return FindNext(what, options);
}

int SourceView::ReplaceAll(const std::string& what, const std::string& with, const FindOptions& options) {
  SourceDocument* doc = GetSourceDocument();
  if (!doc) return 0;
  int n = doc->ReplaceAll(what, with, options);
  SetSelection(m_caret, m_caret);
  return n;
}

void SourceView::OnEditUndo() {
  SourceDocument* doc = GetSourceDocument();
  if (auto caret = doc ? doc->Undo() : std::nullopt) SetSelection(*caret, *caret);
}

void SourceView::OnEditRedo() {
  SourceDocument* doc = GetSourceDocument();
  if (auto caret = doc ? doc->Redo() : std::nullopt) SetSelection(*caret, *caret);
}

void SourceView::OnEditCut() {
  SourceDocument* doc = GetSourceDocument();
  if (!doc || doc->IsReadOnly() || !HasSelection()) return;
  SetClipboardText(SelectedText());
  TypeText({});
}

void SourceView::OnEditCopy() {
  if (HasSelection()) SetClipboardText(SelectedText());
}

void SourceView::OnEditPaste() {
  std::string text = ClipboardText();
  // The clipboard of other programs may hold CR LF line ends.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  if (text.empty()) return;
  SourceDocument* doc = GetSourceDocument();
  if (doc) doc->Text().CloseStep();
  TypeText(text);
  if (doc) doc->Text().CloseStep();
}

void SourceView::OnEditSelectAll() {
  SourceDocument* doc = GetSourceDocument();
  if (doc) SetSelection(0, doc->Text().Size(), false);
}

void SourceView::OnEditFind() {
  if (HasSelection() && SelectedText().find('\n') == std::string::npos) s_findText = SelectedText();
  if (m_findUi && m_findUi(false)) return;
  FindReplaceDialog dialog(this, false);
  dialog.DoModal();
  SetFocus();  // back to the text, as it was before the dialog
}

void SourceView::OnEditReplace() {
  if (HasSelection() && SelectedText().find('\n') == std::string::npos) s_findText = SelectedText();
  if (m_findUi && m_findUi(true)) return;
  FindReplaceDialog dialog(this, true);
  dialog.DoModal();
  SetFocus();
}

void SourceView::OnEditRepeat() {
  if (!FindNext(s_findText, s_findOptions))
    AppMessageBox(("Cannot find \"" + s_findText + "\".").c_str(), MB_OK | MB_ICONINFORMATION, 0);
}

void SourceView::OnEditGoTo() {
  SourceDocument* doc = GetSourceDocument();
  if (!doc) return;
  GoToLineDialog dialog(CaretLine() + 1, doc->Text().LineCount());
  if (dialog.DoModal() == IDOK) GoToLine(dialog.Line());
  SetFocus();
}

void SourceView::OnUpdateEditUndo(CCmdUI* ui) {
  SourceDocument* doc = GetSourceDocument();
  ui->Enable(doc && !doc->IsReadOnly() && doc->Text().CanUndo());
}

void SourceView::OnUpdateEditRedo(CCmdUI* ui) {
  SourceDocument* doc = GetSourceDocument();
  ui->Enable(doc && !doc->IsReadOnly() && doc->Text().CanRedo());
}

void SourceView::OnUpdateNeedsSelection(CCmdUI* ui) { ui->Enable(HasSelection()); }

void SourceView::OnUpdateEditCut(CCmdUI* ui) {
  SourceDocument* doc = GetSourceDocument();
  ui->Enable(doc && !doc->IsReadOnly() && HasSelection());
}

void SourceView::OnUpdateEditPaste(CCmdUI* ui) {
  SourceDocument* doc = GetSourceDocument();
  ui->Enable(doc && !doc->IsReadOnly());
}

void SourceView::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

void SourceView::OnUpdateEditReplace(CCmdUI* ui) {
  SourceDocument* doc = GetSourceDocument();
  ui->Enable(doc && !doc->IsReadOnly());
}

void SourceView::OnUpdateEditRepeat(CCmdUI* ui) { ui->Enable(!s_findText.empty()); }

void SourceView::OnDraw(CDC* dc) {
  SourceDocument* doc = GetSourceDocument();
  if (!doc) return;
  const SourceText& text = doc->Text();
  int top = 0;
  int last = std::min(text.LineCount(), m_firstLine + PageLines() + 1);
  for (int line = m_firstLine; line < last; ++line) {
    char number[16];
    std::snprintf(number, sizeof number, "%5d  ", line + 1);
    std::string shown = number + std::string(text.Line(line));
    CRect rect(0, top, static_cast<int>(shown.size()) * CDC::s_charWidth, top + CDC::s_lineHeight);
    dc->DrawText(CString(shown), &rect, DT_NOPREFIX);
    top += CDC::s_lineHeight;
  }
}

CString SourceView::DescribeState() const {
  SourceDocument* doc = GetSourceDocument();
  if (!doc) return {};
  std::string s = "lines=" + std::to_string(doc->Text().LineCount()) + " caret=" + std::to_string(CaretLine() + 1) +
                  ":" + std::to_string(CaretColumn() + 1) + " first=" + std::to_string(m_firstLine + 1);
  if (HasSelection()) s += " selected=" + std::to_string(SelectedText().size());
  if (doc->IsModified()) s += " modified";
  if (doc->IsReadOnly()) s += " read-only";
  if (!m_marks.empty()) s += " marks=" + std::to_string(m_marks.size());
  return CString(s);
}
