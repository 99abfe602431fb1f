// BrowserSteps.cpp - script steps for the tree and the report list of the active document
// window, the help keys, and their transcript lines.
// SPDX-License-Identifier: Apache-2.0
#include "BrowserSteps.h"

#include <cstdlib>

#include "ScriptRunner.h"
#include "afx_ctrl_tree.h"
#include "afx_frame.h"
#include "ide_listctrl.h"

namespace {

CMDIChildWnd* DocumentWindow(ScriptRunner& r) {
  CMDIChildWnd* child = r.App().MainFrame() ? r.App().MainFrame()->MDIGetActive() : nullptr;
  if (!child) r.Fail(2, "no document window is open");
  return child;
}

CTreeCtrl* Tree(ScriptRunner& r) {
  CTreeCtrl* tree = AfxFindChild<CTreeCtrl>(DocumentWindow(r));
  if (!tree) r.Fail(2, "the document window has no tree");
  return tree;
}

CListCtrl* List(ScriptRunner& r) {
  // A modal window's list first (a dialog's, or the one on the page a sheet shows).
  if (CWnd* modal = r.ModalWindow())
    if (CListCtrl* list = AfxFindChild<CListCtrl>(modal, true)) return list;
  CListCtrl* list = AfxFindChild<CListCtrl>(DocumentWindow(r));
  if (!list) r.Fail(2, "the document window has no list");
  return list;
}

int Number(ScriptRunner& r, const std::string& word, const char* what) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || !end || *end || v < 0) r.Fail(2, std::string(what) + " must be a number from 0: '" + word + "'");
  return static_cast<int>(v);
}

int Row(ScriptRunner& r, CListCtrl* list, const std::string& word) {
  int row = Number(r, word, "ROW");
  if (row >= list->GetItemCount())
    r.Fail(2, "the list has no row " + word + " (" + std::to_string(list->GetItemCount()) + " rows)");
  return row;
}

HTREEITEM FindItem(CTreeCtrl* tree, HTREEITEM parent, const std::string& text) {
  for (HTREEITEM item = tree->GetChildItem(parent); item; item = tree->GetNextSiblingItem(item)) {
    if (StripAccessKeys(tree->GetItemText(item)).str() == text) return item;
    if (HTREEITEM inner = FindItem(tree, item, text)) return inner;
  }
  return nullptr;
}

