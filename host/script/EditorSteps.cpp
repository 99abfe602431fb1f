// EditorSteps.cpp - the source window in scripts:
//   editor type TEXT            types TEXT at the caret (over the selection); a read-only
//                               source takes nothing
//   editor goto LINE [COLUMN]   puts the caret there, as a click does (1-based)
//   editor line N TEXT          selects line N and types TEXT over it
//   show editor                 editor: NAME lines=N caret=L:C first=F [selected=N] [modified]
//                               [read-only] [marks=N], then one "mark:" line per marked line
//   show source [FROM [TO]]     the lines FROM..TO (1-based) as "N: text"
// SPDX-License-Identifier: Apache-2.0
#include "EditorSteps.h"

#include <cstdlib>

#include "ScriptRunner.h"
#include "SourceView.h"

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

using W = const std::vector<std::string>&;

void ShowEditor(ScriptRunner& r, W) {
  SourceView* view = ActiveSourceView(r);
  r.Out().Line("editor: " + view->GetSourceDocument()->DisplayName() + " " + view->DescribeState().str());
  for (const LineMark& m : view->Marks())
    r.Out().Line("mark: " + std::to_string(m.line + 1) + (m.error ? " error: " : " warning: ") + m.message);
}

void ShowSource(ScriptRunner& r, W w) {
  SourceView* view = ActiveSourceView(r);
  const SourceText& text = view->GetSourceDocument()->Text();
  int from = w.size() > 2 ? Positive(r, w[2], "FROM") : 1;
  int to = w.size() > 3 ? Positive(r, w[3], "TO") : text.LineCount();
  for (int line = from; line <= to && line <= text.LineCount(); ++line)
    r.Out().Line(std::to_string(line) + ": " + std::string(text.Line(line - 1)));
}

void EditorType(ScriptRunner& r, W w) {
  ActiveSourceView(r)->TypeText(w[2]);  // a read-only source takes no typing
}

void EditorGoto(ScriptRunner& r, W w) {
  SourceView* view = ActiveSourceView(r);
  int line = Positive(r, w[2], "LINE");
  int column = w.size() == 4 ? Positive(r, w[3], "COLUMN") : 1;
  std::size_t at = view->GetSourceDocument()->Text().OffsetOf(line - 1, column - 1);
  view->SetSelection(at, at);
}

void EditorLine(ScriptRunner& r, W w) {
  SourceView* view = ActiveSourceView(r);
  SourceDocument* doc = view->GetSourceDocument();
  int line = Positive(r, w[2], "N");
  if (line > doc->Text().LineCount()) r.Fail(2, "the source has " + std::to_string(doc->Text().LineCount()) + " lines");
  std::size_t start = doc->Text().LineStart(line - 1);
  view->SetSelection(start, start + doc->Text().Line(line - 1).size());
  view->TypeText(w[3]);
}
}  // namespace

const ScriptStepTable& EditorSteps() {
  static const ScriptStepTable steps = {
      {"editor", "type", 2, 2, "editor type TEXT", kStepPlugins, &EditorType},
      {"editor", "goto", 2, 3, "editor goto LINE [COLUMN]", kStepPlugins, &EditorGoto},
      {"editor", "line", 3, 3, "editor line N TEXT", kStepPlugins, &EditorLine},
      {"show", "editor", 1, 1, "show editor", kStepPlugins, &ShowEditor},
      {"show", "source", 1, 3, "show source [FROM [TO]]", kStepPlugins, &ShowSource},
  };
  return steps;
}
