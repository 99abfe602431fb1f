// EditorSteps.cpp - the source window in scripts:
//   editor type TEXT            types TEXT at the caret (over the selection); a read-only
//                               source takes nothing
//   editor goto LINE [COLUMN]   puts the caret there, as a click does (1-based)
//   editor line N TEXT          selects line N and types TEXT over it
//   key CTRL+S, key SHIFT+CTRL+END, ...   keys with Ctrl or Alt
//   show editor                 editor: NAME lines=N caret=L:C first=F [selected=N] [modified]
//                               [read-only] [marks=N], then one "mark:" line per marked line
//   show source [FROM [TO]]     the lines FROM..TO (1-based) as "N: text"
#include "EditorSteps.h"

#include <cstdlib>

#include "ScriptRunner.h"
#include "SourceView.h"
#include "afx_resource.h"

namespace {
SourceView* ActiveSourceView(ScriptRunner& r) {
  CMDIChildWnd* child = r.App().MainFrame() ? r.App().MainFrame()->MDIGetActive() : nullptr;
  auto* view = child ? dynamic_cast<SourceView*>(child->GetActiveView()) : nullptr;
  if (!view || !view->GetSourceDocument()) r.Fail(2, "no source window is active");
  return view;
}

int Positive(ScriptRunner& r, const std::string& word, const char* what) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || !end || *end || v < 1) r.Fail(2, std::string(what) + " must be a number from 1: '" + word + "'");
  return static_cast<int>(v);
}

bool KeyStep(ScriptRunner& r, const std::vector<std::string>& w) {
  if (w.size() != 2 || (w[1].find("CTRL+") == std::string::npos && w[1].find("ALT+") == std::string::npos))
    return false;
  std::string key = w[1];
  LPARAM flags = 0;
  for (;;) {
    if (key.rfind("SHIFT+", 0) == 0) flags |= 1, key = key.substr(6);
    else if (key.rfind("CTRL+", 0) == 0) flags |= 2, key = key.substr(5);
    else if (key.rfind("ALT+", 0) == 0) flags |= 4, key = key.substr(4);
    else break;
  }
  UINT vk = VirtualKeyFromName(key);
  if (!vk) r.Fail(2, "unknown key '" + w[1] + "'");
  CWnd* target = CWnd::GetFocus();
  if (!target) target = r.ModalWindow();
  if (!target) target = r.App().MainFrame();
  for (CWnd* at = target; at; at = at->GetParent())
    if (at->PreTranslateMessage(WM_KEYDOWN, vk, flags)) return true;
  target->SendMessage(WM_KEYDOWN, vk, flags);
  return true;
}

bool EditorStep(ScriptRunner& r, const std::vector<std::string>& w) {
  if (w[0] == "key") return KeyStep(r, w);
  if (w[0] == "show" && w.size() >= 2 && w[1] == "editor") {
    SourceView* view = ActiveSourceView(r);
    r.Out().Line("editor: " + view->GetSourceDocument()->DisplayName() + " " + view->DescribeState().str());
    for (const LineMark& m : view->Marks())
      r.Out().Line("mark: " + std::to_string(m.line + 1) + (m.error ? " error: " : " warning: ") + m.message);
    return true;
  }
  if (w[0] == "show" && w.size() >= 2 && w[1] == "source") {
    SourceView* view = ActiveSourceView(r);
    const SourceText& text = view->GetSourceDocument()->Text();
    int from = w.size() > 2 ? Positive(r, w[2], "FROM") : 1;
    int to = w.size() > 3 ? Positive(r, w[3], "TO") : text.LineCount();
    for (int line = from; line <= to && line <= text.LineCount(); ++line)
      r.Out().Line(std::to_string(line) + ": " + std::string(text.Line(line - 1)));
    return true;
  }
  if (w[0] != "editor") return false;
  if (w.size() < 2) r.Fail(2, "editor type|goto|line ...");
  SourceView* view = ActiveSourceView(r);
  SourceDocument* doc = view->GetSourceDocument();
  if (w[1] == "type") {
    if (w.size() != 3) r.Fail(2, "editor type TEXT");
    view->TypeText(w[2]);  // a read-only source takes no typing
  } else if (w[1] == "goto") {
    if (w.size() != 3 && w.size() != 4) r.Fail(2, "editor goto LINE [COLUMN]");
    int line = Positive(r, w[2], "LINE");
    int column = w.size() == 4 ? Positive(r, w[3], "COLUMN") : 1;
    std::size_t at = doc->Text().OffsetOf(line - 1, column - 1);
    view->SetSelection(at, at);
  } else if (w[1] == "line") {
    if (w.size() != 4) r.Fail(2, "editor line N TEXT");
    int line = Positive(r, w[2], "N");
    if (line > doc->Text().LineCount()) r.Fail(2, "the source has " + std::to_string(doc->Text().LineCount()) + " lines");
    std::size_t start = doc->Text().LineStart(line - 1);
    view->SetSelection(start, start + doc->Text().Line(line - 1).size());
    view->TypeText(w[3]);
  } else {
    r.Fail(2, "editor type|goto|line ...");
  }
  return true;
}
}  // namespace

void RegisterEditorSteps() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ScriptRunner::AddStepHandler(&EditorStep);
}