std::string Join(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

CView* ViewOf(CWnd* control) {
  for (CWnd* w = control; w; w = w->GetParent())
    if (auto* v = dynamic_cast<CView*>(w)) return v;
  return nullptr;
}

void TreeSelect(ScriptRunner& r, const std::vector<std::string>& w) {
  CTreeCtrl* tree = Tree(r);
  std::string text = Join(w, 2);
  HTREEITEM item = FindItem(tree, TVI_ROOT, text);
  if (!item) r.Fail(2, "the tree has no item '" + text + "'");
  tree->UserClick(item);
}

void TreeRightClick(ScriptRunner& r, const std::vector<std::string>& w) {
  CTreeCtrl* tree = Tree(r);
  std::string text = Join(w, 2);
  HTREEITEM item = FindItem(tree, TVI_ROOT, text);
  if (!item) r.Fail(2, "the tree has no item '" + text + "'");
  CRect rect;
  if (!tree->GetItemRect(item, &rect, true)) r.Fail(2, "the tree item '" + text + "' is not shown");
  tree->UserRightClick(CPoint(rect.left + 2, rect.top + rect.Height() / 2));
}

void TreeRightClickEmpty(ScriptRunner& r, const std::vector<std::string>&) {
  CTreeCtrl* tree = Tree(r);
  int rows = static_cast<int>(tree->VisibleItems().size());
  tree->UserRightClick(CPoint(4, rows * CTreeCtrl::s_itemHeight + CTreeCtrl::s_itemHeight / 2));
}

void ListSelect(ScriptRunner& r, const std::vector<std::string>& w) {
  CListCtrl* list = List(r);
  std::vector<int> rows;
  for (std::size_t i = 2; i < w.size(); ++i) rows.push_back(Row(r, list, w[i]));
  list->UserSelect(rows);
}

void ListFocus(ScriptRunner& r, const std::vector<std::string>& w) {
  CListCtrl* list = List(r);
  list->UserFocus(Row(r, list, w[2]));
}

void ListDoubleClick(ScriptRunner& r, const std::vector<std::string>& w) {
  CListCtrl* list = List(r);
  list->UserClick(Row(r, list, w[2]), CListCtrl::Click::Double);
}

void ListRightClick(ScriptRunner& r, const std::vector<std::string>& w) {
  CListCtrl* list = List(r);
  list->UserClick(Row(r, list, w[2]), CListCtrl::Click::Right);
}

void ListRightClickEmpty(ScriptRunner& r, const std::vector<std::string>&) {
  List(r)->UserClick(-1, CListCtrl::Click::Right);
}

void ListColumnClick(ScriptRunner& r, const std::vector<std::string>& w) {
  CListCtrl* list = List(r);
  int column = Number(r, w[2], "COL");
  if (column >= list->GetColumnCount()) r.Fail(2, "the list has no column " + w[2]);
  list->UserColumnClick(column);
}

void Activate(ScriptRunner& r, const std::vector<std::string>& w) {
  CWnd* control = w[1] == "tree" ? static_cast<CWnd*>(Tree(r)) : static_cast<CWnd*>(List(r));
  CView* view = ViewOf(control);
  CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
  if (!frame) r.Fail(2, "the " + w[1] + " is not in a view");
  frame->SetActiveView(view);
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

void ShowList(ScriptRunner& r) {
  CListCtrl* list = List(r);
  if (!list->IsWindowVisible()) {
    std::string text = "list: hidden";
    if (CView* view = ViewOf(list->GetParent())) {
      CDC dc;
      view->Paint(&dc);
      for (const CDC::TextOp& op : dc.TextOps()) text += "\ntext: " + Escape(op.text.str());
    }
    r.Out().Line(text);
    return;
  }
  std::vector<int> order = list->GetColumnOrder();
  std::string text = "list: " + std::to_string(list->GetColumnCount()) + " columns, " +
                     std::to_string(list->GetItemCount()) + " rows";
  if (auto* ide = dynamic_cast<CIdeListCtrl*>(list); ide && ide->GetSortColumn() >= 0)
    text += ", sorted by column " + std::to_string(ide->GetSortColumn()) +
            (ide->IsSortAscending() ? " ascending" : " descending");
  if (list->IsFilterActive())
    text += ", filter \"" + list->GetFilterText().str() + "\" shows " + std::to_string(list->GetVisibleCount());
  text += "\ncolumns:";
  for (std::size_t i = 0; i < order.size(); ++i) {
    int c = order[i];
    text += (i ? " | " : " ") + list->GetColumnTitle(c).str() + " " + std::to_string(list->GetColumnWidth(c));
    int format = list->GetColumnFormat(c);
    if (format == LVCFMT_RIGHT) text += " right";
    if (format == LVCFMT_CENTER) text += " center";
  }
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (list->GetVisiblePosition(row) < 0) continue;  // hidden by the filter
    text += "\nrow " + std::to_string(row) + ":";
    for (std::size_t i = 0; i < order.size(); ++i) text += (i ? " | " : " ") + list->GetItemText(row, order[i]).str();
    UINT state = list->GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED);
    if (state == (LVIS_SELECTED | LVIS_FOCUSED)) text += "   [selected, focused]";
    else if (state == LVIS_SELECTED) text += "   [selected]";
    else if (state == LVIS_FOCUSED) text += "   [focused]";
  }
  r.Out().Line(text);
}

void ShowItems(CTreeCtrl* tree, HTREEITEM parent, int depth, std::string* text) {
  for (HTREEITEM item = tree->GetChildItem(parent); item; item = tree->GetNextSiblingItem(item)) {
    int image = 0, selected = 0;
    tree->GetItemImage(item, image, selected);
    *text += "\n" + std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree->GetItemText(item).str() + " [" +
             std::to_string(image) + "/" + std::to_string(selected) + "]";
    UINT state = tree->GetItemState(item);
    if (tree->ItemHasChildren(item)) text->append(state & TVIS_EXPANDED ? " expanded" : " collapsed");
    if (state & TVIS_SELECTED) text->append(" selected");
    ShowItems(tree, item, depth + 1, text);
  }
}

void ShowTree(ScriptRunner& r) {
  CTreeCtrl* tree = Tree(r);
  std::string text = tree->GetCount() ? "tree:" : "tree: empty";
  ShowItems(tree, TVI_ROOT, 1, &text);
  r.Out().Line(text);
}

// F1 asks the focused window and its parents; Shift+F1 asks them for a help context.
void HelpKey(ScriptRunner& r, bool contextHelp) {
  CWnd* from = CWnd::GetFocus();
  if (!from) from = r.App().MainFrame();
  LRESULT answer = 0;
  CWnd* answered = AfxQueryHelp(from, contextHelp ? WM_HELPHITTEST : WM_COMMANDHELP, &answer);
  if (contextHelp) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lX", static_cast<unsigned long>(answer));
    r.Out().Line(answered ? std::string("help: context ") + buf : std::string("help: context none"));
  } else if (answered) {
    r.Out().Line("help: F1 answered by " + answered->GetKind().str() + " " + std::to_string(answered->GetDlgCtrlID()));
  } else {
    r.Out().Line("help: F1 not answered: host help");
  }
}

}  // namespace

const ScriptStepTable& BrowserSteps() {
  using W = const std::vector<std::string>&;
  static const ScriptStepTable steps = {
      {"tree", "select", 2, -1, "tree select TEXT", kStepPlugins, &TreeSelect},
      {"tree", "rightclick", 2, -1, "tree rightclick TEXT", kStepPlugins, &TreeRightClick},
      {"tree", "rightclick-empty", 1, 1, "tree rightclick-empty", kStepPlugins, &TreeRightClickEmpty},
      {"list", "select", 1, -1, "list select ROW ...", kStepPlugins, &ListSelect},
      {"list", "focus", 2, 2, "list focus ROW", kStepPlugins, &ListFocus},
      {"list", "doubleclick", 2, 2, "list doubleclick ROW", kStepPlugins, &ListDoubleClick},
      {"list", "rightclick", 2, 2, "list rightclick ROW", kStepPlugins, &ListRightClick},
      {"list", "rightclick-empty", 1, 1, "list rightclick-empty", kStepPlugins, &ListRightClickEmpty},
      {"list", "columnclick", 2, 2, "list columnclick COL", kStepPlugins, &ListColumnClick},
      {"activate", "tree", 1, 1, "activate tree|list", kStepPlugins, &Activate},
      {"activate", "list", 1, 1, "activate tree|list", kStepPlugins, &Activate},
      {"refresh", nullptr, 0, 0, "refresh", kStepPlugins, [](ScriptRunner&, W) { CIdeListCtrl::RefreshAllLists(); }},
      {"show", "list", 1, 1, "show list", kStepPlugins, [](ScriptRunner& r, W) { ShowList(r); }},
      {"show", "tree", 1, 1, "show tree", kStepPlugins, [](ScriptRunner& r, W) { ShowTree(r); }},
      // Help over the main window; over a modal window the dialog steps answer.
      {"key", "F1", 1, 1, "key F1", kStepNoModal | kStepPlugins, [](ScriptRunner& r, W) { HelpKey(r, false); }},
      {"key", "SHIFT+F1", 1, 1, "key SHIFT+F1", kStepNoModal | kStepPlugins, [](ScriptRunner& r, W) { HelpKey(r, true); }},
  };
  return steps;
}
